#include "app/share/renren/share/SharePhotoRenRen.h"

#include "app/share/renren/RORequestParam.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"

void SharePhotoRenRen::publishWeiboWithImage(const SharePhotoMsgWithImage& message) {
  ROPublishPhotoRequestParam param(kit::encodeJPEG(message.image(), kJpegQuality), message.txtContent());
  if (Renren::sharedRenren().publishPhotoAndDelegate(param, this)) return;

  // Without a usable session the screen would wait behind its shield for ever: answer
  // as the service would, so that the account is wiped and the screen closes.
  KIT_LOGE("renren: the stored session is not valid; the upload was not sent");
  std::weak_ptr<SharePhotoBase> weak = weak_from_this();
  kit::MainQueue::async([weak] {
    if (auto self = std::static_pointer_cast<SharePhotoRenRen>(weak.lock())) self->reportFailed(kInvalidSessionCode);
  });
}

void SharePhotoRenRen::stopSharePhoto() { Renren::sharedRenren().disconnect(this); }

// The client has let go of the call before it reports, so nothing is left to detach.
void SharePhotoRenRen::renrenRequestDidReturnResponse(Renren&, const ROResponse&) { reportSuccess(); }

void SharePhotoRenRen::renrenRequestFailWithError(Renren&, const ROError& error) { reportFailed(error.code); }
