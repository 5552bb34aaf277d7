// The two data sources behind the tips page: the list of tips opened from the settings
// page (refreshed by pulling down, older tips two at a time by pulling up, the newest 20
// kept between visits) and the single tip named by a push payload.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/services/QVSkillsData.h"
#include "platform/media/RemoteImageLoader.h"

// What both data sources share: the requester and the pictures.
class QVSkillsDataSourceBase : public QVSkillsDataSourceProtocol,
                               public QVSkillsDataRequesterDelegate,
                               public kit::RemoteImageLoaderDelegate {
 public:
  QVSkillsDataSourceBase();
  ~QVSkillsDataSourceBase() override;

  std::optional<kit::Image> requestImageByUrl(const std::string& address) override;
  void setDelegate(QVSkillsDataSourceDelegate* delegate) override { delegate_ = delegate; }
  void removeFromImageLoader() override;
  void requestStarted() override {}

  void imageLoaderDidLoad(const std::string& address, const kit::Image& image) override;
  void imageLoaderDidFail(const std::string& address) override;

  int IDAtIndex(int index) const override { return int(itemAt(index)["id"].toInt()); }
  std::string titleAtIndex(int index) const override { return itemAt(index)["title"].toString(); }
  std::string dateAtIndex(int index) const override { return itemAt(index)["date"].toString(); }
  std::string descAtIndex(int index) const override { return itemAt(index)["desc"].toString(); }
  std::string imageURLAtIndex(int index) const override { return itemAt(index)["imageUrl"].toString(); }
  std::string htmlURLAtIndex(int index) const override { return itemAt(index)["htmlUrl"].toString(); }
  QVSkillInfo skillInfoAtIndex(int index) const override { return QVSkillInfo::fromItem(itemAt(index)); }

  QVSkillsDataRequester& requester() { return *requester_; }
  int lastPullErrorCode() const override { return requester_->lastErrorCode(); }

 protected:
  virtual const kit::Value& itemAt(int index) const = 0;
  QVSkillsDataSourceDelegate* delegate_ = nullptr;
  std::shared_ptr<QVSkillsDataRequester> requester_;

 private:
  std::map<std::string, std::string> failedUrls_;  // address -> "error"
  kit::Image placeholder_;
};

// The list (page type 1).
class QVSkillsSettingDataSource : public QVSkillsDataSourceBase {
 public:
  QVSkillsSettingDataSource();

  bool scrollEnabled() const override { return true; }
  int numOfSkills() const override { return cache_->count(); }
  void pullSkillsData(bool newer) override;
  void flushDataToCache() override;
  void requestEnded(const std::optional<kit::Data>& reply) override;

  QVSkillsDataCache& cache() { return *cache_; }

 protected:
  const kit::Value& itemAt(int index) const override { return cache_->skillAtIndex(index); }

 private:
  std::shared_ptr<QVSkillsDataCache> cache_;
  bool newer_ = true;
};

// The single tip named by a push (page type 0).
class QVSkillPushDataSource : public QVSkillsDataSourceBase {
 public:
  QVSkillPushDataSource();

  bool scrollEnabled() const override { return false; }
  int numOfSkills() const override { return tip_ ? 1 : 0; }
  void pullSkillsData(bool newer) override;
  void flushDataToCache() override { requester_->cancelRequest(); }
  // The tip when the reply holds exactly it; a failed request or a reply without the tip
  // is reported as a failure, so that the page's retries stay bounded.
  void requestEnded(const std::optional<kit::Data>& reply) override;

  int skillID() const { return skillID_; }

 protected:
  const kit::Value& itemAt(int index) const override;

 private:
  int skillID_ = 0;
  std::optional<kit::Value> tip_;
};
