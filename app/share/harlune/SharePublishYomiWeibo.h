// The microblog compose screen: 140 units (ASCII counting half), the follow-us flag,
// "@" for the friend picker and "#" for a topic.
#pragma once

#include <string>

#include "app/share/SharePublishWithFriends.h"

class SharePublishYomiWeibo : public SharePublishWithFriends {
 public:
  static constexpr int kStatisticCode = 3;

  SharePublishYomiWeibo();

  void initSharePhotoClass() override;
  std::string defineShareTypeName() override { return "Harlune微博"; }
  int textLength(const std::string& text) override { return lengthAsciiHalf(text); }
  // 36, 37 and 38: the service rejected the token.
  void SharePublishFailedWithErrorNo(int errorNo) override;
  void RemoveUserInfo() override;
};
