// Fills the friend caches of the share keys that the friend pickers read: the firm's
// microblog, Sina Weibo and Renren, once a day when a statistics period opens and after
// each login. Every refresh is a short-lived worker kept by a registry until its request
// ends, so no reply reaches a freed worker. Failures are silent: a list keeps what it had
// (Sina: the pages loaded so far).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/SettingKeys.h"
#include "app/share/renren/Renren.h"
#include "app/share/sina/WBEngine.h"

class UserInfoOfFriends;

class FriendListGet : public WBEngineDelegate, public RenrenDelegate {
 public:
  static constexpr const char* kYomiListKey = setting::kYomiWeiboFriendlist.name;
  static constexpr const char* kSinaListKey = setting::kSinaWeiboFriendlist.name;
  static constexpr const char* kRenRenListKey = setting::kRenRenFriendlist.name;

  // The microblog list (on the resource queue), then Sina, then Renren (main thread).
  static void getFriendlist();
  static void getYomiWeiboFriendList();
  static void getSinaFriendList();
  static void getRenRenFriendList();
  // Workers still waiting for a reply.
  static size_t runningWorkers();

  // The stored microblog account, copied on the main thread for the resource queue.
  struct YomiCredentials {
    std::string appKey, appSecret, accessToken, accessSecret, openid, openkey;
  };
  static YomiCredentials yomiCredentials();
  // The synchronous microblog fetch: five pages of 200 from the start.
  static std::vector<std::shared_ptr<UserInfoOfFriends>> doGetYomiWeiboFriendList(const YomiCredentials& account);

  FriendListGet() = default;
  ~FriendListGet() override;

  void doGetSinaFriendList();
  void doGetRenRenFriendList();

  void engineRequestDidSucceedWithResult(WBEngine&, const kit::Value& result) override;
  void engineRequestDidFailWithError(WBEngine&, const wb::Error& error) override;
  void engineDidCancelLoginIn(WBEngine&) override {}
  void engineNotAuthorized(WBEngine&) override { finish(); }
  void engineAuthorizeExpired(WBEngine&) override { finish(); }
  void renrenRequestDidReturnResponse(Renren&, const ROResponse& response) override;
  void renrenRequestFailWithError(Renren&, const ROError& error) override;

 private:
  static std::shared_ptr<FriendListGet> startWorker();
  static void queueYomiRefresh(bool thenSina, bool thenRenRen);
  // Ends this worker a turn of the main loop later (it may be inside its own callback).
  void finish();

  std::shared_ptr<WBEngine> engine_;
};
