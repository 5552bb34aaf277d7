/*
 * The base source owns a requester that reports back to it and asks the shared remote image loader
 * for pictures, remembering addresses that failed. The list source reads the shared tip cache: a
 * newer pull replaces it with the latest tips, and an older pull asks for the two tips below the
 * oldest id and files the reply at the front or back by its ids. The push source takes its tip id
 * from the push factory once and fetches just that tip.
 */
#include "app/services/QVSkillsDataSources.h"

#include <algorithm>
#include <cstdlib>

#include "app/services/QVPushFactory.h"
#include "platform/foundation/Log.h"

// ---------------------------------------------------------------- shared

QVSkillsDataSourceBase::QVSkillsDataSourceBase() : requester_(QVSkillsDataRequester::make(this)) {}

QVSkillsDataSourceBase::~QVSkillsDataSourceBase() {
  // Nothing that is still out may reach this source once it is gone.
  requester_->cancelRequest();
  removeFromImageLoader();
}

std::optional<kit::Image> QVSkillsDataSourceBase::requestImageByUrl(const std::string& address) {
  auto& loader = kit::RemoteImageLoader::shared();
  // A cached picture wins even over an address that failed before.
  if (auto image = loader.cachedImage(address)) return image;
  if (failedUrls_.count(address)) return placeholder_;
  // One picture at a time per source; the others are asked for again on the next reload.
  loader.cancelLoads(this);
  loader.load(address, this);
  return std::nullopt;
}

void QVSkillsDataSourceBase::removeFromImageLoader() { kit::RemoteImageLoader::shared().cancelLoads(this); }

void QVSkillsDataSourceBase::imageLoaderDidLoad(const std::string&, const kit::Image&) {
  if (delegate_) delegate_->dateSourceUpdated();
}

void QVSkillsDataSourceBase::imageLoaderDidFail(const std::string& address) {
  // From now on this address gets the placeholder instead of a new load, and the delegate is told
  // so that the table reloads and shows it.
  failedUrls_[address] = "error";
  if (delegate_) delegate_->dateSourceUpdated();
}

// ---------------------------------------------------------------- list

QVSkillsSettingDataSource::QVSkillsSettingDataSource() : cache_(QVSkillsDataCache::dataCache()) {
  // With tips already cached, nothing is fetched until the user pulls.
  if (cache_->count() == 0) pullSkillsData(true);
}

void QVSkillsSettingDataSource::pullSkillsData(bool newer) {
  newer_ = newer;
  if (newer) {
    requester_->requestLatestSkillData();
    return;
  }
  const int oldest = cache_->oldestID();
  // For oldest 7, the offset is 5 and the limit is 2 (ids 5 and 6). For oldest 1, the offset is 0
  // and the limit is 1 (id 0).
  const int offset = std::max(oldest - 2, 0);
  requester_->requestSkillDataWithOffsetAndLimit(offset, std::min(oldest - offset, 2));
}

void QVSkillsSettingDataSource::flushDataToCache() {
  // Cancelled first, so that no reply can change the cache after it is written.
  requester_->cancelRequest();
  cache_->flushDataCache();
}

void QVSkillsSettingDataSource::requestEnded(const std::optional<kit::Data>& reply) {
  auto items = skillItemsFromReply(reply);
  // A failed request, or a reply that is not tips or holds none, leaves the cache unchanged.
  if (!items || items->empty()) {
    if (delegate_) delegate_->dataSourceUpdated(newer_, false);
    return;
  }
  if (newer_) {
    cache_->resetDataCache();
    cache_->addLatestSkills(*items);
  } else if (items->front()["id"].toInt() > cache_->latestID()) {
    cache_->addLatestSkills(*items);
  } else if (items->back()["id"].toInt() < cache_->oldestID()) {
    cache_->addOldestSkills(*items);
  } else {
    // A reply that overlaps the cache is dropped, but it is still reported as success below.
    KIT_LOGE("requestEnd: array's elements wrong!!!");
  }
  if (delegate_) delegate_->dataSourceUpdated(newer_, true);
}

// ---------------------------------------------------------------- pushed tip

QVSkillPushDataSource::QVSkillPushDataSource() {
  // A missing usage id, or text that is not a number, gives id 0.
  skillID_ = std::atoi(QVPushFactory::GetUsageID().value_or("0").c_str());
  QVPushFactory::resetUsageID();
}

void QVSkillPushDataSource::pullSkillsData(bool) { requester_->requestSkillDataWithOffsetAndLimit(skillID_, 1); }

void QVSkillPushDataSource::requestEnded(const std::optional<kit::Data>& reply) {
  auto items = skillItemsFromReply(reply);
  // Zero or several items count as a failure and keep any tip from before.
  bool found = items && items->size() == 1;
  if (found) tip_ = items->front();
  if (delegate_) delegate_->dataSourceUpdated(false, found);
}

const kit::Value& QVSkillPushDataSource::itemAt(int) const {
  static const kit::Value none;
  // The index is ignored, and without a tip every getter reads one shared default value.
  return tip_ ? *tip_ : none;
}
