#include "app/engine/cpu/PainterRandom.h"

PainterRandom& PainterRandom::shared() {
  static PainterRandom instance;
  return instance;
}

PainterRandom::PainterRandom() : engine_(std::random_device{}()) {}

void PainterRandom::seed(uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  engine_.seed(value);
}

int PainterRandom::next() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(engine_() >> 1);
}

void PainterRandom::fill(int* out, size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<int>(engine_() >> 1);
}
