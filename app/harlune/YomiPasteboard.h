// Wrappers of the named persistent boards shared with the messenger app. A wrapper keeps
// only the board's name: every operation finds (or makes) the board afresh, marks it
// persistent and reads or writes the one item whose type is the board's name.
//
// Items are keyed archives written by another app, so reading is guarded: an item larger
// than kMaxItemBytes, one that is not a keyed archive, or one whose classes are not on
// the messenger's allow-list counts as empty.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/harlune/YomiDataArray.h"
#include "platform/foundation/Value.h"

namespace kit {
class Pasteboard;
}

class YomiPasteboard {
 public:
  // Room for the largest share (5 MiB of data, 1 MiB of preview) and the archive around it.
  static constexpr size_t kMaxItemBytes = 8u << 20;

  explicit YomiPasteboard(std::string name);
  virtual ~YomiPasteboard() = default;

  const std::string& name() const { return name_; }
  // Writes no data into the item.
  void clear();

 protected:
  std::shared_ptr<kit::Pasteboard> board() const;
  // The item's bytes; nothing when there are none or they exceed the bound.
  std::optional<kit::Data> readItem() const;
  bool writeItem(const std::optional<kit::Data>& bytes);

 private:
  std::string name_;
};

// The item is the archive of one object.
class YomiObjectPasteboard : public YomiPasteboard {
 public:
  using YomiPasteboard::YomiPasteboard;
  // Writes the object's archive, or no data for null. False when the board cannot be
  // written.
  bool setObject(const kit::Value& object);
  // The unarchived object; null when the item holds no data or does not unarchive.
  kit::Value object() const;
};

// The item is the archive of one YomiDataArray.
class YomiArrayPasteboard : public YomiPasteboard {
 public:
  using YomiPasteboard::YomiPasteboard;
  // Appends to the stored list, or starts a new list when the item holds none.
  void addObject(const kit::Value& object);
  bool removeObjectAtIndex(long index);
  void replaceObjectAtIndexWithObject(long index, const kit::Value& object);
  // The stored elements unarchived; nothing when the item holds no data or no list.
  std::optional<kit::Value::Array> objectArray() const;

  // One read-modify-write of the stored list under the board's lock: `change` gets the
  // list as stored now (nothing when there is none) and answers whether to write it
  // back. False when nothing was written.
  using ListChange = std::function<bool(std::shared_ptr<YomiDataArray>& list)>;
  bool updateList(const ListChange& change);

 private:
  static std::shared_ptr<YomiDataArray> listOf(const std::optional<kit::Data>& bytes);
};

// The wrappers made so far, one per name; a name keeps the kind it was first asked as.
class YomiPasteboardMgr {
 public:
  static YomiPasteboardMgr& instance();
  // Nothing for an empty name or a name already used for a list board.
  std::shared_ptr<YomiObjectPasteboard> getObjectPasteboardByName(const std::string& name);
  // Nothing for an empty name or a name already used for an object board.
  std::shared_ptr<YomiArrayPasteboard> getArrayPasteboardByName(const std::string& name);

 private:
  template <class T>
  std::shared_ptr<T> boardNamed(const std::string& name);

  std::mutex mutex_;
  std::vector<std::shared_ptr<YomiPasteboard>> boards_;
};
