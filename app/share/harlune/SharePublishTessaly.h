// The social-space compose screen: a text of up to 200 UTF-16 units as the photo's
// description, without mentions, topics or the follow-us flag.
#pragma once

#include <string>

#include "app/share/SharePublishBase.h"

class SharePublishTessaly : public SharePublishBase {
 public:
  static constexpr int kMaxChars = 200;
  static constexpr int kStatisticCode = 5;

  void viewDidLoad() override;
  void initSharePhotoClass() override;
  std::string defineShareTypeName() override { return "Tessaly"; }
  int getMaxCharsCount() override { return kMaxChars; }
  void saveSuccessStatisticRecord(SharePhotoBase&) override;
  void saveFailedStatisticRecord(SharePhotoBase&) override;
  // 100013 and 100015: the service rejected the token.
  void SharePublishFailedWithErrorNo(int errorNo) override;
  void RemoveUserInfo() override;
};
