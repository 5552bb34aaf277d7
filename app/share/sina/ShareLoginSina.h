// The Sina Weibo login (share service code 4): the Sina client's own login page, then the
// account (user id, token, expiry in whole seconds) in the share settings and a refresh
// of the Sina friend list. The friend hooks it is made with go to every compose screen
// it makes.
#pragma once

#include <memory>

#include "app/base/SettingKeys.h"
#include "app/share/ShareFriendHooks.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/sina/WBEngine.h"

class ShareLoginSina : public ShareLoginBase, public WBEngineDelegate {
 public:
  static constexpr int kShareCode = 4;
  static constexpr const char* kUserIdKey = setting::kSinaWeiboUserId.name;
  static constexpr const char* kAccessTokenKey = setting::kSinaAccessToken.name;
  static constexpr const char* kExpireTimeKey = setting::kSinaExpireTime.name;

  // Makes code 4 of ShareServices this login, with `friends`.
  static void registerService(ShareFriendHooks friends);
  // An engine as sharing makes every one: the program's app key and secret, `delegate`,
  // redirect address "http://", not user-exclusive.
  static std::shared_ptr<WBEngine> makeEngine(WBEngineDelegate* delegate);
  // Puts the stored account (user id, token, expiry) into `engine`.
  static void useStoredAccount(WBEngine& engine);

  explicit ShareLoginSina(ShareFriendHooks friends) : friends_(std::move(friends)) {}
  ~ShareLoginSina() override;

  void shareLogin() override;
  void shareLoginOut() override;
  std::shared_ptr<SharePublishBase> createSharePhotoBase() override;
  std::shared_ptr<SharePublishBase> createShareToFriendPhotoBase() override;
  std::shared_ptr<SharePublishBase> createSuggestToFriendPhotoBase() override;

  // --- WBEngineDelegate
  void engineDidLogIn(WBEngine& engine) override;
  void engineDidNotNetWork(WBEngine& engine) override;
  void engineDidTimeOut(WBEngine& engine) override;
  void engineDidCancelLoginIn(WBEngine& engine) override;
  void engineRequestDidFailWithError(WBEngine& engine, const wb::Error& error) override;

  const ShareFriendHooks& friends() const { return friends_; }
  WBEngine* weiBoEngine() const { return weiBoEngine_.get(); }

 private:
  // The engine that is reporting stays alive until the next turn of the main loop, so
  // a delegate that drops this login while hearing the outcome does not free the engine
  // under its own callback.
  void keepEngineThroughCallback();
  // Lets the current engine go, with its login page if that is still up.
  void dropEngine();

  ShareFriendHooks friends_;
  std::shared_ptr<WBEngine> weiBoEngine_;
};
