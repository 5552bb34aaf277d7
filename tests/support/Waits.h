// How a test waits for work on other threads (camera frames, GPU and offline looks,
// queues, servers on loopback): until its condition holds or a deadline in wall time
// passes, never for a count of rounds or frames. A machine busy with other work then only
// makes the wait longer; the deadline stands far above what a quiet run waits.
#pragma once

#include <functional>

namespace kit_test {

// Seconds of wall time a test waits for work on other threads before it gives up: a
// minute, stretched as the tree's time limits are (instrumented trees run slower).
double waitSeconds();

// Runs the main loop until `done` holds or `seconds` of wall time pass; answers done().
[[nodiscard]] bool waitUntil(const std::function<bool()>& done, double seconds = waitSeconds());

// Plays `round` (a camera frame, a tick of the manual clock) again and again until
// `done` holds or `seconds` of wall time pass; answers done(). `done` is checked before
// each round, so a condition that already holds plays none.
[[nodiscard]] bool roundsUntil(const std::function<bool()>& done, const std::function<void()>& round,
                 double seconds = waitSeconds());

// Round after round, runs the main loop for a moment of wall time (work on other threads
// lands) and then moves the manual clock by as much with `tick` (animations and delayed
// calls run), until `done` holds or `seconds` of wall time pass; answers done(). Without
// a `tick`, the main loop's own advance() moves the clock.
[[nodiscard]] bool waitTickingUntil(const std::function<bool()>& done, const std::function<void(double)>& tick = nullptr,
                      double seconds = waitSeconds());

// Checks `done` every few milliseconds, without running the main loop, until it holds
// or `seconds` of wall time pass; answers done().
[[nodiscard]] bool pollUntil(const std::function<bool()>& done, double seconds = waitSeconds());

}  // namespace kit_test
