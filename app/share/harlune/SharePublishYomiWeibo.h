// The microblog compose screen: 140 units (ASCII counting half), the follow-us flag,
// "@" for the friend picker and "#" for a topic.
#pragma once

#include <memory>
#include <string>

#include "app/share/SharePublishBase.h"

class SharePublishYomiWeibo : public SharePublishBase {
 public:
  static constexpr int kStatisticCode = 3;

  void viewDidLoad() override;
  void initSharePhotoClass() override;
  std::string defineShareTypeName() override { return "Harlune微博"; }
  int textLength(const std::string& text) override { return lengthAsciiHalf(text); }
  void initAttenButtonApperence() override;
  void saveAttenStatus() override;
  void attentionUs() override;
  void btnATPress() override;
  void saveSuccessStatisticRecord(SharePhotoBase&) override;
  void saveFailedStatisticRecord(SharePhotoBase&) override;
  // 36, 37 and 38: the service rejected the token.
  void SharePublishFailedWithErrorNo(int errorNo) override;
  void RemoveUserInfo() override;

  // Pushes `screen` over a picture of the key window on this screen's stack.
  void pushWithAnimation(std::shared_ptr<kit::ViewController> screen);
};
