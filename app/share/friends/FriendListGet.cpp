/*
 * Refreshes three friend caches in the settings store. The microblog list is fetched synchronously
 * on the resource queue from credentials copied on the main thread, and is written back on the
 * main thread. Sina and Renren each start a registered worker on the main thread. Every reply or
 * failure ends in finish(), which unhooks the engine and drops the worker a main-loop turn later.
 * Sina replies arrive page by page and are appended until a short page ends the run.
 */
#include "app/share/friends/FriendListGet.h"

#include <algorithm>

#include "app/base/QVSettingManager.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/base/UserInfoOfFriends.h"
#include "app/harlune/OpenApi.h"
#include "app/harlune/OpenSdkBase.h"
#include "app/share/sina/ShareLoginSina.h"
#include "app/share/ShareLoginStatus.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr const char* kRenRenPage = "1";
constexpr const char* kRenRenCount = "500";
constexpr int kYomiPageCount = 5;

// Holds each worker from startWorker until finish erases it.
std::vector<std::shared_ptr<FriendListGet>>& workers() {
  static std::vector<std::shared_ptr<FriendListGet>> list;
  return list;
}

kit::Value listValue(const std::vector<std::shared_ptr<UserInfoOfFriends>>& friends) {
  kit::Value::Array array;
  for (const auto& f : friends) array.emplace_back(kit::Value::ObjectPtr(f));
  return kit::Value(std::move(array));
}

// Strings pass unchanged, numbers give their toInt value in decimal, and anything else gives an
// empty text.
std::string textOf(const kit::Value& v) {
  if (v.isString()) return *v.string();
  if (v.isNumber()) return std::to_string(v.toInt());
  return {};
}

}  // namespace

// ---- Starting refreshes ----

std::shared_ptr<FriendListGet> FriendListGet::startWorker() {
  auto worker = std::make_shared<FriendListGet>();
  workers().push_back(worker);
  return worker;
}

size_t FriendListGet::runningWorkers() { return workers().size(); }

// The engine's delegate is cleared at once so no further reply reaches this worker. The erase is
// posted because finish may run inside this worker's own callback, and freeing the worker there
// would destroy an object still executing. Erasing a worker that is no longer listed changes
// nothing, so a second finish is harmless.
void FriendListGet::finish() {
  if (engine_) engine_->setDelegate(nullptr);
  FriendListGet* self = this;
  kit::MainQueue::async([self] {
    auto& list = workers();
    list.erase(std::remove_if(list.begin(), list.end(), [self](const auto& w) { return w.get() == self; }),
               list.end());
  });
}

FriendListGet::YomiCredentials FriendListGet::yomiCredentials() {
  return {OpenSdkBase::getAppKey(),
          OpenSdkBase::getAppSecret(),
          QVSettingManager::get(setting::kYomiAccessToken),
          QVSettingManager::get(setting::kYomiAccessSecret),
          QVSettingManager::get(setting::kYomiOpenId),
          QVSettingManager::get(setting::kYomiOpenKey)};
}

// The microblog's login and account are read here, on the main thread; the resource
// queue gets copies and never touches the settings store.
void FriendListGet::queueYomiRefresh(bool thenSina, bool thenRenRen) {
  // Left empty when the microblog is logged out; the task then skips the fetch and the cache is
  // not written.
  std::optional<YomiCredentials> account;
  if (ShareLoginStatus::isYomiWeiBoLoginIn()) account = yomiCredentials();
  ResourceLoaderQueue::AddTask([account, thenSina, thenRenRen] {
    std::vector<std::shared_ptr<UserInfoOfFriends>> friends;
    if (account) friends = doGetYomiWeiboFriendList(*account);
    // An empty result is not stored, so a failed fetch keeps the previous list.
    kit::MainQueue::async([friends = std::move(friends), fetched = account.has_value()] {
      if (fetched && !friends.empty()) QVSettingManager::set(setting::kYomiWeiboFriendlist, listValue(friends));
    });
    // Posted after the store above, so on the main thread the microblog list is written before
    // Sina starts, and Sina before Renren. Each login is checked at that moment.
    if (thenSina) {
      kit::MainQueue::async([] {
        if (ShareLoginStatus::isSinaWeiBologinIn()) startWorker()->doGetSinaFriendList();
      });
    }
    if (thenRenRen) {
      kit::MainQueue::async([] {
        if (Renren::sharedRenren().isSessionValid()) startWorker()->doGetRenRenFriendList();
      });
    }
  });
}

void FriendListGet::getFriendlist() { queueYomiRefresh(true, true); }

void FriendListGet::getYomiWeiboFriendList() { queueYomiRefresh(false, false); }

void FriendListGet::getSinaFriendList() {
  ResourceLoaderQueue::AddTask([] {
    kit::MainQueue::async([] {
      if (ShareLoginStatus::isSinaWeiBologinIn()) startWorker()->doGetSinaFriendList();
    });
  });
}

void FriendListGet::getRenRenFriendList() {
  ResourceLoaderQueue::AddTask([] {
    kit::MainQueue::async([] {
      if (Renren::sharedRenren().isSessionValid()) startWorker()->doGetRenRenFriendList();
    });
  });
}

FriendListGet::~FriendListGet() {
  if (engine_) engine_->setDelegate(nullptr);
}

// ---- Microblog ----

std::vector<std::shared_ptr<UserInfoOfFriends>> FriendListGet::doGetYomiWeiboFriendList(const YomiCredentials& account) {
  OpenApi api(account.appKey, account.appSecret, account.accessToken, account.accessSecret, account.openid, 0);
  return api.getMyFriendNickListReqnumStartIndexInstallPageCount("xml", "200", "0", "0", kYomiPageCount);
}

// ---- Sina ----

void FriendListGet::doGetSinaFriendList() {
  engine_ = ShareLoginSina::makeEngine(this);
  ShareLoginSina::useStoredAccount(*engine_);
  engine_->getFriendlist();
  // The gate may have refused the call at once (its callback has then run).
}

void FriendListGet::engineRequestDidSucceedWithResult(WBEngine& engine, const kit::Value& result) {
  kit::Value cached = QVSettingManager::get(setting::kSinaWeiboFriendlist);
  // The requestResult flag marks the first reply of a run. That reply replaces the stored list
  // with an empty array before appending; later pages append to what is stored.
  if (!engine.requestResult()) {
    cached = kit::Value(kit::Value::Array{});  // a new run starts from an empty list
    engine.setRequestResult(true);
  }
  if (!cached.isArray()) cached = kit::Value(kit::Value::Array{});
  size_t pageSize = 0;
  if (const kit::Value::Array* users = result["users"].array(); users && result.isDictionary()) {
    pageSize = users->size();
    for (const kit::Value& user : *users) {
      std::string name = textOf(user["screen_name"]);
      // Users without a screen name are dropped, yet they still count toward pageSize.
      if (name.empty()) continue;
      cached.array()->emplace_back(kit::Value::ObjectPtr(std::make_shared<UserInfoOfFriends>(name, textOf(user["name"]))));
    }
  }
  QVSettingManager::set(setting::kSinaWeiboFriendlist, cached);
  // A page whose size equals engine.friendOffset() asks for the next page and keeps the worker
  // registered; any other size ends the run. With an offset of 50, pages of 50, 50 and 20 store
  // 120 users and finish after the third.
  if (pageSize == size_t(engine.friendOffset())) {
    engine.getFriendlist();
    return;
  }
  finish();
}

void FriendListGet::engineRequestDidFailWithError(WBEngine&, const wb::Error&) { finish(); }

// ---- Renren ----

void FriendListGet::doGetRenRenFriendList() {
  ROGetFriendsInfoRequestParam param(kRenRenPage, kRenRenCount, "name");
  // A request the client refuses to start ends the worker at once.
  if (!Renren::sharedRenren().getFriendsInfoAndDelegate(param, this)) finish();
}

void FriendListGet::renrenRequestDidReturnResponse(Renren&, const ROResponse& response) {
  // A reply whose root is not an array leaves the stored Renren list as it was; otherwise the list
  // is replaced, not appended.
  if (const kit::Value::Array* items = response.rootObject.array()) {
    kit::Value::Array friends;
    for (const kit::Value& item : *items)
      friends.emplace_back(
          kit::Value::ObjectPtr(std::make_shared<UserInfoOfFriends>(textOf(item["name"]), textOf(item["id"]))));
    QVSettingManager::set(setting::kRenRenFriendlist, kit::Value(std::move(friends)));
  }
  finish();
}

void FriendListGet::renrenRequestFailWithError(Renren&, const ROError&) { finish(); }
