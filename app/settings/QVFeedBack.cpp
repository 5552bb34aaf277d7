#include "app/settings/QVFeedBack.h"

#include <cstdint>

#include "app/base/QVSettingManager.h"
#include "platform/foundation/RunLoop.h"

namespace {
constexpr const char* kCheckKey = "app_feedBackCheck";

bool usableBit(int bit) { return bit >= 0 && bit < 32; }

uint32_t checkBits() { return static_cast<uint32_t>(QVSettingManager::getIntUserDefaults(kCheckKey)); }

void storeCheckBits(uint32_t bits) {
  QVSettingManager::setUserDefaultsWithIntValue(kCheckKey, static_cast<int>(bits));
}
}  // namespace

void QVFeedBack::addfeedBackCheck(int bit) {
  if (!usableBit(bit) || QVSettingManager::getBOOLUserDefaults("app_hasfeedBack")) return;
  QVSettingManager::setUserDefaultsWithValue("app_lastActivityDate",
                                             kit::Value(kit::Date{kit::Clock::date()}));
  storeCheckBits(checkBits() | (1u << bit));
}

void QVFeedBack::removefeedBackCheck(int bit) {
  if (!usableBit(bit) || QVSettingManager::getBOOLUserDefaults("app_hasfeedBack")) return;
  storeCheckBits(checkBits() & ~(1u << bit));
}
