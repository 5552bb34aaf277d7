/*
 * Keeps one shared accelerometer that a main-loop timer drives. While a delegate is set and the
 * interval is positive, each tick hands the delegate the next queued sample, or the held gravity
 * when the queue is empty, stamped with the current clock. Samples come from queueSample or from
 * replay files of "x y z" lines. QV_ACCELEROMETER names such a file, read once when the shared
 * object is first made. Setting the interval or the delegate rebuilds the timer.
 */
#include "platform/media/Accelerometer.h"

#include <cstdlib>
#include <sstream>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace kit {

namespace {
std::unique_ptr<Accelerometer>& slot() {
  static std::unique_ptr<Accelerometer> instance;
  return instance;
}
}  // namespace

Accelerometer& Accelerometer::shared() {
  auto& s = slot();
  if (!s) {
    s.reset(new Accelerometer());
    // A replay file that fails to load is only logged; the object is still returned.
    if (const char* replay = std::getenv("QV_ACCELEROMETER"); replay && *replay) s->loadReplayFile(replay);
  }
  return *s;
}

void Accelerometer::resetShared() {
  auto& s = slot();
  // The old timer's callback captures the old object's this, so it is invalidated before reset
  // destroys that object.
  if (s && s->timer_) s->timer_->invalidate();
  s.reset(new Accelerometer());
}

Accelerometer::Accelerometer() = default;

void Accelerometer::setUpdateInterval(double seconds) {
  // Negative and zero both become 0, and restartTimer then schedules nothing.
  interval_ = seconds > 0 ? seconds : 0;
  restartTimer();
}

void Accelerometer::setDelegate(AccelerometerDelegate* delegate) {
  delegate_ = delegate;
  restartTimer();
}

void Accelerometer::restartTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (delegate_ && interval_ > 0) timer_ = RunLoop::main().schedule(interval_, true, [this] { tick(); });
}

void Accelerometer::setGravity(double x, double y, double z) { gravity_ = {x, y, z, 0}; }

void Accelerometer::queueSample(double x, double y, double z) { queue_.push_back({x, y, z, 0}); }

bool Accelerometer::loadReplayFile(const std::string& path) {
  std::optional<std::string> text = readTextFile(path);
  if (!text) {
    KIT_LOGE("accelerometer replay %s could not be read", path.c_str());
    return false;
  }
  // Samples are gathered here first, so one bad line queues nothing from the file.
  std::deque<Acceleration> samples;
  std::istringstream lines(*text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream fields(line);
    Acceleration a;
    std::string rest;
    // Rejects fewer than three numbers and any extra token, so "1 2 3 4" fails; the reported
    // number counts skipped lines too.
    if (!(fields >> a.x >> a.y >> a.z) || (fields >> rest)) {
      KIT_LOGE("accelerometer replay %s: line %d is not \"x y z\"", path.c_str(), number);
      return false;
    }
    samples.push_back(a);
  }
  queue_.insert(queue_.end(), samples.begin(), samples.end());
  return true;
}

void Accelerometer::tick() {
  if (!delegate_) return;
  Acceleration a = gravity_;
  if (!queue_.empty()) {
    a = queue_.front();
    queue_.pop_front();
  }
  // Overwrites the held or queued timestamp, so each delivery carries the time of its tick.
  a.timestamp = Clock::now();
  delegate_->accelerometerDidAccelerate(*this, a);
}

}  // namespace kit
