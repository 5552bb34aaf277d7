/*
 * Keeps each element as its own keyed-archive bytes, archiving on construction, add or replace and
 * unarchiving every element on read. The list itself is archived as those byte blobs under
 * "array". An element that cannot be archived becomes a null marker in its place, so later
 * elements keep their indices.
 */
#include "app/harlune/YomiDataArray.h"


#include "app/harlune/YomiArchiveFields.h"
#include "platform/foundation/KeyedArchive.h"

namespace {
std::optional<kit::Data> archiveOf(const kit::Value& object) {
  if (object.isNull()) return std::nullopt;
  // An empty archive counts as failure, the same as a null object.
  kit::Data bytes = kit::KeyedArchiver::archiveRootObject(object);
  if (bytes.empty()) return std::nullopt;
  return bytes;
}
}  // namespace

YomiDataArray::YomiDataArray(const kit::Value::Array& objects) {
  // Reserves at least four slots, as the default constructor does.
  dataArray.reserve(std::max<size_t>(4, objects.size()));
  for (auto& o : objects) dataArray.push_back(archiveOf(o));
}

std::shared_ptr<YomiDataArray> YomiDataArray::arrayWithObjectArray(const kit::Value::Array& objects) {
  return std::make_shared<YomiDataArray>(objects);
}

kit::Value::Array YomiDataArray::objectArray() const {
  // Registration must come before unarchiving, so the record classes inside the element archives
  // can be decoded.
  YomiApiRegisterArchiveClasses();
  kit::Value::Array out;
  out.reserve(dataArray.size());
  for (auto& e : dataArray)
    out.push_back(e ? kit::KeyedUnarchiver::unarchiveRootObject(*e) : kit::Value());
  return out;
}

void YomiDataArray::addObject(const kit::Value& object) {
  // A null object adds nothing here, while the constructor keeps a null marker for it.
  if (object.isNull()) return;
  dataArray.push_back(archiveOf(object));
}

bool YomiDataArray::replaceObjectAtIndexWithObject(long index, const kit::Value& object) {
  // Replacing with null is refused rather than storing a null marker; a negative index is rejected
  // before the unsigned cast.
  if (object.isNull() || index < 0 || size_t(index) >= dataArray.size()) return false;
  dataArray[size_t(index)] = archiveOf(object);
  return true;
}

bool YomiDataArray::removeObjectAtIndex(long index) {
  if (index < 0 || size_t(index) >= dataArray.size()) return false;
  // Erasing shifts each later element down by one index.
  dataArray.erase(dataArray.begin() + index);
  return true;
}

kit::Value::Dictionary YomiDataArray::encode() const {
  kit::Value::Array list;
  list.reserve(dataArray.size());
  // Null markers are written as null values, so positions survive encoding.
  for (auto& e : dataArray) list.push_back(e ? kit::Value(*e) : kit::Value());
  return {{"array", kit::Value(std::move(list))}};
}

std::shared_ptr<YomiDataArray> YomiDataArray::decode(const kit::Value::Dictionary& fields) {
  auto list = std::make_shared<YomiDataArray>();
  const kit::Value& stored = YomiArchiveFields(fields)["array"];
  // A missing or non-list field decodes to an empty list, not nullptr.
  if (!stored.isArray()) return list;
  for (auto& e : *stored.array())
    list->dataArray.push_back(e.isData() ? std::optional<kit::Data>(*e.data()) : std::nullopt);
  return list;
}
