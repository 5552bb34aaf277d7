#include "app/collage/PuzzleDeviceFacts.h"

#include <mutex>

#include "platform/foundation/Device.h"

namespace {

std::mutex overrideMutex;
std::optional<int> typeOverride;

// The newest model family, which the default device configuration stands for.
constexpr int kNewestDeviceType = 13;

}  // namespace

int PuzzleDeviceFacts::deviceType() {
  std::lock_guard lock(overrideMutex);
  return typeOverride.value_or(kNewestDeviceType);
}

double PuzzleDeviceFacts::fullScreenHeight() { return kit::Device::screenHeight(); }

void PuzzleDeviceFacts::setDeviceTypeOverride(std::optional<int> deviceType) {
  std::lock_guard lock(overrideMutex);
  typeOverride = deviceType;
}
