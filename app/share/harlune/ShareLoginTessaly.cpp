/*
 * Implements the social-space login on HarluneOAuth. shareLogin makes a client with this object as
 * its session delegate and starts authorisation in the system browser. The session callbacks then
 * either store the token, expiry and open id in the settings or pass the failure on to the share
 * delegate. makeClient is also used by the photo sender, so both build their clients the same way.
 * Wherever a client is replaced, destroyed or finished with, its session delegate is cleared
 * first.
 */
#include "app/share/harlune/ShareLoginTessaly.h"

#include "app/base/QVSettingManager.h"
#include "app/share/ShareServices.h"
#include "app/share/harlune/SharePublishTessaly.h"

void ShareLoginTessaly::registerService() {
  // The factory makes a new login object for each request under code 5.
  ShareServices::registerLogin(kShareCode, [] { return std::make_shared<ShareLoginTessaly>(); });
}

std::vector<std::string> ShareLoginTessaly::loginPermissions() {
  return {"get_user_info", "add_share",  "add_topic", "add_one_blog",    "list_album",
          "upload_pic",    "list_photo", "add_album", "check_page_fans", "upload_pic"};
}

std::unique_ptr<HarluneOAuth> ShareLoginTessaly::makeClient(HarluneSessionDelegate* delegate) {
  auto client = std::make_unique<HarluneOAuth>(HarluneOAuth::appIdSetting(), delegate);
  client->setRedirectURI(HarluneOAuth::portalHost());
  return client;
}

ShareLoginTessaly::~ShareLoginTessaly() {
  if (harluneOAuth_) harluneOAuth_->setSessionDelegate(nullptr);
}

void ShareLoginTessaly::shareLogin() {
  // When resumeDelayedLogin returns true for the delay setting, that call has handled the login
  // and no new client is made.
  if (resumeDelayedLogin(setting::kHarluneDelayTime)) return;
  permissions_ = loginPermissions();
  // The old client is detached from this object before the assignment below destroys it.
  if (harluneOAuth_) harluneOAuth_->setSessionDelegate(nullptr);
  harluneOAuth_ = makeClient(this);
  harluneOAuth_->authorizeInSafari(permissions_, false);
}

void ShareLoginTessaly::shareLoginOut() { stampLogout(setting::kHarluneDelayTime); }

std::shared_ptr<SharePublishBase> ShareLoginTessaly::createSharePhotoBase() {
  return std::make_shared<SharePublishTessaly>();
}

void ShareLoginTessaly::harluneDidLogin() {
  QVSettingManager::set(setting::kHarluneAccessToken, harluneOAuth_->accessToken());
  const auto& expiry = harluneOAuth_->expirationDate();
  // A missing expiry is stored as an empty Value, so an expiry left from an earlier account does
  // not remain.
  QVSettingManager::set(setting::kHarluneExpireationDate, expiry ? kit::Value(*expiry) : kit::Value());
  QVSettingManager::set(setting::kHarluneOpenId, harluneOAuth_->openId());
  if (auto* d = delegate()) d->shareDidLogin(*this);
}

// The cancelled flag is not used: cancellation and failure both reach the delegate as
// shareDidNotLogin.
void ShareLoginTessaly::harluneDidNotLogin(bool) {
  if (harluneOAuth_) harluneOAuth_->setSessionDelegate(nullptr);
  if (auto* d = delegate()) d->shareDidNotLogin(*this);
}

void ShareLoginTessaly::harluneDidNotNetWork() {
  if (auto* d = delegate()) d->shareDidNotNetWork(*this);
}

void ShareLoginTessaly::harluneLoginTimeOut() {
  if (auto* d = delegate()) d->shareDidLoginTimeOut(*this);
}
