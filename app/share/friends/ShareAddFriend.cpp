/*
 * Keeps a per-account attention status in user defaults and runs follow requests. Each follow
 * object made by make() sits in a static registry. The microblog follow calls the service
 * synchronously and reports before returning, while the Sina follow goes through a WBEngine whose
 * callbacks report later. Either path ends in succeeded() or failed(), which report once and then
 * let release() drop the object from the registry a main-loop turn later.
 */
#include "app/share/friends/ShareAddFriend.h"

#include <algorithm>
#include <vector>

#include "app/base/QVSettingManager.h"
#include "app/harlune/OpenApi.h"
#include "app/harlune/OpenSdkBase.h"
#include "app/share/sina/ShareLoginSina.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace {

std::vector<std::shared_ptr<ShareAddFriend>>& follows() {
  static std::vector<std::shared_ptr<ShareAddFriend>> list;
  return list;
}

}  // namespace

// Runs whenever a delegate is destroyed, so running follows stop holding its raw pointer.
ShareAddFriendDelegate::~ShareAddFriendDelegate() { ShareAddFriend::forgetDelegate(this); }

void ShareAddFriend::forgetDelegate(ShareAddFriendDelegate* delegate) {
  for (auto& follow : follows())
    if (follow->delegate_ == delegate) follow->delegate_ = nullptr;
}

// Only the texts "1", "2" and "3" map to a status; a missing or other value reads as 0.
int ShareAddFriend::loadUserMarkInfo(const std::string& key) {
  std::string value = kit::UserDefaults::objectForKey(key).toString();
  if (value == "1") return 1;
  if (value == "2") return 2;
  if (value == "3") return 3;
  return 0;
}

void ShareAddFriend::saveAttentionUserForStatus(const std::string& key, int status) {
  // Statuses outside 1 to 3 are stored as "0".
  const char* text = status == 1 ? "1" : status == 2 ? "2" : status == 3 ? "3" : "0";
  kit::UserDefaults::setObjectForKey(key, kit::Value(text));  // written to disk at once
}

std::string ShareAddFriend::yomiKey() {
  std::string name = QVSettingManager::get(setting::kYomiWeiboName);
  // With no stored account name, "Yomi" is saved as the name, which gives the key "YomiYomi".
  if (name.empty()) {
    name = "Yomi";
    QVSettingManager::set(setting::kYomiWeiboName, name);
  }
  return "Yomi" + name;
}

std::string ShareAddFriend::sinaKey() {
  return "Sina" + QVSettingManager::get(setting::kSinaWeiboUserId);
}

int ShareAddFriend::checkYomiAttention() { return loadUserMarkInfo(yomiKey()); }
int ShareAddFriend::checkSinaAttention() { return loadUserMarkInfo(sinaKey()); }
void ShareAddFriend::saveYomiAttentionStatus(int status) { saveAttentionUserForStatus(yomiKey(), status); }
void ShareAddFriend::saveSinaAttentionStatus(int status) { saveAttentionUserForStatus(sinaKey(), status); }

std::shared_ptr<ShareAddFriend> ShareAddFriend::make(ShareAddFriendDelegate* delegate) {
  // The constructor is private, so make_shared cannot reach it. The registry's copy keeps the
  // object alive while its request runs.
  std::shared_ptr<ShareAddFriend> follow(new ShareAddFriend());
  follow->delegate_ = delegate;
  follows().push_back(follow);
  return follow;
}

size_t ShareAddFriend::runningFollows() { return follows().size(); }

ShareAddFriend::~ShareAddFriend() {
  if (engine_) engine_->setDelegate(nullptr);
}

void ShareAddFriend::release() {
  if (engine_) engine_->setDelegate(nullptr);
  ShareAddFriend* self = this;
  kit::MainQueue::async([self] {
    auto& list = follows();
    list.erase(std::remove_if(list.begin(), list.end(), [self](const auto& f) { return f.get() == self; }),
               list.end());
  });
}

void ShareAddFriend::succeeded() {
  // ended_ lets only the first outcome through; any later callback is ignored.
  if (ended_) return;
  ended_ = true;
  // Holds the object while the delegate runs and release posts its erase, even if the delegate
  // drops its own reference.
  auto keep = shared_from_this();
  // Only the Sina path creates engine_, so its presence decides which account is marked as
  // following (2).
  if (engine_) saveSinaAttentionStatus(2);
  else saveYomiAttentionStatus(2);
  if (delegate_) delegate_->shareAddSuccess(*this);
  release();
}

void ShareAddFriend::failed() {
  if (ended_) return;
  ended_ = true;
  auto keep = shared_from_this();
  if (delegate_) delegate_->shareAddFailed(*this);
  release();
}

void ShareAddFriend::addYomiWeiboFriend() {
  OpenApi api(OpenSdkBase::getAppKey(), OpenSdkBase::getAppSecret(),
              QVSettingManager::get(setting::kYomiAccessToken),
              QVSettingManager::get(setting::kYomiAccessSecret),
              QVSettingManager::get(setting::kYomiOpenId), 0);
  std::string official = kit::Bundle::infoValue(OpenSdkBase::kOfficialAccountKey).toString();
  // The official account id comes from the bundle's info values; the outcome is reported before
  // this call returns.
  if (api.addFriendWithID("xml", official)) succeeded();
  else failed();
}

void ShareAddFriend::addSinaWeiboFriend() {
  engine_ = ShareLoginSina::makeEngine(this);
  ShareLoginSina::useStoredAccount(*engine_);
  engine_->addFriendWithNameAndId(kit::Bundle::infoValue(kSinaScreenNameKey).toString(),
                                  kit::Bundle::infoValue(kSinaUserIdKey).toString());
}

void ShareAddFriend::engineRequestDidSucceedWithResult(WBEngine&, const kit::Value&) { succeeded(); }

// Any error reply of the service (code 100) counts as followed: following an account
// twice is answered with an error.
void ShareAddFriend::engineRequestDidFailWithError(WBEngine&, const wb::Error& error) {
  if (error.code == wb::kErrorCodeInterface) succeeded();
  else failed();
}
