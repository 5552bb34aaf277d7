/*
 * Implements the random sources: a 64-bit Mersenne Twister behind a mutex for the shared and the
 * seeded sources, and the scripted source's draw list.
 */
#include "app/collage/PuzzleRandom.h"


namespace {

class EngineRandom : public PuzzleRandom {
 public:
  explicit EngineRandom(uint64_t seed) : engine_(seed) {}
  uint32_t next() override {
    std::lock_guard lock(mutex_);
    // Keeps the low 32 bits of each 64-bit output.
    return static_cast<uint32_t>(engine_());
  }

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace

std::shared_ptr<PuzzleRandom> PuzzleRandom::system() {
  static const std::shared_ptr<PuzzleRandom> source = [] {
    std::random_device device;
    // Two 32-bit draws of the random device make the 64-bit seed.
    uint64_t seed = (uint64_t(device()) << 32) ^ device();
    return std::make_shared<EngineRandom>(seed);
  }();
  return source;
}

std::shared_ptr<PuzzleRandom> PuzzleRandom::seeded(uint64_t seed) {
  return std::make_shared<EngineRandom>(seed);
}

uint32_t ScriptedRandom::next() {
  if (next_ < draws_.size()) return draws_[next_++];
  ++overrun_;
  return 0;
}

