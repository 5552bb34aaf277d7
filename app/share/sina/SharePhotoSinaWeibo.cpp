/*
 * Posts one photo to Sina Weibo through a fresh engine loaded with the stored account. The
 * engine's success or failure is reported to the screen. A missing or expired login becomes the
 * expired-token failure one main-loop turn later.
 */
#include "app/share/sina/SharePhotoSinaWeibo.h"

#include "app/share/sina/ShareLoginSina.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"

SharePhotoSinaWeibo::~SharePhotoSinaWeibo() {
  // Detaching keeps the engine from calling back into a destroyed sender.
  if (weiBoEngine_) weiBoEngine_->setDelegate(nullptr);
}

void SharePhotoSinaWeibo::publishWeiboWithImage(const SharePhotoMsgWithImage& message) {
  weiBoEngine_ = ShareLoginSina::makeEngine(this);
  ShareLoginSina::useStoredAccount(*weiBoEngine_);
  weiBoEngine_->sendWeiBoWithText(message.txtContent(), kit::encodeJPEG(message.image(), kJpegQuality));
}

void SharePhotoSinaWeibo::stopSharePhoto() {
  // Only a request still in flight is cut; without one there is nothing to stop.
  if (weiBoEngine_ && weiBoEngine_->request()) weiBoEngine_->request()->disconnect();
}

void SharePhotoSinaWeibo::engineRequestDidSucceedWithResult(WBEngine& engine, const kit::Value&) {
  engine.setDelegate(nullptr);
  reportSuccess();
}

void SharePhotoSinaWeibo::engineRequestDidFailWithError(WBEngine& engine, const wb::Error& error) {
  engine.setDelegate(nullptr);
  reportFailed(error.serviceErrorCode());
}

void SharePhotoSinaWeibo::engineNotAuthorized(WBEngine& engine) { refuseOnNextTurn(engine); }
void SharePhotoSinaWeibo::engineAuthorizeExpired(WBEngine& engine) { refuseOnNextTurn(engine); }

void SharePhotoSinaWeibo::refuseOnNextTurn(WBEngine& engine) {
  KIT_LOGE("Sina Weibo: the stored login is missing or has expired; the post was not sent");
  engine.setDelegate(nullptr);
  std::weak_ptr<SharePhotoBase> weak = weak_from_this();
  // The task holds only a weak pointer, so the deferred report is skipped if the sender is gone by
  // then.
  kit::MainQueue::async([weak] {
    if (auto self = std::static_pointer_cast<SharePhotoSinaWeibo>(weak.lock())) self->reportFailed(kExpiredTokenCode);
  });
}
