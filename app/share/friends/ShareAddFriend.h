// Following the program's official accounts on the firm's microblog and on Sina Weibo,
// and the attention status of each logged-in account (0 never asked, 1 wants to follow,
// 2 follows, 3 declined), kept in the platform's standard user defaults under "Yomi" +
// the microblog account name or "Sina" + the Sina user id.
//
// A follow object is started with start…() and kept by a registry until its request
// has ended; the delegate hears once (main thread).
#pragma once

#include <memory>
#include <string>

#include "app/share/sina/WBEngine.h"

class ShareAddFriend;

// Both optional. A delegate that goes away is forgotten by the follows still running.
class ShareAddFriendDelegate {
 public:
  virtual ~ShareAddFriendDelegate();
  virtual void shareAddSuccess(ShareAddFriend&) {}
  virtual void shareAddFailed(ShareAddFriend&) {}
};

class ShareAddFriend : public WBEngineDelegate, public std::enable_shared_from_this<ShareAddFriend> {
 public:
  // Info keys of the official Sina account (the microblog one is OpenSdkBase's).
  static constexpr const char* kSinaScreenNameKey = "SinaOfficialScreenName";
  static constexpr const char* kSinaUserIdKey = "SinaOfficialUserId";

  static int loadUserMarkInfo(const std::string& key);
  static void saveAttentionUserForStatus(const std::string& key, int status);
  static std::string yomiKey();  // stores "Yomi" as the account name when there is none
  static std::string sinaKey();
  static int checkYomiAttention();
  static int checkSinaAttention();
  static void saveYomiAttentionStatus(int status);
  static void saveSinaAttentionStatus(int status);

  // A follow object kept until its request ends.
  static std::shared_ptr<ShareAddFriend> make(ShareAddFriendDelegate* delegate = nullptr);
  // The synchronous microblog follow (blocks up to the client's 20 s time-out).
  void addYomiWeiboFriend();
  // The Sina follow; the outcome comes later on the main thread.
  void addSinaWeiboFriend();

  ShareAddFriendDelegate* delegate() const { return delegate_; }
  void setDelegate(ShareAddFriendDelegate* delegate) { delegate_ = delegate; }
  WBEngine* engine() const { return engine_.get(); }
  static size_t runningFollows();
  // Clears `delegate` from every follow still running.
  static void forgetDelegate(ShareAddFriendDelegate* delegate);

  void engineRequestDidSucceedWithResult(WBEngine&, const kit::Value& result) override;
  void engineRequestDidFailWithError(WBEngine&, const wb::Error& error) override;
  void engineNotAuthorized(WBEngine&) override { failed(); }
  void engineAuthorizeExpired(WBEngine&) override { failed(); }
  void engineDidCancelLoginIn(WBEngine&) override {}

  ~ShareAddFriend() override;

 private:
  ShareAddFriend() = default;
  void succeeded();
  void failed();
  // Lets the registry drop this object a turn of the main loop later.
  void release();

  ShareAddFriendDelegate* delegate_ = nullptr;
  std::shared_ptr<WBEngine> engine_;
  bool ended_ = false;
};
