/*
 * Waits against a wall-time deadline on the steady clock: waitUntil hands the whole wait to the
 * main run loop, while waitTickingUntil and pollUntil build on roundsUntil, which repeats a round
 * until the condition holds or the deadline passes.
 */
#include "tests/support/Waits.h"

#include <chrono>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace kit_test {

namespace {
using WallClock = std::chrono::steady_clock;

WallClock::time_point deadlineIn(double seconds) {
  return WallClock::now() + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(seconds));
}
}  // namespace

double waitSeconds() { return 60.0 * QV_TEST_WAIT_FACTOR; }

bool waitUntil(const std::function<bool()>& done, double seconds) {
  return kit::RunLoop::main().runUntil(done, seconds);
}

bool roundsUntil(const std::function<bool()>& done, const std::function<void()>& round, double seconds) {
  const auto deadline = deadlineIn(seconds);
  while (!done()) {
    // At the deadline the condition gets one last check, so work that landed during the final
    // round still counts.
    if (WallClock::now() >= deadline) return done();
    round();
  }
  return true;
}

bool waitTickingUntil(const std::function<bool()>& done, const std::function<void(double)>& tick, double seconds) {
  constexpr double kMoment = 0.05;
  return roundsUntil(
      done,
      [&] {
        // Returns early once `done` holds, so a round lasts at most this moment before the clock
        // moves.
        kit::RunLoop::main().runUntil(done, kMoment);
        if (tick) {
          tick(kMoment);
        } else {
          kit::RunLoop::main().advance(kMoment);
        }
      },
      seconds);
}

bool pollUntil(const std::function<bool()>& done, double seconds) {
  return roundsUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, seconds);
}

}  // namespace kit_test
