/*
 * Sets up a camera tip's image and its text by type, and takes part in clearing other camera tips
 * through one shared notification.
 */
#include "app/camera/QVCameraTips.h"

#include "platform/foundation/Bundle.h"

namespace {
constexpr const char* kTexts[] = {"关闭", "3 秒", "5 秒", "10 秒", "点此打开倒计时拍摄模式"};
constexpr int kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);
}  // namespace

void QVCameraTips::doinit(int type) {
  auto& center = kit::NotificationCenter::defaultCenter();
  // Posted before this tip starts observing; each later camera tip's post then runs clearTips on
  // this one.
  center.post(kNotifyTips);
  othersShown_ = center.observe(kNotifyTips, [this](const kit::Notification&) { clearTips(); });
  setImage("common_tips.png");
  setDescription(type >= 0 && type < kTextCount ? kit::Bundle::localizedString(kTexts[type])
                                                : std::string());
}
