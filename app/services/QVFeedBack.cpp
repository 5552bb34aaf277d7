/*
 * Decides when the rate-the-app alert comes up and handles the answer. Trigger bits live in
 * QVFeedBackChecks and the dates in QVSettingManager. attentionFeedBack checks the bits and dates,
 * while the push path skips those checks; both stamp the prompt date and call showPrompt. That
 * call makes an instance that owns itself through self_, so it outlives the call while the alert
 * points at it.
 */
#include "app/services/QVFeedBack.h"

#include <optional>

#include "app/base/QVFeedBackChecks.h"
#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/SystemOpener.h"

namespace {
constexpr double kDay = 86400;

bool answered() { return QVFeedBackChecks::answered(); }

void storeNow(const SettingKey<kit::Value>& key) {
  QVSettingManager::set(key, kit::Value(kit::Date{kit::Clock::date()}));
}

// Seconds since the date stored under `key`; nothing when there is none.
std::optional<double> secondsSince(const SettingKey<kit::Value>& key) {
  auto v = QVSettingManager::get(key);
  if (!v.date()) return std::nullopt;
  return kit::Clock::date() - v.date()->secondsSince1970;
}
}  // namespace

void QVFeedBack::addfeedBackCheck(int bit) { QVFeedBackChecks::add(bit); }

void QVFeedBack::removefeedBackCheck(int bit) { QVFeedBackChecks::remove(bit); }

void QVFeedBack::attentionFeedBack() {
  if (answered() || QVFeedBackChecks::bits() == 0) return;
  // Example: a last trigger 10 hours ago (36000 s) is under kQuietSeconds and stops here. A last
  // prompt 10 days ago gives 10 <= 10 and stops on the next line, while 10.5 days passes.
  if (auto quiet = secondsSince(setting::kLastActivityDate); quiet && *quiet < kQuietSeconds) return;
  if (auto since = secondsSince(setting::kFeedBackLastDate); since && *since / kDay <= kPromptIntervalDays)
    return;
  // Stamped before the alert shows, so the ten-day count restarts now whatever the user answers.
  storeNow(setting::kFeedBackLastDate);
  showPrompt();
}

void QVFeedBack::attentionFeedBackByNotify() {
  if (answered()) return;
  storeNow(setting::kFeedBackLastDate);
  showPrompt();
}

void QVFeedBack::showPrompt() {
  auto prompt = std::make_shared<QVFeedBack>();
  prompt->self_ = prompt;
  prompt->checkShowDialog();
}

void QVFeedBack::commentOnAppStore() {
  kit::SystemOpener::openURL(kit::Bundle::infoString("AppStoreReviewURL"));
}

void QVFeedBack::checkShowDialog() {
  alert_ = kit::AlertView::make(kit::Bundle::localizedString("鼓励一下Vistrel"),
                                kit::Bundle::localizedString("feed_message"), this, "",
                                {"下次提醒", "不再提醒", "好的"});
  alert_->show();
}

void QVFeedBack::clickedButtonAtIndex(kit::ModalPanel&, int index) {
  switch (index) {
    case kRemindLater:
      // With every bit cleared, attentionFeedBack stays quiet until some screen records a new
      // trigger.
      QVFeedBackChecks::clear();
      break;
    case kNeverRemind:
      QVSettingManager::set(setting::kHasFeedBack, true);
      break;
    case kRateNow:
      // The answer is kept before the store page takes over.
      QVSettingManager::set(setting::kHasFeedBack, true);
      commentOnAppStore();
      break;
    default:
      break;
  }
}

void QVFeedBack::didDismissWithButtonIndex(kit::ModalPanel& panel, int) {
  panel.setDelegate(nullptr);
  alert_.reset();
  // The last owner moves into a task on the main queue, so the instance is destroyed after this
  // callback returns rather than inside it.
  kit::MainQueue::async([keep = std::move(self_)] {});
}
