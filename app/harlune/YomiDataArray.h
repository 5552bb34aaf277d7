// The list stored on a messenger list board: each element is kept as the bytes of its
// own keyed archive, so one element that cannot be read never spoils the others.
#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/Archivable.h"

class YomiDataArray : public kit::Archivable {
 public:
  static constexpr const char* kClassName = "YomiDataArray";

  YomiDataArray() { dataArray.reserve(4); }
  explicit YomiDataArray(const kit::Value::Array& objects);
  static std::shared_ptr<YomiDataArray> arrayWithObjectArray(const kit::Value::Array& objects);


  // The elements unarchived, in order; null stands for a null marker or an archive that
  // does not unarchive.
  kit::Value::Array objectArray() const;
  size_t count() const { return dataArray.size(); }
  // A null object adds nothing.
  void addObject(const kit::Value& object);
  // False for a null object or an index outside 0..count-1.
  bool replaceObjectAtIndexWithObject(long index, const kit::Value& object);
  bool removeObjectAtIndex(long index);
  void removeAllObjects() { dataArray.clear(); }

  // Element archives; none is the null marker of an element that could not be archived.
  std::vector<std::optional<kit::Data>> dataArray;

  std::string className() const override { return kClassName; }
  // "array": the list of element archives.
  kit::Value::Dictionary encode() const override;
  // The list from "array" (empty when absent or not a list); elements that are not bytes
  // become null markers.
  static std::shared_ptr<YomiDataArray> decode(const kit::Value::Dictionary& fields);
};
