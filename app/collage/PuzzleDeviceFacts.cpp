#include "app/collage/PuzzleDeviceFacts.h"

#include <mutex>

namespace {

std::mutex overridesMutex;
std::optional<int> typeOverride;
std::optional<double> heightOverride;

// Until the device configuration is wired in, the facts of the default device: the
// newest family on a 568-point screen.
constexpr int kDefaultDeviceType = 13;
constexpr double kDefaultScreenHeight = 568;

}  // namespace

int PuzzleDeviceFacts::deviceType() {
  std::lock_guard lock(overridesMutex);
  return typeOverride.value_or(kDefaultDeviceType);
}

double PuzzleDeviceFacts::fullScreenHeight() {
  std::lock_guard lock(overridesMutex);
  return heightOverride.value_or(kDefaultScreenHeight);
}

void PuzzleDeviceFacts::setOverrides(std::optional<int> deviceType,
                                     std::optional<double> fullScreenHeight) {
  std::lock_guard lock(overridesMutex);
  typeOverride = deviceType;
  heightOverride = fullScreenHeight;
}

void PuzzleDeviceFacts::resetOverrides() { setOverrides(std::nullopt, std::nullopt); }
