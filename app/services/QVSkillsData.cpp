/*
 * Keeps the tips list fetched from the backend and fetches more of it. QVSkillsDataCache holds the
 * tips newest first, loads them from a plist in the documents folder, keeps the newest and oldest
 * ids in its root dictionary and writes everything back in flushDataCache. QVSkillsDataRequester
 * sends one HTTP request at a time and reports the whole reply body, or nothing, to its delegate.
 * skillItemsFromReply sits between the two: it turns a reply into the item array that
 * addLatestSkills or addOldestSkills takes.
 */
#include "app/services/QVSkillsData.h"

#include <algorithm>
#include <atomic>

#include "app/base/Helpers.h"
#include "app/services/QVUpdater.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace {
constexpr const char* kLatestKey = "latestID";
constexpr const char* kOldestKey = "oldestID";
constexpr const char* kSkillsKey = "skillsArray";

// Zero or less means no override, and the timeout is then kRequestTimeout; atomic because the
// setter and the reader need not run on one thread.
std::atomic<double> gTimeoutOverride{0};

int idOf(const kit::Value& item) { return int(item["id"].toInt()); }

// Each stored or accepted tip must pass this, which lets idOf read "id" without further checks.
bool isItem(const kit::Value& v) { return v.isDictionary() && v["id"].isInt(); }
}  // namespace

QVSkillInfo QVSkillInfo::fromItem(const kit::Value& item) {
  return QVSkillInfo{idOf(item),
                     item["title"].toString(),
                     item["date"].toString(),
                     item["desc"].toString(),
                     item["imageUrl"].toString(),
                     item["htmlUrl"].toString()};
}

// The reply is rejected as a whole when it is missing, is not an array, or holds even one element
// without an integer "id".
std::optional<kit::Value::Array> skillItemsFromReply(const std::optional<kit::Data>& reply) {
  if (!reply) return std::nullopt;
  auto items = Helpers::arrayWithData(*reply);
  if (!items) return std::nullopt;
  if (!std::all_of(items->begin(), items->end(), isItem)) return std::nullopt;
  return items;
}

// ---------------------------------------------------------------- cache

std::shared_ptr<QVSkillsDataCache> QVSkillsDataCache::dataCache() {
  // Held only weakly: the cache lives while some caller keeps it, and a call after every holder
  // has let go rebuilds it from the file.
  static std::weak_ptr<QVSkillsDataCache> shared;
  if (auto cache = shared.lock()) return cache;
  auto cache = std::make_shared<QVSkillsDataCache>();
  cache->constructCacheDict();
  shared = cache;
  return cache;
}

std::string QVSkillsDataCache::cachePath() { return kit::joinPath(kit::Paths::documents(), "SkillDataCache.plist"); }

bool QVSkillsDataCache::cacheExist() { return kit::fileExists(cachePath()); }

int QVSkillsDataCache::latestID() const { return int(root_[kLatestKey].toInt()); }
void QVSkillsDataCache::setLatestID(int id) { root_.set(kLatestKey, kit::Value(id)); }
int QVSkillsDataCache::oldestID() const { return int(root_[kOldestKey].toInt()); }
void QVSkillsDataCache::setOldestID(int id) { root_.set(kOldestKey, kit::Value(id)); }

const kit::Value& QVSkillsDataCache::skillAtIndex(int index) const {
  // Any index outside 0..count()-1 gets this empty value instead of an element.
  static const kit::Value none;
  if (index < 0 || index >= count()) return none;
  return skills_[size_t(index)];
}

void QVSkillsDataCache::resetDataCache() {
  root_ = kit::Value::Dictionary{};
  setLatestID(0);
  setOldestID(0);
  skills_.clear();
}

// Relies on the list being newest first: the front gives latestID and the back gives oldestID. An
// empty list leaves both ids as they were.
void QVSkillsDataCache::updateIDs() {
  if (skills_.empty()) return;
  setLatestID(idOf(skills_.front()));
  setOldestID(idOf(skills_.back()));
}

void QVSkillsDataCache::addLatestSkills(const kit::Value::Array& reply) {
  // Each item goes to the front, so the reply's order is reversed: a reply [5, 6] on a list [4, 3]
  // gives [6, 5, 4, 3] and latestID 6.
  for (const auto& item : reply) skills_.insert(skills_.begin(), item);
  updateIDs();
}

void QVSkillsDataCache::addOldestSkills(const kit::Value::Array& reply) {
  // Walked from the end, so a reply [1, 2] on [4, 3] gives [4, 3, 2, 1] and oldestID 1.
  for (auto it = reply.rbegin(); it != reply.rend(); ++it) skills_.push_back(*it);
  updateIDs();
}

bool QVSkillsDataCache::flushDataCache() {
  if (!skills_.empty()) {
    // Trimming keeps the newest kKeptTips tips, so the ids are read again afterwards.
    if (skills_.size() > kKeptTips) skills_.resize(kKeptTips);
    updateIDs();
  }
  // The list is written into a copy, so root_ keeps only the ids between flushes.
  kit::Value root = root_;
  root.set(kSkillsKey, kit::Value(skills_));
  if (!kit::Plist::writeFile(cachePath(), root)) {
    KIT_LOGE("cannot write the tips cache %s", cachePath().c_str());
    return false;
  }
  return true;
}

void QVSkillsDataCache::constructCacheDict() {
  // Starts empty with both ids 0, so any early return below leaves an empty cache.
  resetDataCache();
  if (!cacheExist()) return;
  auto root = kit::Plist::readFile(cachePath());
  // A file that is not the cache's dictionary counts as absent.
  if (!root || !root->isDictionary() || !(*root)[kSkillsKey].isArray()) return;
  const auto& items = *(*root)[kSkillsKey].array();
  // One malformed item discards the whole file's contents.
  if (!std::all_of(items.begin(), items.end(), isItem)) return;
  skills_ = items;
  root_ = *root;
  // The list lives in skills_; the root keeps an empty value under the key until flushDataCache
  // writes the list back.
  root_.set(kSkillsKey, kit::Value());
  if (!skills_.empty()) updateIDs();
}

// ---------------------------------------------------------------- requester

double QVSkillsDataRequester::requestTimeout() {
  double t = gTimeoutOverride.load();
  return t > 0 ? t : kRequestTimeout;
}

void QVSkillsDataRequester::setRequestTimeoutForTesting(double seconds) { gTimeoutOverride = seconds; }

std::shared_ptr<QVSkillsDataRequester> QVSkillsDataRequester::make(QVSkillsDataRequesterDelegate* delegate) {
  // Built only as a shared object, because requestSkillsData takes weak_from_this for its
  // callbacks.
  auto requester = std::shared_ptr<QVSkillsDataRequester>(new QVSkillsDataRequester());
  requester->delegate_ = delegate;
  return requester;
}

QVSkillsDataRequester::~QVSkillsDataRequester() {
  if (current_) current_->cancel();
}

std::string QVSkillsDataRequester::addressFor(const std::string& pathAndQuery) {
  // The boolean Info entry picks which backend host updater's backendHost returns; the scheme is
  // always plain http.
  return "http://" + QVUpdater::backendHost(kit::Bundle::infoValue("NetServerStype").toBool()) + pathAndQuery;
}

void QVSkillsDataRequester::requestLatestSkillData() { requestSkillsData(addressFor("/camusages_lastest")); }

void QVSkillsDataRequester::requestSkillDataWithOffsetAndLimit(int offset, int limit) {
  // A limit of 1 asks for one tip by id: (42, 1) gives "/camusage?id=42", while (20, 10) gives
  // "/camusage?offset=20&limit=10".
  if (limit == 1) {
    requestSkillsData(addressFor("/camusage?id=" + std::to_string(offset)));
  } else {
    requestSkillsData(addressFor("/camusage?offset=" + std::to_string(offset) + "&limit=" + std::to_string(limit)));
  }
}

void QVSkillsDataRequester::requestSkillsData(const std::string& address) {
  kit::HttpRequest request(address);
  request.timeout = requestTimeout();
  // Each connection collects its own bytes; a reply that comes in pieces is handed over
  // once, whole. The requester may be gone by then: it is reached through a weak link.
  // Only a 2xx reply carries tips; an error page's body is not data.
  auto body = std::make_shared<kit::Data>();
  auto succeeded = std::make_shared<bool>(false);
  std::weak_ptr<QVSkillsDataRequester> weak = weak_from_this();
  kit::HttpHandlers handlers;
  handlers.onResponse = [succeeded](const kit::HttpResponse& response) { *succeeded = response.succeeded(); };
  handlers.onData = [body](const kit::Data& piece) { body->insert(body->end(), piece.begin(), piece.end()); };
  handlers.onFinish = [weak, body, succeeded] {
    auto self = weak.lock();
    if (!self) return;
    // A finished connection clears the last error code even when its status was not 2xx; in that
    // case the delegate gets nothing instead of the body.
    self->lastErrorCode_ = 0;
    if (self->delegate_) self->delegate_->requestEnded(*succeeded ? std::optional<kit::Data>(*body) : std::nullopt);
  };
  handlers.onFailure = [weak](const kit::HttpError& error) {
    auto self = weak.lock();
    if (!self) return;
    self->lastErrorCode_ = error.code;
    if (self->delegate_) self->delegate_->requestEnded(std::nullopt);
  };
  // Starting a new request replaces the handle, so only the latest connection can be cancelled,
  // but an earlier one still reports through its own handlers.
  current_ = kit::HttpClient::start(std::move(request), std::move(handlers));
  if (delegate_) delegate_->requestStarted();
}

void QVSkillsDataRequester::cancelRequest() {
  if (current_) current_->cancel();
  current_.reset();
  // With the delegate cleared, a callback that still arrives updates the error code but tells no
  // one.
  delegate_ = nullptr;
}
