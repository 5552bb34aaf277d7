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
  bool shouldAutorotateToInterfaceOrientation(int orientation) override { return orientation == 1; }

  void initSharePhotoClass() override;
  std::string defineShareTypeName() override;
  int getMaxCharsCount() override { return kMaxChars; }
  int textLength(const std::string& text) override { return lengthUtf16(text); }
  std::string comeFromText() override { return ""; }
  std::string DefaultText() override { return defaultContent(); }
  void SharePublishFailedWithErrorNo(int errorNo) override;
  void RemoveUserInfo() override;
};
