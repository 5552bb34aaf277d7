// The Douban compose screen: "豆瓣广播", 140 characters each counting one, no "@"
// (there is no Douban friend picker), "#" shown, no follow-us flag. A refused token
// (103, 401, 403) wipes the Douban account and closes the screen.
#pragma once

#include "app/share/SharePublishBase.h"

class SharePublishDouban : public SharePublishBase {
 public:
  static constexpr int kServiceCode = 7;
  static constexpr int kMaxChars = 140;

  void viewDidLoad() override;

  void initSharePhotoClass() override;
  std::string defineShareTypeName() override;
  int getMaxCharsCount() override { return kMaxChars; }
  void saveSuccessStatisticRecord(SharePhotoBase&) override;
  void saveFailedStatisticRecord(SharePhotoBase&) override;
  void SharePublishFailedWithErrorNo(int errorNo) override;
  void RemoveUserInfo() override;
};
