// One cached friend of a share service: the name shown in the friend picker and the
// friend's account name or id. The settings store keeps arrays of them per service.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Archivable.h"

class UserInfoOfFriends : public kit::Archivable {
 public:
  static constexpr const char* kClassName = "UserInfoOfFriends";

  UserInfoOfFriends() = default;
  UserInfoOfFriends(std::string name, std::string id)
      : userName(std::move(name)), userId(std::move(id)) {}

  // Makes the class readable from keyed archives (safe to call more than once).
  static void registerArchiveClass();

  std::string userName;  // archive key "userName"
  std::string userId;    // archive key "userId"

  std::string className() const override { return kClassName; }
  kit::Value::Dictionary encode() const override;
  // A missing or non-text key reads as empty.
  static std::shared_ptr<UserInfoOfFriends> decode(const kit::Value::Dictionary& fields);
};
