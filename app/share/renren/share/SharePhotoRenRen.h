// The Renren sender: one photo upload through the shared Renren client, the message's
// text as the caption. Failures carry the service's error number, or the URL error code
// of a transport failure. An upload the client refuses at once (the stored session is
// not valid) is answered a turn later as a rejected session.
#pragma once

#include "app/share/SharePhotoBase.h"
#include "app/share/renren/Renren.h"

class SharePhotoRenRen : public SharePhotoBase, public RenrenDelegate {
 public:
  static constexpr double kJpegQuality = 0.8;
  // What a refused upload is answered with: one of the service's session errors.
  static constexpr int kInvalidSessionCode = 200;

  void publishWeiboWithImage(const SharePhotoMsgWithImage& message) override;
  void stopSharePhoto() override;

  void renrenRequestDidReturnResponse(Renren&, const ROResponse& response) override;
  void renrenRequestFailWithError(Renren&, const ROError& error) override;
};
