// The process-wide random sequence that the randomised painters and the grain draw
// from. The program never seeds it; tests seed it to make a painting repeatable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class PainterRandom {
 public:
  static PainterRandom& shared();
  void seed(uint32_t value);
  // A non-negative number below 2^31, like rand().
  int next();
  // n numbers of the sequence in one go (the same as n calls of next()), so that work
  // split between threads can use them in a fixed order.
  void fill(int* out, size_t n);
  // The low byte of each of the next n numbers (next() % 256), a picture's worth of
  // grain drawn in one go.
  void fillLowBytes(uint8_t* out, size_t n);

 private:
  PainterRandom();
  // The 32-bit Mersenne Twister (the sequence of std::mt19937), kept here so that a
  // whole block of its state is made at once and its outputs drawn in tight loops.
  static constexpr int kState = 624;
  void twist();
  static uint32_t temper(uint32_t y);
  // n numbers, each cast to T, block by block.
  template <typename T>
  void draw(T* out, size_t n);

  std::mutex mutex_;
  uint32_t state_[kState];
  int index_ = kState;
};

// Shorthand for the painters.
inline int painter_rand() { return PainterRandom::shared().next(); }
