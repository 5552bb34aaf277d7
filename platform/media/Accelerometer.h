// The device's accelerometer: one shared object that, while it has a delegate and an
// update interval, hands the delegate a sample of gravity (x, y, z in units of g, the
// device's axes: +x right edge, +y top edge, +z out of the screen) on every tick of the
// main loop's timer.
//
// A desktop has no sensor, so the reading is the held gravity: portrait (0, -1, 0)
// until tests or the shell's keys set another one. A replay file queues samples that
// are handed out one per tick before the held gravity takes over again; $QV_ACCELEROMETER
// names such a file to replay at start. Replay file: one sample "x y z" per line;
// empty lines and lines starting with '#' are skipped.
#pragma once

#include <deque>
#include <memory>
#include <string>

namespace kit {

class Timer;

struct Acceleration {
  double x = 0, y = 0, z = 0;
  double timestamp = 0;  // seconds on the main loop's clock
};

class Accelerometer;

class AccelerometerDelegate {
 public:
  virtual ~AccelerometerDelegate() = default;
  virtual void accelerometerDidAccelerate(Accelerometer& accelerometer, const Acceleration& sample) = 0;
};

class Accelerometer {
 public:
  static Accelerometer& shared();
  // Tests: no delegate, portrait gravity, nothing queued, interval 0.
  static void resetShared();

  // Seconds between samples; 0 (the start) delivers nothing.
  void setUpdateInterval(double seconds);
  double updateInterval() const { return interval_; }
  // Not owned; nullptr stops the samples.
  void setDelegate(AccelerometerDelegate* delegate);
  AccelerometerDelegate* delegate() const { return delegate_; }

  // The held reading.
  void setGravity(double x, double y, double z);
  Acceleration gravity() const { return gravity_; }
  // Samples handed out one per tick ahead of the held reading.
  void queueSample(double x, double y, double z);
  // Queues the samples of a replay file; false (with an error line) when it cannot be
  // read or a line is not three numbers (nothing is queued then).
  bool loadReplayFile(const std::string& path);
  size_t queuedSamples() const { return queue_.size(); }

  // Hands one sample to the delegate now (what a tick does).
  void tick();

 private:
  Accelerometer();
  void restartTimer();

  double interval_ = 0;
  AccelerometerDelegate* delegate_ = nullptr;
  Acceleration gravity_{0, -1, 0, 0};
  std::deque<Acceleration> queue_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
