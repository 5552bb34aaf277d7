/*
 * Runs the Sina Weibo login through a WBEngine this object owns and stores the resulting account
 * in the settings. A new login drops any earlier engine first. Every outcome callback keeps the
 * engine alive until the next main-loop turn, and every failure callback also detaches from it.
 * makeEngine and useStoredAccount are static so the sender can build its own engine the same way.
 */
#include "app/share/sina/ShareLoginSina.h"

#include <cmath>

#include "app/base/QVSettingManager.h"
#include "app/share/ShareServices.h"
#include "app/share/sina/SharePublishSina.h"
#include "app/share/sina/SharePublishSinaShareToFriend.h"
#include "app/share/sina/SharePublishSinaSuggestToFriend.h"
#include "platform/foundation/RunLoop.h"

void ShareLoginSina::registerService(ShareFriendHooks friends) {
  // The hooks are captured by value, so each login the factory makes gets its own copy.
  ShareServices::registerLogin(kShareCode, [friends] { return std::make_shared<ShareLoginSina>(friends); });
}

std::shared_ptr<WBEngine> ShareLoginSina::makeEngine(WBEngineDelegate* delegate) {
  auto engine = std::make_shared<WBEngine>(WBEngine::appKeySetting(), WBEngine::appSecretSetting());
  engine->setDelegate(delegate);
  engine->setRedirectURI("http://");
  engine->setIsUserExclusive(false);
  return engine;
}

void ShareLoginSina::useStoredAccount(WBEngine& engine) {
  engine.setUserID(QVSettingManager::get(setting::kSinaWeiboUserId));
  engine.setAccessToken(QVSettingManager::get(setting::kSinaAccessToken));
  // The expiry was stored as whole seconds (engineDidLogIn floors it) and is read back as a double
  // for the engine.
  engine.setExpireTime(double(QVSettingManager::get(setting::kSinaExpireTime)));
}

ShareLoginSina::~ShareLoginSina() { dropEngine(); }

void ShareLoginSina::dropEngine() {
  if (!weiBoEngine_) return;
  // The engine is detached first so it cannot report to a login that is going away.
  weiBoEngine_->setDelegate(nullptr);
  // A page still up would outlive the login that could report it.
  if (auto* authorize = weiBoEngine_->authorize())
    if (auto* page = authorize->webView()) page->hide(false);
  weiBoEngine_.reset();
}

void ShareLoginSina::shareLogin() {
  if (resumeDelayedLogin(setting::kSinaWeiboDelayTime)) return;
  dropEngine();
  weiBoEngine_ = makeEngine(this);
  weiBoEngine_->logIn();
}

void ShareLoginSina::shareLoginOut() { stampLogout(setting::kSinaWeiboDelayTime); }

std::shared_ptr<SharePublishBase> ShareLoginSina::createSharePhotoBase() {
  return SharePublishWithFriends::makeWithFriends<SharePublishSina>(friends_);
}

std::shared_ptr<SharePublishBase> ShareLoginSina::createShareToFriendPhotoBase() {
  return SharePublishWithFriends::makeWithFriends<SharePublishSinaShareToFriend>(friends_);
}

std::shared_ptr<SharePublishBase> ShareLoginSina::createSuggestToFriendPhotoBase() {
  return SharePublishWithFriends::makeWithFriends<SharePublishSinaSuggestToFriend>(friends_);
}

void ShareLoginSina::keepEngineThroughCallback() {
  // The empty task holds a copy of the shared pointer, so the engine survives a reset of the
  // member until the queued task runs.
  if (weiBoEngine_) kit::MainQueue::async([engine = weiBoEngine_] {});
}

void ShareLoginSina::engineDidLogIn(WBEngine& engine) {
  keepEngineThroughCallback();
  QVSettingManager::set(setting::kSinaWeiboUserId, engine.userID());
  QVSettingManager::set(setting::kSinaAccessToken, engine.accessToken());
  // The expiry is floored to whole seconds before storing; for example, 1234.9 becomes 1234.
  QVSettingManager::set(setting::kSinaExpireTime, int64_t(std::floor(engine.expireTime())));
  // The stored friend list is cleared before the refresh hook runs, so no list from an earlier
  // login remains.
  QVSettingManager::set(setting::kSinaWeiboFriendlist, kit::Value());
  if (friends_.refreshFriendList) friends_.refreshFriendList();
  if (auto* d = delegate()) d->shareDidLogin(*this);
}

void ShareLoginSina::engineDidNotNetWork(WBEngine& engine) {
  keepEngineThroughCallback();
  // Detaching the failed engine keeps any later callback from reaching this login.
  engine.setDelegate(nullptr);
  if (auto* d = delegate()) d->shareDidNotNetWork(*this);
}

void ShareLoginSina::engineDidTimeOut(WBEngine& engine) {
  keepEngineThroughCallback();
  engine.setDelegate(nullptr);
  if (auto* d = delegate()) d->shareDidLoginTimeOut(*this);
}

void ShareLoginSina::engineDidCancelLoginIn(WBEngine& engine) {
  keepEngineThroughCallback();
  engine.setDelegate(nullptr);
  if (auto* d = delegate()) d->shareDidNotLogin(*this);
}

void ShareLoginSina::engineRequestDidFailWithError(WBEngine& engine, const wb::Error&) {
  keepEngineThroughCallback();
  engine.setDelegate(nullptr);
  if (auto* d = delegate()) d->shareDidLoginErr(*this);
}
