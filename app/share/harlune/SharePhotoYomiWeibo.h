// The microblog sender: posts the picture (JPEG, quality 0.8) with the text through the
// microblog client, with credentials made anew from the stored account for every post.
#pragma once

#include <memory>

#include "app/harlune/OpenApi.h"
#include "app/harlune/OpenSdkOauth.h"
#include "app/share/SharePhotoBase.h"

class SharePhotoYomiWeibo : public SharePhotoBase, public OpenApiDelegate {
 public:
  static constexpr double kJpegQuality = 0.8;

  ~SharePhotoYomiWeibo() override;

  void publishWeiboWithImage(const SharePhotoMsgWithImage& message) override;
  void stopSharePhoto() override;

  // --- OpenApiDelegate
  void YomiWeiBoDidSuccess(OpenApi& api) override;
  void YomiWeiBoDidFailedWithErrorcode(OpenApi& api, int errorCode) override;

  OpenApi* openApi() const { return openApi_.get(); }
  OpenSdkOauth* openSdkOauth() const { return openSdkOauth_.get(); }

 private:
  std::unique_ptr<OpenApi> openApi_;
  std::unique_ptr<OpenSdkOauth> openSdkOauth_;
};
