// The Renren compose screen: "人人网", 240 characters each counting one UTF-16 unit, no
// source tag, "@" for the Renren friend picker standing where "#" would be (Renren has
// no topics), no follow-us flag. 200 to 202 are a rejected session (the account is wiped
// and the screen closes); 300 is a picture size the service does not take.
#pragma once

#include <memory>
#include <string>

#include "app/share/SharePublishBase.h"

class SharePublishRenRen : public SharePublishBase {
 public:
  static constexpr int kServiceCode = 6;
  static constexpr int kMaxChars = 240;
  // The long tip "图片尺寸非法".
  static constexpr int kIllegalSizeTip = 2;

  void viewDidLoad() override;

  void initSharePhotoClass() override;
  std::string defineShareTypeName() override;
  int getMaxCharsCount() override { return kMaxChars; }
  std::string comeFromText() override { return {}; }
  void btnATPress() override;
  void saveSuccessStatisticRecord(SharePhotoBase&) override;
  void saveFailedStatisticRecord(SharePhotoBase&) override;
  void SharePublishFailedWithErrorNo(int errorNo) override;
  void RemoveUserInfo() override;

  // Pushes `screen` over a picture of the key window on this screen's stack.
  void pushWithAnimation(std::shared_ptr<kit::ViewController> screen);

 protected:
  void placeSubviews(kit::Size keyboardSize) override;
};
