/*
 * Keeps the registered scheme id under a mutex and reaches the four named boards through the
 * pasteboard manager on each call, so no board is cached here. Setters answer 0 or -1, and getters
 * answer nothing when a board cannot be had. Only the registration list changes in one
 * read-modify-write. The ad-item setter clears the board and then appends in separate board calls.
 */
#include "app/harlune/YomiApiDatastore.h"

#include "app/harlune/YomiPasteboard.h"

namespace {
// Answers null when the manager gives no board of that name; each caller turns that into -1 or
// nothing.
std::shared_ptr<YomiObjectPasteboard> objectBoard(const char* name) {
  return YomiPasteboardMgr::instance().getObjectPasteboardByName(name);
}
std::shared_ptr<YomiArrayPasteboard> arrayBoard(const char* name) {
  return YomiPasteboardMgr::instance().getArrayPasteboardByName(name);
}
}  // namespace

// A function-local static is built once, on first use, and that first construction is thread-safe;
// the constructor is private, so this is the only instance.
YomiApiDatastore& YomiApiDatastore::instance() {
  static YomiApiDatastore store;
  return store;
}

// Only the scheme is guarded by mutex_; board calls below do not take it.
std::optional<std::string> YomiApiDatastore::scheme() const {
  std::lock_guard lock(mutex_);
  return scheme_;
}

void YomiApiDatastore::setScheme(std::optional<std::string> scheme) {
  std::lock_guard lock(mutex_);
  scheme_ = std::move(scheme);
}

int YomiApiDatastore::registerWithMetadata(const std::shared_ptr<YomiPluginMetadata>& metadata) {
  if (!metadata) return -1;
  auto board = arrayBoard(kRegisterBoard);
  if (!board) return -1;
  // One read-modify-write, so a registration of the messenger's other apps in between
  // cannot shift the entry being replaced.
  bool written = board->updateList([&](std::shared_ptr<YomiDataArray>& list) {
    // An empty or missing board starts a new list, so the first registration is appended.
    if (!list) list = std::make_shared<YomiDataArray>();
    kit::Value::Array stored = list->objectArray();
    for (size_t i = 0; i < stored.size(); ++i) {
      auto entry = stored[i].objectAs<YomiPluginMetadata>();
      // An entry without a bundle identifier never matches, and neither does anything when the new
      // metadata has none, so such records are always appended. Only the first match is replaced,
      // and the replace call's result becomes the write result.
      if (entry && entry->bundleIdentifier && metadata->bundleIdentifier &&
          *entry->bundleIdentifier == *metadata->bundleIdentifier)
        return list->replaceObjectAtIndexWithObject(long(i), kit::Value(metadata));
    }
    list->addObject(kit::Value(metadata));
    return true;
  });
  return written ? 0 : -1;
}

int YomiApiDatastore::setAdItemArray(
    const std::optional<std::vector<std::shared_ptr<YomiApiAdItem>>>& items) {
  auto board = arrayBoard(kAdItemsBoard);
  if (!board) return -1;
  // Passing nothing or an empty vector leaves the board empty; null items are skipped, so the
  // stored order is the given order minus nulls.
  board->clear();
  if (items)
    for (auto& item : *items)
      if (item) board->addObject(kit::Value(item));
  return 0;
}

std::optional<std::vector<std::shared_ptr<YomiApiAdItem>>> YomiApiDatastore::getAdItemArray() {
  auto board = arrayBoard(kAdItemsBoard);
  if (!board) return std::nullopt;
  auto stored = board->objectArray();
  // A board with no array answers nothing, while an empty array answers an empty vector.
  if (!stored) return std::nullopt;
  std::vector<std::shared_ptr<YomiApiAdItem>> items;
  for (auto& e : *stored)
    if (auto item = e.objectAs<YomiApiAdItem>()) items.push_back(item);
  return items;
}

int YomiApiDatastore::setApiMessage(const std::shared_ptr<YomiApiMessage>& message) {
  auto board = objectBoard(kMessageBoard);
  if (!board) return -1;
  // A null message stores an empty value, which leaves the board without a message for
  // getApiMessage.
  return board->setObject(message ? kit::Value(message) : kit::Value()) ? 0 : -1;
}

std::shared_ptr<YomiApiMessage> YomiApiDatastore::getApiMessage() {
  auto board = objectBoard(kMessageBoard);
  return board ? board->object().objectAs<YomiApiMessage>() : nullptr;
}

void YomiApiDatastore::clearApiMessage() {
  if (auto board = objectBoard(kMessageBoard)) board->clear();
}

int YomiApiDatastore::setApiLargeData(const std::optional<kit::Value::Dictionary>& record) {
  auto board = objectBoard(kLargeDataBoard);
  if (!board) return -1;
  return board->setObject(record ? kit::Value(*record) : kit::Value()) ? 0 : -1;
}

std::optional<kit::Value::Dictionary> YomiApiDatastore::getApiLargeData() {
  auto board = objectBoard(kLargeDataBoard);
  if (!board) return std::nullopt;
  kit::Value stored = board->object();
  // A board holding a non-dictionary value, or nothing, reads as no record.
  if (!stored.isDictionary()) return std::nullopt;
  return *stored.dictionary();
}

void YomiApiDatastore::clearApiLargeData() {
  if (auto board = objectBoard(kLargeDataBoard)) board->clear();
}
