#include "app/base/QVFeedBackChecks.h"

#include "app/base/QVSettingManager.h"
#include "platform/foundation/RunLoop.h"

namespace {
constexpr const char* kCheckKey = "app_feedBackCheck";
constexpr const char* kAnsweredKey = "app_hasfeedBack";
constexpr const char* kLastTriggerKey = "app_lastActivityDate";

bool usableBit(int bit) { return bit >= 0 && bit < 32; }

void storeBits(uint32_t bits) { QVSettingManager::setUserDefaultsWithIntValue(kCheckKey, static_cast<int>(bits)); }
}  // namespace

namespace QVFeedBackChecks {

uint32_t bits() { return static_cast<uint32_t>(QVSettingManager::getIntUserDefaults(kCheckKey)); }

bool answered() { return QVSettingManager::getBOOLUserDefaults(kAnsweredKey); }

void add(int bit) {
  if (answered()) return;
  QVSettingManager::setUserDefaultsWithValue(kLastTriggerKey, kit::Value(kit::Date{kit::Clock::date()}));
  if (usableBit(bit)) storeBits(bits() | (1u << bit));
}

void clear() { storeBits(0); }

void remove(int bit) {
  if (!usableBit(bit) || answered()) return;
  storeBits(bits() & ~(1u << bit));
}

}  // namespace QVFeedBackChecks
