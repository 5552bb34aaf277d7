/*
 * Holds the copied text in one process-wide optional string behind a mutex, copying it out on each
 * read. A change is announced through the default notification center, with the added and removed
 * type names in the user info.
 */
#include "platform/services/GeneralPasteboard.h"

#include <mutex>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

namespace kit {

namespace {

std::mutex& boardMutex() {
  static std::mutex m;
  return m;
}

std::optional<std::string>& board() {
  static std::optional<std::string> text;
  return text;
}

}  // namespace

std::optional<std::string> GeneralPasteboard::string() {
  std::lock_guard lock(boardMutex());
  return board();
}

std::vector<std::string> GeneralPasteboard::types() {
  std::lock_guard lock(boardMutex());
  if (board()) return {kTextType};
  return {};
}

void GeneralPasteboard::setString(const std::optional<std::string>& text) {
  bool had;
  {
    std::lock_guard lock(boardMutex());
    had = board().has_value();
    // The notice is posted after the lock is released, so an observer can call string() without
    // deadlocking on the non-recursive mutex.
    board() = text;
  }
  Value::Array added, removed;
  if (text) added.emplace_back(kTextType);
  else if (had) removed.emplace_back(kTextType);
  Value::Dictionary info{{kTypesAddedKey, Value(added)}, {kTypesRemovedKey, Value(removed)}};
  NotificationCenter::defaultCenter().post(kChangedNotification, nullptr, Value(info));
}

bool GeneralPasteboard::typesWereAdded(const Value& userInfo) {
  const Value::Array* added = userInfo[kTypesAddedKey].array();
  // A notice without an added-types array counts as nothing added.
  return added && !added->empty();
}

void GeneralPasteboard::resetForTesting() {
  std::lock_guard lock(boardMutex());
  board().reset();
}

}  // namespace kit
