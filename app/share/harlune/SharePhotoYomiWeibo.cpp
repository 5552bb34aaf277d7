/*
 * Posts a picture with its text through OpenApi. For each post, an OpenSdkOauth is rebuilt from
 * the stored token, open id, open key and secret. This object is the API's delegate until the
 * success or failure callback. That callback detaches it and passes the outcome to the base
 * class's report methods. stopSharePhoto disconnects a post that is still in flight.
 */
#include "app/share/harlune/SharePhotoYomiWeibo.h"

#include "app/base/QVSettingManager.h"
#include "app/harlune/OpenSdkBase.h"
#include "platform/media/ImageCodec.h"

SharePhotoYomiWeibo::~SharePhotoYomiWeibo() {
  if (openApi_) openApi_->setDelegate(nullptr);
}

void SharePhotoYomiWeibo::publishWeiboWithImage(const SharePhotoMsgWithImage& message) {
  openSdkOauth_ = std::make_unique<OpenSdkOauth>(OpenSdkBase::getAppKey(), OpenSdkBase::getAppSecret());
  openSdkOauth_->setAccessToken(QVSettingManager::get(setting::kYomiAccessToken));
  openSdkOauth_->setOpenid(QVSettingManager::get(setting::kYomiOpenId));
  openSdkOauth_->setOpenkey(QVSettingManager::get(setting::kYomiOpenKey));
  openSdkOauth_->setAccessSecret(QVSettingManager::get(setting::kYomiAccessSecret));
  // The OpenApi takes its credentials from the client filled just above, so both describe the same
  // stored account.
  openApi_ = std::make_unique<OpenApi>(openSdkOauth_->appKey(), openSdkOauth_->appSecret(),
                                       openSdkOauth_->accessToken(), openSdkOauth_->accessSecret(),
                                       openSdkOauth_->openid(), openSdkOauth_->oauthType());
  openApi_->setDelegate(this);
  // The fixed values shown for position, format, client ip and sync flag are sent with every post.
  openApi_->publishWeiboWithImageWeiboContentJingWeiFormatClientipSyncflag(
      kit::encodeJPEG(message.image(), kJpegQuality), message.txtContent(), "", "", "xml", "CLIENTIP", "1");
}

void SharePhotoYomiWeibo::stopSharePhoto() {
  if (openApi_) openApi_->disconnect();
}

void SharePhotoYomiWeibo::YomiWeiBoDidSuccess(OpenApi& api) {
  api.setDelegate(nullptr);
  reportSuccess();
}

void SharePhotoYomiWeibo::YomiWeiBoDidFailedWithErrorcode(OpenApi& api, int errorCode) {
  api.setDelegate(nullptr);
  reportFailed(errorCode);
}
