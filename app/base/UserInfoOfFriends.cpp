/*
 * Archives a friend entry as a two-key dictionary and rebuilds it from one; registerArchiveClass
 * hands decode to the archive registry once per process.
 */
#include "app/base/UserInfoOfFriends.h"

#include <mutex>

kit::Value::Dictionary UserInfoOfFriends::encode() const {
  return {{"userName", kit::Value(userName)}, {"userId", kit::Value(userId)}};
}

std::shared_ptr<UserInfoOfFriends> UserInfoOfFriends::decode(const kit::Value::Dictionary& fields) {
  auto text = [&](const char* key) {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second.toString();
  };
  return std::make_shared<UserInfoOfFriends>(text("userName"), text("userId"));
}

void UserInfoOfFriends::registerArchiveClass() {
  // call_once makes repeated or concurrent calls register the class a single time.
  static std::once_flag once;
  std::call_once(once, [] {
    kit::ArchiveRegistry::registerClass(kClassName,
                                        [](const kit::Value::Dictionary& f) { return decode(f); });
  });
}
