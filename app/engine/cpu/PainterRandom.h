// The process-wide random sequence that the randomised painters and the grain draw
// from. The program never seeds it; tests seed it to make a painting repeatable.
#pragma once

#include <cstdint>
#include <mutex>
#include <random>

class PainterRandom {
 public:
  static PainterRandom& shared();
  void seed(uint32_t value);
  // A non-negative number below 2^31, like rand().
  int next();

 private:
  PainterRandom();
  std::mutex mutex_;
  std::mt19937 engine_;
};

// Shorthand for the painters.
inline int painter_rand() { return PainterRandom::shared().next(); }
