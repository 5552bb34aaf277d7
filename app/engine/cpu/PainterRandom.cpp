/*
 * Serves one process-wide Mersenne Twister behind a mutex. seed fills the state and forces a twist
 * on the next draw. next and draw take tempered state words in order, regenerate the 624-word
 * block whenever it is used up, and shift each word right by one bit, so fill of n values matches
 * n calls of next.
 */
#include "app/engine/cpu/PainterRandom.h"

#include <algorithm>
#include <random>

PainterRandom& PainterRandom::shared() {
  static PainterRandom instance;
  return instance;
}

PainterRandom::PainterRandom() { seed(std::random_device{}()); }

void PainterRandom::seed(uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_[0] = value;
  for (int i = 1; i < kState; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
  index_ = kState;
}

void PainterRandom::twist() {
  constexpr int kShift = 397;
  auto mix = [](uint32_t upper, uint32_t lower, uint32_t far) {
    const uint32_t y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
    return far ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
  };
  int i = 0;
  for (; i < kState - kShift; ++i) state_[i] = mix(state_[i], state_[i + 1], state_[i + kShift]);
  // Here the far index wraps back to the block start, because i + 397 has passed the end.
  for (; i < kState - 1; ++i) state_[i] = mix(state_[i], state_[i + 1], state_[i + kShift - kState]);
  state_[kState - 1] = mix(state_[kState - 1], state_[0], state_[kShift - 1]);
  index_ = 0;
}

uint32_t PainterRandom::temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  return y ^ (y >> 18);
}

int PainterRandom::next() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index_ >= kState) twist();
  return static_cast<int>(temper(state_[index_++]) >> 1);
}

template <typename T>
void PainterRandom::draw(T* out, size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (n > 0) {
    if (index_ >= kState) twist();
    const size_t run = std::min(n, static_cast<size_t>(kState - index_));
    const uint32_t* raw = state_ + index_;
    for (size_t i = 0; i < run; ++i) out[i] = static_cast<T>(temper(raw[i]) >> 1);
    index_ += static_cast<int>(run);
    out += run;
    n -= run;
  }
}

void PainterRandom::fill(int* out, size_t n) { draw(out, n); }

// Casting to uint8_t keeps the low byte, the same as next() % 256.
void PainterRandom::fillLowBytes(uint8_t* out, size_t n) { draw(out, n); }
