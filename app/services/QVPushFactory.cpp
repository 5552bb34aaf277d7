/*
 * Handles push notices for the whole process: reporttoken posts the device token to the backend at
 * most once a day per token and language, and didReceiveRemoteNotification dispatches each payload
 * by its "type" and "seed". Most pushes act at once (an update check, the rating prompt, notice
 * flags). An "activity" push can instead leave a tip id or a web page in a process-wide Pending
 * record, which the application delegate reads and clears through the getters when the program
 * becomes active.
 */
#include "app/services/QVPushFactory.h"

#include <atomic>
#include <cctype>

#include "app/base/QVDevice.h"
#include "app/base/QVPushStatic.h"
#include "app/base/QVSettingManager.h"
#include "app/base/QVStatisticsReporter.h"
#include "app/services/QVFeedBack.h"
#include "app/services/QVUpdater.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/services/PushNotifications.h"
#include "platform/ui/Application.h"

namespace {


// Raised before each token report is sent and lowered on the main queue when it settles, whether
// or not it succeeded.
std::atomic<int> gReportsInFlight{0};

// Process-wide, main thread only; nothing of it is stored.
struct Pending {
  std::optional<std::string> usageId;
  bool hasUrl = false;
  std::string title;
  std::string url;
};

// Built on first use and kept for the life of the process, so a page or tip waits here until it is
// read and reset.
Pending& pending() {
  static Pending p;
  return p;
}

// A number, or text read as an integer from its leading digits ("3", " 3x" -> 3).
int integerOf(const kit::Value& v) {
  if (v.isNumber()) return int(v.toInt());
  const std::string* s = v.string();
  if (!s) return 0;
  size_t i = 0;
  while (i < s->size() && std::isspace(static_cast<unsigned char>((*s)[i]))) i++;
  bool negative = i < s->size() && (*s)[i] == '-';
  if (i < s->size() && ((*s)[i] == '-' || (*s)[i] == '+')) i++;
  long long n = 0;
  for (; i < s->size() && std::isdigit(static_cast<unsigned char>((*s)[i])) && n < 1000000000; i++)
    n = n * 10 + ((*s)[i] - '0');
  return int(negative ? -n : n);
}

// Text, or an integer written as text; nothing for any other kind.
std::optional<std::string> textOf(const kit::Value& v) {
  if (v.string()) return *v.string();
  if (v.isInt()) return std::to_string(v.toInt());
  return std::nullopt;
}

// Lets a missing or wrongly typed "aps" or "alert" read as an empty dictionary; the static keeps
// the returned reference valid after the call.
const kit::Value& dictionaryOrEmpty(const kit::Value& v) {
  static const kit::Value empty = kit::Value::Dictionary{};
  return v.isDictionary() ? v : empty;
}

// Null when no flags object is stored under the setting, in which case addNotice and
// handleAttention change nothing.
std::shared_ptr<QVPushStatic> noticeFlags() {
  return QVSettingManager::get(setting::kPushStatic).objectAs<QVPushStatic>();
}

void addNotice(int id) {
  if (auto flags = noticeFlags()) flags->addNotify(id);
}

void clearOneBadge() {
  auto& app = kit::Application::shared();
  // Example: a badge of 1 becomes 0 and a badge of 0 becomes -1; both are under 1, so the notices
  // are kept and the badge is set to 0.
  app.setApplicationIconBadgeNumber(app.applicationIconBadgeNumber() - 1);
  if (app.applicationIconBadgeNumber() < 1) {
    // Assigning the list again keeps the scheduled notices through the clearing.
    auto scheduled = app.scheduledLocalNotifications();
    app.setScheduledLocalNotifications(scheduled);
    app.setApplicationIconBadgeNumber(0);
  }
}

void handleActivity(int seed, const kit::Value& alert) {
  switch (seed) {
    case 3:
      // The tip id is replaced (or emptied, when the key holds neither text nor integer) and
      // notice 6 is flagged.
      pending().usageId = textOf(alert["action-loc-key"]);
      addNotice(6);
      break;
    case 2: {
      // The page opens inside the program: only web addresses are taken.
      std::string address = alert["action-loc-key"].toString();
      auto url = kit::Url::parse(address);
      // When the address is rejected, any page left by an earlier push stays pending untouched.
      if (!url || !url->isHttp() || url->host.empty()) {
        KIT_LOGE("push: not a web address for the page: %s", address.c_str());
        break;
      }
      pending().hasUrl = true;
      pending().title = alert["body"].toString();
      pending().url = address;
      break;
    }
    case 1:
      // Seed 1 runs the updater's activity check, and any other seed does nothing.
      QVUpdater::checkUpdateWithtypeWhenFinish(true, QVUpdater::kActivity, nullptr);
      break;
    default:
      break;
  }
}

// Seeds 3, 2 and 1 flag notices 5, 4 and 3; the flags' status is updated for every attention push,
// even one whose seed flags nothing.
void handleAttention(int seed) {
  switch (seed) {
    case 3: addNotice(5); break;
    case 2: addNotice(4); break;
    case 1: addNotice(3); break;
    default: break;
  }
  if (auto flags = noticeFlags()) flags->updateStatus();
}

}  // namespace

// Example: a description "<ab12 cd34>" gives "ab12cd34".
std::string QVPushFactory::tokenText(const kit::Data& token) {
  std::string text;
  for (char c : kit::PushNotifications::tokenDescription(token))
    if (c != '<' && c != '>' && c != ' ') text += c;
  return text;
}

void QVPushFactory::reporttoken(const std::string& token) {
  const std::string language = QVDevice::languageString();
  auto last = QVSettingManager::get(setting::kTokenDate);
  // The report is skipped only when all three hold: a report date within kTokenReportInterval, the
  // same token and the same language as the stored ones.
  bool recent = last.date() && kit::Clock::date() - last.date()->secondsSince1970 < kTokenReportInterval;
  if (recent && token == QVSettingManager::get(setting::kDeviceToken) &&
      language == QVSettingManager::get(setting::kDeviceLanguage))
    return;

  gReportsInFlight++;
  // A form-encoded body whose AppID is fixed at 1, sent with the reporter's gzip flag set to
  // false.
  std::string body = "Token=" + token + "&AppID=1&DeviceID=" + QVDevice::getdeviceUID() +
                     "&Language=" + QVDevice::GetLanguageID();
  QVStatisticsReporter::reportTypeWithDataWithGZipWhenFinish(
      QVStatisticsReporter::kToken, kit::Data(body.begin(), body.end()), false,
      [token, language](int errorCode) {
        // The settings store belongs to the main thread.
        kit::MainQueue::async([token, language, errorCode] {
          gReportsInFlight--;
          if (errorCode != 0) return;  // not stored: the next delivery reports again
          QVSettingManager::set(setting::kDeviceToken, token);
          QVSettingManager::set(setting::kDeviceLanguage, language);
          QVSettingManager::set(setting::kTokenDate, kit::Value(kit::Date{kit::Clock::date()}));
        });
      });
}

void QVPushFactory::didReceiveRemoteNotification(const kit::Value& payload) {
  // The tip id is dropped for every payload, so it survives only when this push sets it again; a
  // pending web page is not touched here.
  pending().usageId.reset();
  const kit::Value& aps = dictionaryOrEmpty(payload["aps"]);
  const kit::Value& alert = dictionaryOrEmpty(aps["alert"]);
  // Every payload takes one off the badge, whatever its type, even one that matches no branch
  // below.
  clearOneBadge();

  const std::string type = payload["type"].toString();
  const int seed = integerOf(payload["seed"]);
  if (type == "update") {
    QVUpdater::checkUpdateWhenFinish(true, nullptr);
  } else if (type == "feedback") {
    QVFeedBack::attentionFeedBackByNotify();
  } else if (type == "activity") {
    handleActivity(seed, alert);
  } else if (type == "attention") {
    handleAttention(seed);
  }
}

void QVPushFactory::registerForRemoteNotificationTypes() {
  kit::PushNotifications::shared().registerForRemoteNotificationTypes(kNotificationTypes);
}

// Checking is registering again with the same types.
void QVPushFactory::checkRemoteNotificationTypes() { registerForRemoteNotificationTypes(); }

std::optional<std::string> QVPushFactory::GetUsageID() { return pending().usageId; }
void QVPushFactory::resetUsageID() { pending().usageId.reset(); }
bool QVPushFactory::hasUrlSet() { return pending().hasUrl; }
std::string QVPushFactory::GetTitle() { return pending().title; }
std::string QVPushFactory::GetUrl() { return pending().url; }

// Title and address are cleared along with the flag, so the getters return empty text until
// another push sets them.
void QVPushFactory::ResetUrlFlag() {
  pending().hasUrl = false;
  pending().title.clear();
  pending().url.clear();
}

int QVPushFactory::tokenReportsInFlight() { return gReportsInFlight.load(); }

// The in-flight report count is left as it is.
void QVPushFactory::resetForTesting() {
  resetUsageID();
  ResetUrlFlag();
}
