// Named pasteboards shared between programs of one user: a board is found (or made) by
// name, holds at most one data item per item type, and is either persistent (it stays
// until removed) or tied to the process that made it (it disappears with that process).
//
// Boards live as files, one per board, under a root folder that every program of the
// user agrees on:
//   $QV_PASTEBOARDS, else $XDG_RUNTIME_DIR/qvcamera-pasteboards, else
//   $XDG_DATA_HOME/qvcamera-pasteboards (~/.local/share/qvcamera-pasteboards).
// A board file is replaced whole by an atomic rename, so a reader sees a board before or
// after a write, never a torn one; writers hold an advisory lock on the root while they
// read, change and write, so read-modify-write sequences of two programs do not lose
// each other's changes. Board names are escaped into file names that stay inside the
// root whatever the name holds. A board object keeps only its name: every call reads
// the board afresh.
//
// "No data" (no item of the type) and empty data are distinct states.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kit {

class Pasteboard {
 public:
  // Largest board file a reader accepts; a larger one reads as a board without items.
  static constexpr size_t kMaxBoardBytes = 64u << 20;

  // The root folder as the environment gives it now.
  static std::string rootFolder();

  // The board named `name`. With `create`, a missing board is made (not persistent,
  // owned by this process); without, a missing board gives nullptr. nullptr too for an
  // empty name or when the root folder cannot be made or the board cannot be written.
  static std::shared_ptr<Pasteboard> withName(const std::string& name, bool create = true);
  // The board when it exists now; nullptr otherwise.
  static std::shared_ptr<Pasteboard> withNameIfExists(const std::string& name) {
    return withName(name, false);
  }
  // Removes the board; true when it is gone afterwards.
  static bool removeWithName(const std::string& name);

  const std::string& name() const { return name_; }
  // Whether the board exists now (a board of a process that has ended does not).
  bool exists() const;
  bool isPersistent() const;
  // A persistent board outlives its maker; a non-persistent one becomes this
  // process's and disappears when it ends. False when the board cannot be written.
  bool setPersistent(bool persistent);

  // The item of `type`: nothing when the board holds no item of that type (or does not
  // exist), else its bytes (possibly empty).
  std::optional<Data> dataForType(const std::string& type) const;
  // Stores `data` as the item of `type`; nothing removes the item. A board that has
  // gone meanwhile is made again. False when the board cannot be written.
  bool setData(const std::optional<Data>& data, const std::string& type);
  // One read-modify-write under the lock: `change` gets the item as it is now and
  // answers what to store (nothing removes the item). False when the board cannot be
  // written; `change` is then not called or its answer is dropped.
  using Change = std::function<std::optional<Data>(const std::optional<Data>& current)>;
  bool updateData(const std::string& type, const Change& change);
  // The item types the board holds now.
  std::vector<std::string> types() const;

  // The file that holds the board named `name` (an escaped, bare file name inside the
  // root); empty for an empty name.
  static std::string filePathForName(const std::string& name);

  explicit Pasteboard(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

}  // namespace kit
