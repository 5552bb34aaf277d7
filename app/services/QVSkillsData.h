// The usage tips' data side: the tip record, the interfaces between the tips table and
// its data sources, the cache of the newest tips kept between visits
// (Documents/SkillDataCache.plist) and the requester that asks the backend for tips.
//
// A tip item is a dictionary: "id" (integer; ids run from 0 upward, the newest highest),
// "title", "date", "desc", "imageUrl", "htmlUrl" (texts). Every backend reply is an XML
// property list whose root is an array of items in ascending id order.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/media/Image.h"

namespace kit {
class HttpTask;
}

// One tip, as the detail page takes it.
struct QVSkillInfo {
  int skillID = 0;
  std::string title, date, desc, imageURL, htmlURL;
  static QVSkillInfo fromItem(const kit::Value& item);
};

// Told by a data source when a tips reply or a picture has been handled.
class QVSkillsDataSourceDelegate {
 public:
  virtual ~QVSkillsDataSourceDelegate() = default;
  virtual void dataSourceUpdated(bool newer, bool success) = 0;
  virtual void dateSourceUpdated() = 0;
};

// What the tips table reads.
class QVSkillsDataSourceProtocol {
 public:
  virtual ~QVSkillsDataSourceProtocol() = default;
  virtual bool scrollEnabled() const = 0;
  virtual int numOfSkills() const = 0;
  virtual QVSkillInfo skillInfoAtIndex(int index) const = 0;
  virtual int IDAtIndex(int index) const = 0;
  virtual std::string titleAtIndex(int index) const = 0;
  virtual std::string dateAtIndex(int index) const = 0;
  virtual std::string descAtIndex(int index) const = 0;
  virtual std::string imageURLAtIndex(int index) const = 0;
  virtual std::string htmlURLAtIndex(int index) const = 0;
  // The picture, the empty placeholder for an address that failed, or nothing while it
  // loads (the delegate hears dateSourceUpdated when it is there).
  virtual std::optional<kit::Image> requestImageByUrl(const std::string& address) = 0;
  virtual void setDelegate(QVSkillsDataSourceDelegate* delegate) = 0;  // not owned
  virtual void removeFromImageLoader() = 0;
  virtual void pullSkillsData(bool newer) {}
  // The kit::HttpError code that ended the last pull's request, or 0 when a reply came
  // (which may still have been no use: an error status, a body that is not tips).
  virtual int lastPullErrorCode() const { return 0; }
  virtual void flushDataToCache() {}
};

// The checked form of a reply: an array of dictionaries with an integer "id", in the
// order given; nothing for anything else.
std::optional<kit::Value::Array> skillItemsFromReply(const std::optional<kit::Data>& reply);

// The tips kept between visits. Shared while someone holds it; the next holder after the
// last one let it go reads the file again.
class QVSkillsDataCache {
 public:
  static constexpr size_t kKeptTips = 20;

  static std::shared_ptr<QVSkillsDataCache> dataCache();
  static std::string cachePath();
  static bool cacheExist();

  int latestID() const;
  void setLatestID(int id);
  int oldestID() const;
  void setOldestID(int id);
  int count() const { return int(skills_.size()); }
  const kit::Value::Array& skillsArray() const { return skills_; }
  void setSkillsArray(kit::Value::Array skills) { skills_ = std::move(skills); }
  const kit::Value& skillAtIndex(int index) const;

  void resetDataCache();
  // An ascending reply: newer tips in front / older tips at the end; both ids follow.
  void addLatestSkills(const kit::Value::Array& reply);
  void addOldestSkills(const kit::Value::Array& reply);
  // Keeps the 20 newest and writes the file atomically; false when it cannot be written.
  bool flushDataCache();
  void constructCacheDict();

 private:
  void updateIDs();
  kit::Value root_;
  kit::Value::Array skills_;
};

class QVSkillsDataRequesterDelegate {
 public:
  virtual ~QVSkillsDataRequesterDelegate() = default;
  virtual void requestStarted() = 0;
  // The whole reply, or nothing when the request failed.
  virtual void requestEnded(const std::optional<kit::Data>& reply) = 0;
};

// Asks the backend for tips. A new request does not cancel a running one: each reply is
// handed over whole when it is complete. Cancel (and release) stops the current request
// and forgets the delegate.
class QVSkillsDataRequester : public std::enable_shared_from_this<QVSkillsDataRequester> {
 public:
  static constexpr double kRequestTimeout = 15;
  static double requestTimeout();
  static void setRequestTimeoutForTesting(double seconds);  // 0 restores the default

  static std::shared_ptr<QVSkillsDataRequester> make(QVSkillsDataRequesterDelegate* delegate);
  ~QVSkillsDataRequester();

  // The tips address of a path and query, on the host "NetServerStype" selects.
  static std::string addressFor(const std::string& pathAndQuery);
  void requestLatestSkillData();
  // A limit of 1 asks for the one tip whose id is `offset`.
  void requestSkillDataWithOffsetAndLimit(int offset, int limit);
  void requestSkillsData(const std::string& address);
  void cancelRequest();
  // The kit::HttpError code that ended the last request, or 0 when a reply came.
  int lastErrorCode() const { return lastErrorCode_; }

 private:
  QVSkillsDataRequester() = default;
  QVSkillsDataRequesterDelegate* delegate_ = nullptr;
  std::shared_ptr<kit::HttpTask> current_;
  int lastErrorCode_ = 0;
};
