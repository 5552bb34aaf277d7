/*
 * Hands out random 32-bit values from one shared Mersenne Twister, seeded once from
 * std::random_device, with a queue of test values in front of it. Every call takes the same mutex,
 * so each scripted value is used exactly once, in the order it was appended.
 */
#include "platform/foundation/Random.h"

#include <deque>
#include <mutex>
#include <random>

namespace kit {

namespace {

struct Source {
  std::mutex mutex;
  std::mt19937 engine{std::random_device{}()};
  std::deque<uint32_t> scripted;
};

Source& source() {
  static Source s;
  return s;
}

}  // namespace

uint32_t Random::uint32() {
  auto& s = source();
  std::lock_guard lock(s.mutex);
  // Scripted values drain first, oldest first. The engine only advances once the queue is empty.
  if (!s.scripted.empty()) {
    uint32_t v = s.scripted.front();
    s.scripted.pop_front();
    return v;
  }
  return static_cast<uint32_t>(s.engine());
}

void Random::scriptForTesting(const std::vector<uint32_t>& values) {
  auto& s = source();
  std::lock_guard lock(s.mutex);
  s.scripted.insert(s.scripted.end(), values.begin(), values.end());
}

void Random::resetForTesting() {
  auto& s = source();
  std::lock_guard lock(s.mutex);
  s.scripted.clear();
}

}  // namespace kit
