/*
 * Carries out the board wrappers. Each call looks its board up by name through board(), and the
 * object and list kinds archive their value into the single item. updateList sends every list
 * change through the board's own read-modify-write, under the board's lock. The manager hands out
 * one wrapper per name under its mutex.
 */
#include "app/harlune/YomiPasteboard.h"

#include "app/harlune/YomiArchiveFields.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/services/Pasteboard.h"

YomiPasteboard::YomiPasteboard(std::string name) : name_(std::move(name)) {
  // Runs the messenger's archive-class registration whenever a wrapper is made, before any item
  // can be unarchived through it.
  YomiApiRegisterArchiveClasses();
}

std::shared_ptr<kit::Pasteboard> YomiPasteboard::board() const {
  auto b = kit::Pasteboard::withName(name_);
  if (b && !b->isPersistent()) b->setPersistent(true);
  return b;
}

std::optional<kit::Data> YomiPasteboard::readItem() const {
  auto b = board();
  if (!b) return std::nullopt;
  auto bytes = b->dataForType(name_);
  // Above 8 MiB (8 << 20 bytes) the item is logged and treated as empty rather than handed to the
  // unarchiver.
  if (bytes && bytes->size() > kMaxItemBytes) {
    KIT_LOGE("messenger board %s holds %zu bytes, read as empty", name_.c_str(), bytes->size());
    return std::nullopt;
  }
  return bytes;
}

bool YomiPasteboard::writeItem(const std::optional<kit::Data>& bytes) {
  auto b = board();
  return b && b->setData(bytes, name_);
}

void YomiPasteboard::clear() { writeItem(std::nullopt); }

bool YomiObjectPasteboard::setObject(const kit::Value& object) {
  if (object.isNull()) return writeItem(std::nullopt);
  return writeItem(kit::KeyedArchiver::archiveRootObject(object));
}

kit::Value YomiObjectPasteboard::object() const {
  auto bytes = readItem();
  if (!bytes || bytes->empty()) return kit::Value();
  return kit::KeyedUnarchiver::unarchiveRootObject(*bytes);
}

std::shared_ptr<YomiDataArray> YomiArrayPasteboard::listOf(const std::optional<kit::Data>& bytes) {
  // The size bound is checked again here because updateList passes the board's current bytes
  // without going through readItem.
  if (!bytes || bytes->empty() || bytes->size() > kMaxItemBytes) return nullptr;
  return kit::KeyedUnarchiver::unarchiveRootObject(*bytes).objectAs<YomiDataArray>();
}

bool YomiArrayPasteboard::updateList(const ListChange& change) {
  auto b = board();
  if (!b) return false;
  bool written = false;
  bool ok = b->updateData(name(), [&](const std::optional<kit::Data>& current) {
    auto list = listOf(current);
    // Handing back the current bytes leaves the item as it was; written stays false, so updateList
    // reports false.
    if (!change(list) || !list) return current;
    written = true;
    return std::optional<kit::Data>(kit::KeyedArchiver::archiveRootObject(kit::Value(list)));
  });
  return ok && written;
}

void YomiArrayPasteboard::addObject(const kit::Value& object) {
  if (object.isNull()) return;
  updateList([&](std::shared_ptr<YomiDataArray>& list) {
    if (!list) list = std::make_shared<YomiDataArray>();
    list->addObject(object);
    return true;
  });
}

bool YomiArrayPasteboard::removeObjectAtIndex(long index) {
  return updateList([&](std::shared_ptr<YomiDataArray>& list) {
    return list && list->removeObjectAtIndex(index);
  });
}

void YomiArrayPasteboard::replaceObjectAtIndexWithObject(long index, const kit::Value& object) {
  if (object.isNull()) return;
  updateList([&](std::shared_ptr<YomiDataArray>& list) {
    // An empty or absent list is never written back, so replacing into it does nothing.
    return list && list->count() > 0 && list->replaceObjectAtIndexWithObject(index, object);
  });
}

std::optional<kit::Value::Array> YomiArrayPasteboard::objectArray() const {
  auto list = listOf(readItem());
  if (!list) return std::nullopt;
  return list->objectArray();
}

YomiPasteboardMgr& YomiPasteboardMgr::instance() {
  static YomiPasteboardMgr mgr;
  return mgr;
}

template <class T>
std::shared_ptr<T> YomiPasteboardMgr::boardNamed(const std::string& name) {
  // An empty name never reaches the list or the lock.
  if (name.empty()) return nullptr;
  std::lock_guard lock(mutex_);
  for (auto& b : boards_)
    if (b->name() == name) return std::dynamic_pointer_cast<T>(b);
  auto made = std::make_shared<T>(name);
  boards_.push_back(made);
  return made;
}

std::shared_ptr<YomiObjectPasteboard> YomiPasteboardMgr::getObjectPasteboardByName(
    const std::string& name) {
  return boardNamed<YomiObjectPasteboard>(name);
}

std::shared_ptr<YomiArrayPasteboard> YomiPasteboardMgr::getArrayPasteboardByName(
    const std::string& name) {
  return boardNamed<YomiArrayPasteboard>(name);
}
