/*
 * Keeps the rate-prompt trigger bits in one int setting that is read and rewritten whole on each
 * change. Once the prompt has been answered, add and remove do nothing, and add stores the
 * activity date before it touches any bit.
 */
#include "app/base/QVFeedBackChecks.h"

#include "app/base/QVSettingManager.h"
#include "app/base/SettingKeys.h"
#include "platform/foundation/RunLoop.h"

namespace {
// Shifting 1u by 32 or more is undefined behaviour, so only bits 0..31 may change the mask.
bool usableBit(int bit) { return bit >= 0 && bit < 32; }

void storeBits(uint32_t bits) { QVSettingManager::set(setting::kFeedBackCheck, static_cast<int>(bits)); }
}  // namespace

namespace QVFeedBackChecks {

uint32_t bits() { return static_cast<uint32_t>(QVSettingManager::get(setting::kFeedBackCheck)); }

bool answered() { return QVSettingManager::get(setting::kHasFeedBack); }

void add(int bit) {
  if (answered()) return;
  QVSettingManager::set(setting::kLastActivityDate, kit::Value(kit::Date{kit::Clock::date()}));
  if (usableBit(bit)) storeBits(bits() | (1u << bit));
}

void clear() { storeBits(0); }

void remove(int bit) {
  if (!usableBit(bit) || answered()) return;
  storeBits(bits() & ~(1u << bit));
}

}  // namespace QVFeedBackChecks
