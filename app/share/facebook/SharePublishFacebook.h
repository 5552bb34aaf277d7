// The Facebook compose screen: "Facebook", 420 UTF-16 units, neither "@" nor "#", no
// source tag, the creator's preset text. Error 5 (any failed exchange with the graph
// service) wipes the account and closes the screen; the sender records the statistics.
#pragma once

#include "app/share/SharePublishBase.h"

class SharePublishFacebook : public SharePublishBase {
 public:
  static constexpr int kMaxChars = 420;
  static constexpr int kRejectedCode = 5;

  void viewDidLoad() override;

  void initSharePhotoClass() override;
  std::string defineShareTypeName() override;
  int getMaxCharsCount() override { return kMaxChars; }
  std::string comeFromText() override { return ""; }
  std::string DefaultText() override { return defaultContent(); }
  void SharePublishFailedWithErrorNo(int errorNo) override;
  void RemoveUserInfo() override;
};
