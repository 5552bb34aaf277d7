/*
 * Uploads a picture to the social space. For each post, a HarluneOAuth client is rebuilt from the
 * stored token, expiry and open id, with this object as its session delegate. The answer arrives
 * in uploadPicResponse or harluneDidNotNetWork. Both detach the client and turn the answer into
 * the base class's success or failure report. If the client refuses the upload at once,
 * kRejectedTokenCode is reported instead. stopSharePhoto disconnects any client still in flight.
 */
#include "app/share/harlune/SharePhotoTessaly.h"

#include <ctime>

#include "app/base/QVSettingManager.h"
#include "app/share/harlune/ShareLoginTessaly.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"

SharePhotoTessaly::~SharePhotoTessaly() {
  if (harluneOAuth_) harluneOAuth_->setSessionDelegate(nullptr);
}

std::string SharePhotoTessaly::photoTitle() {
  // strftime pads the month and day to two digits, so the ten-character date and its terminator
  // fit the 16-byte buffer.
  std::time_t now = static_cast<std::time_t>(kit::Clock::date());
  std::tm parts{};
  localtime_r(&now, &parts);
  char day[16];
  std::strftime(day, sizeof day, "%Y_%m_%d", &parts);
  return kit::Bundle::infoString("CFBundleDisplayName") + " " + day;
}

void SharePhotoTessaly::publishWeiboWithImage(const SharePhotoMsgWithImage& message) {
  // Each post gets a new client made by ShareLoginTessaly::makeClient, so its app id and redirect
  // match the login's.
  harluneOAuth_ = ShareLoginTessaly::makeClient(this);
  std::string token = QVSettingManager::get(setting::kHarluneAccessToken);
  kit::Value expiry = QVSettingManager::get(setting::kHarluneExpireationDate);
  std::string openId = QVSettingManager::get(setting::kHarluneOpenId);
  harluneOAuth_->setAccessToken(token);
  // A stored expiry that is not a date becomes no expiry.
  harluneOAuth_->setExpirationDate(expiry.date() ? std::optional<kit::Date>(*expiry.date()) : std::nullopt);
  harluneOAuth_->setOpenId(openId);

  HarluneOAuth::Params params;
  params["picture"] = kit::encodeJPEG(message.image(), kJpegQuality);
  // The album id is sent empty.
  params["albumid"] = std::string();
  params["title"] = photoTitle();
  params["photodesc"] = message.txtContent();
  // When uploadPicWithParams returns true, the request has gone out and the answer comes through
  // the delegate callbacks.
  if (harluneOAuth_->uploadPicWithParams(std::move(params))) return;

  // The stored login cannot be used any more: answered a turn later as a rejected token,
  // so that the screen wipes it and closes instead of waiting for ever.
  KIT_LOGE("social space: the stored login is not valid; the upload was not sent");
  harluneOAuth_->setSessionDelegate(nullptr);
  // If the sender is released before the queued turn runs, the weak pointer no longer locks and
  // nothing is reported.
  std::weak_ptr<SharePhotoBase> weak = weak_from_this();
  kit::MainQueue::async([weak] {
    if (auto self = std::static_pointer_cast<SharePhotoTessaly>(weak.lock())) self->reportFailed(kRejectedTokenCode);
  });
}

void SharePhotoTessaly::stopSharePhoto() {
  if (harluneOAuth_) harluneOAuth_->disconnect();
}

void SharePhotoTessaly::harluneDidNotNetWork() {
  if (harluneOAuth_) harluneOAuth_->setSessionDelegate(nullptr);
  reportNetDidNotWork();
}

void SharePhotoTessaly::uploadPicResponse(const std::shared_ptr<APIResponse>& response) {
  if (harluneOAuth_) harluneOAuth_->setSessionDelegate(nullptr);
  // A missing response counts as code 1; only a retCode of 0 is reported as success.
  int code = response ? response->retCode : 1;
  if (code == 0) reportSuccess();
  else reportFailed(code);
}
