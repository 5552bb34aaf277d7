// The random source of the collage's layouts and filter choices. Every draw is a 32-bit
// unsigned number, like the system's unseeded generator. Production code uses the
// shared unseeded source; tests hand an object a seeded or a scripted source so that a
// shuffle can be replayed draw by draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>


class PuzzleRandom {
 public:
  virtual ~PuzzleRandom() = default;
  virtual uint32_t next() = 0;

  // The process-wide unseeded source (thread-safe).
  static std::shared_ptr<PuzzleRandom> system();
  // A reproducible source: the same seed gives the same draws.
  static std::shared_ptr<PuzzleRandom> seeded(uint64_t seed);
};

// Hands out the given draws in order; after the last one it hands out 0 and counts the
// overrun, so a test can tell that a step drew more than it scripted.
class ScriptedRandom : public PuzzleRandom {
 public:
  explicit ScriptedRandom(std::vector<uint32_t> draws) : draws_(std::move(draws)) {}
  uint32_t next() override;
  size_t used() const { return next_; }
  size_t remaining() const { return next_ < draws_.size() ? draws_.size() - next_ : 0; }
  size_t overrun() const { return overrun_; }

 private:
  std::vector<uint32_t> draws_;
  size_t next_ = 0;
  size_t overrun_ = 0;
};

