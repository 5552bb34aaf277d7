// The social-space sender: uploads the picture into the user's default album there,
// titled with the program's name and the day, with the text as its description.
#pragma once

#include <memory>
#include <string>

#include "app/harlune/HarluneOAuth.h"
#include "app/share/SharePhotoBase.h"

class SharePhotoTessaly : public SharePhotoBase, public HarluneSessionDelegate {
 public:
  static constexpr double kJpegQuality = 0.9;
  // The service's code of a rejected token, also given to an upload the client refused
  // at once because the stored session is no longer valid.
  static constexpr int kRejectedTokenCode = 100013;

  ~SharePhotoTessaly() override;

  void publishWeiboWithImage(const SharePhotoMsgWithImage& message) override;
  void stopSharePhoto() override;

  // --- HarluneSessionDelegate
  void harluneDidNotNetWork() override;
  void uploadPicResponse(const std::shared_ptr<APIResponse>& response) override;

  // The bundle's display name, a blank and today's local date as "yyyy_MM_dd".
  static std::string photoTitle();
  HarluneOAuth* harluneOAuth() const { return harluneOAuth_.get(); }

 private:
  std::unique_ptr<HarluneOAuth> harluneOAuth_;
};
