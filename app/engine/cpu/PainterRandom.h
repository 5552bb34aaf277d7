// The process-wide random sequence that the randomised painters and the grain draw
// from. The program never seeds it; tests seed it to make a painting repeatable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <random>

class PainterRandom {
 public:
  static PainterRandom& shared();
  void seed(uint32_t value);
  // A non-negative number below 2^31, like rand().
  int next();
  // n numbers of the sequence in one go (the same as n calls of next()), so that work
  // split between threads can use them in a fixed order.
  void fill(int* out, size_t n);

 private:
  PainterRandom();
  std::mutex mutex_;
  std::mt19937 engine_;
};

// Shorthand for the painters.
inline int painter_rand() { return PainterRandom::shared().next(); }
