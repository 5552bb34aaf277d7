// The process-wide source of random unsigned 32-bit numbers behind sequence ids, nonces
// and multipart boundaries. Tests script the next values so that the bytes on the wire
// can be known in advance.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

struct Random {
  // The next scripted value when there is one, else a fresh random number. Thread-safe.
  static uint32_t uint32();

  // Test hooks: the values the next calls give, in order (appended to any left over),
  // and dropping whatever script is left.
  static void scriptForTesting(const std::vector<uint32_t>& values);
  static void resetForTesting();
};

}  // namespace kit
