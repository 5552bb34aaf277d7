// The Sina Weibo sender: posts the text with the picture (JPEG, quality 0.8) as a
// multipart status upload, through an engine made for this one post from the stored
// account.
#pragma once

#include <memory>

#include "app/share/SharePhotoBase.h"
#include "app/share/sina/WBEngine.h"

class SharePhotoSinaWeibo : public SharePhotoBase, public WBEngineDelegate {
 public:
  static constexpr double kJpegQuality = 0.8;
  // The service's code of an expired token, also given to a post the engine refused at
  // once because the stored login is missing or has expired.
  static constexpr int kExpiredTokenCode = 21327;

  ~SharePhotoSinaWeibo() override;

  void publishWeiboWithImage(const SharePhotoMsgWithImage& message) override;
  void stopSharePhoto() override;

  // --- WBEngineDelegate
  void engineRequestDidSucceedWithResult(WBEngine& engine, const kit::Value& result) override;
  void engineRequestDidFailWithError(WBEngine& engine, const wb::Error& error) override;
  void engineNotAuthorized(WBEngine& engine) override;
  void engineAuthorizeExpired(WBEngine& engine) override;
  void engineDidCancelLoginIn(WBEngine&) override {}

  WBEngine* weiBoEngine() const { return weiBoEngine_.get(); }

 private:
  // The refused post is answered a turn later as a rejected token, so that the screen
  // wipes the unusable account and closes instead of waiting for ever.
  void refuseOnNextTurn(WBEngine& engine);

  std::shared_ptr<WBEngine> weiBoEngine_;
};
