/*
 * Stores the rate-the-app triggers as a 32-bit mask in an int setting, and stores dates for the
 * last activity and the last prompt. The automatic prompt shows only when feedback is not given,
 * some bit is armed, activity has been quiet long enough and enough days have passed since the
 * last prompt; the notification path skips all but the first check. Each prompt is a fresh
 * instance that holds itself until its alert is dismissed. Its buttons either clear every trigger
 * or mark feedback as given.
 */
#include "app/settings/QVFeedBack.h"

#include <cstdint>
#include <optional>

#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/SystemOpener.h"

namespace {
constexpr double kDay = 86400;

// Shifting a 32-bit mask by 32 or more is undefined, so such bits are refused.
bool usableBit(int bit) { return bit >= 0 && bit < 32; }
bool answered() { return QVSettingManager::get(setting::kHasFeedBack); }

// The cast lets bit 31 survive the round trip through the signed setting.
uint32_t checkBits() { return static_cast<uint32_t>(QVSettingManager::get(setting::kFeedBackCheck)); }

void storeCheckBits(uint32_t bits) {
  QVSettingManager::set(setting::kFeedBackCheck, static_cast<int>(bits));
}

void storeNow(const SettingKey<kit::Value>& key) {
  QVSettingManager::set(key, kit::Value(kit::Date{kit::Clock::date()}));
}

// Seconds since the date stored under `key`; nothing when there is none.
std::optional<double> secondsSince(const SettingKey<kit::Value>& key) {
  auto v = QVSettingManager::get(key);
  if (!v.date()) return std::nullopt;
  // A stored date in the future gives a negative count.
  return kit::Clock::date() - v.date()->secondsSince1970;
}
}  // namespace

void QVFeedBack::addfeedBackCheck(int bit) {
  if (answered()) return;
  // The date is stored even when the bit is out of range.
  storeNow(setting::kLastActivityDate);
  if (usableBit(bit)) storeCheckBits(checkBits() | (1u << bit));
}

void QVFeedBack::removefeedBackCheck(int bit) {
  if (!usableBit(bit) || answered()) return;
  storeCheckBits(checkBits() & ~(1u << bit));
}

void QVFeedBack::attentionFeedBack() {
  if (answered() || checkBits() == 0) return;
  // With no activity date stored, the quiet check passes.
  if (auto quiet = secondsSince(setting::kLastActivityDate); quiet && *quiet < kQuietSeconds) return;
  // A prompt exactly kPromptIntervalDays ago still waits; only strictly more passes, and with no
  // prompt date stored the check passes.
  if (auto since = secondsSince(setting::kFeedBackLastDate); since && *since / kDay <= kPromptIntervalDays)
    return;
  // Stored before showing, so a prompt dismissed any way still starts the interval.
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
  // The alert does not own its delegate, so the prompt keeps itself until
  // didDismissWithButtonIndex.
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
      // This clears all triggers, not just one, so the next automatic prompt waits until some
      // screen arms a bit again.
      storeCheckBits(0);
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
  // The last reference is let go on a later main loop turn, so the prompt is not destroyed inside
  // its own callback.
  kit::MainQueue::async([keep = std::move(self_)] {});
}
