// The Sina Weibo compose screen: 140 units (three-byte characters whole, everything else
// half), the follow-us flag, "@" for the friend picker and "#" for a topic. Sending too
// often is told apart from other failures.
#pragma once

#include <string>

#include "app/share/SharePublishWithFriends.h"

class SharePublishSina : public SharePublishWithFriends {
 public:
  static constexpr int kStatisticCode = 4;
  // Long tip style of "发送频繁".
  static constexpr int kTooOftenTip = 1;

  SharePublishSina();

  void initSharePhotoClass() override;
  std::string defineShareTypeName() override { return "新浪微博"; }
  int textLength(const std::string& text) override { return lengthThreeByteWhole(text); }
  // 21327 and 21332: the token expired or is invalid; 20016, 20017 and 20019: sending
  // too often.
  void SharePublishFailedWithErrorNo(int errorNo) override;
  void RemoveUserInfo() override;
};
