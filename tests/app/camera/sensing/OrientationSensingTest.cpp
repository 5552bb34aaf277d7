/*
 * Tests the shake and orientation controller by feeding samples through the shared accelerometer
 * and reading what a Recorder heard as the controller's delegate. The controller is a process-wide
 * object from getShakeDelegate. SetUp and TearDown destroy it and reset the accelerometer, so no
 * delegate, switched-on detector or queued sample carries over between tests. Each `sample` queues
 * one reading and advances time by one update interval, so the next tick delivers it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/camera/ShakeDelegateCtrl.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Accelerometer.h"
#include "platform/shell/HeadlessDriver.h"
#include "tests/support/TestEnv.h"

namespace {

using kit::Accelerometer;
using kit::HardwareKey;

// One object serves as both delegate kinds, so a test can compare the full sequence of calls it
// heard.
struct Recorder : QVOrientationDelegate, ShakeDelegate {
  std::vector<int> orientations;
  int shakes = 0, steady = 0;
  std::vector<double> stableDurations;
  void qvOrientationChangedNotify(int o) override { orientations.push_back(o); }
  void doShake() override { ++shakes; }
  void doAtSteady() override { ++steady; }
  void doStableDuration(double s) override { stableDurations.push_back(s); }
};

class OrientationSensingTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ShakeDelegateCtrl::destoryDelegate();
    Accelerometer::resetShared();
    kit::DeviceKeys::reset();
  }
  void TearDown() override {
    ShakeDelegateCtrl::destoryDelegate();
    Accelerometer::resetShared();
    KitTest::TearDown();
  }
  // Each call points both delegates of the current controller at the fixture's recorder and
  // returns that controller.
  ShakeDelegateCtrl& sensing() {
    ShakeDelegateCtrl& s = ShakeDelegateCtrl::getShakeDelegate();
    s.setOrientationDelegate(&recorder);
    s.setDelegate(&recorder);
    return s;
  }
  // One sample through the accelerometer's next tick.
  void sample(double x, double y, double z) {
    Accelerometer::shared().queueSample(x, y, z);
    // Advancing exactly one update interval lets the accelerometer hand the queued reading to the
    // controller on its next tick.
    advance(ShakeDelegateCtrl::kUpdateInterval);
  }
  // Gravity in the screen plane at angle a = atan2(y, -x).
  void sampleAngle(double a) { sample(-std::cos(a), std::sin(a), 0); }
  Recorder recorder;
};

TEST_F(OrientationSensingTest, GravityGivesTheOrientationCodes) {
  ShakeDelegateCtrl& s = sensing();
  EXPECT_DOUBLE_EQ(Accelerometer::shared().updateInterval(), 1.0 / 15);
  struct Step {
    const char* what;
    double x, y, z;
    int orientation;
  } steps[] = {
      {"upright", 0, -1, 0, 1},
      {"left edge down", -1, 0, 0, 3},
      {"flat on its back", 0, 0, -1, 3},
      {"nearly flat, tilted", 0.5, 0.1, 0.85, 3},
      {"angle 0.6 (gap)", -std::cos(0.6), std::sin(0.6), 0, 3},
      {"angle 1.0", -std::cos(1.0), std::sin(1.0), 0, 2},
      {"right edge down", 1, 0, 0, 4},
      {"angle -2.45 (gap)", -std::cos(-2.45), std::sin(-2.45), 0, 4},
      {"angle -2.3", -std::cos(-2.3), std::sin(-2.3), 0, 1},
      {"angle -0.54 (gap)", -std::cos(-0.54), std::sin(-0.54), 0, 1},
      {"angle -0.5", -std::cos(-0.5), std::sin(-0.5), 0, 3},
      {"angle 0.46", -std::cos(0.46), std::sin(0.46), 0, 3},
      {"angle 2.7", -std::cos(2.7), std::sin(2.7), 0, 4},
      {"upside down, leaning back", 0, 0.7, -0.7, 2},
  };
  // The steps run in order on one controller, so each result can depend on the one before. Every
  // "(gap)" angle expects the same code as the step before it: a reading in a gap keeps the
  // current orientation.
  for (const Step& step : steps) {
    sample(step.x, step.y, step.z);
    EXPECT_EQ(s.qvGetOrientation(), step.orientation) << step.what;
  }
  // The delegate hears changes only.
  EXPECT_EQ(recorder.orientations, (std::vector<int>{3, 2, 4, 1, 3, 4, 2}));
}

TEST_F(OrientationSensingTest, ShellKeysAndReplayFilesMoveGravity) {
  ShakeDelegateCtrl& s = sensing();
  kit::HeadlessDriver driver;
  driver.pressKey(HardwareKey::LeftEdgeDown);
  driver.advance(0.1);
  EXPECT_EQ(s.qvGetOrientation(), 3);
  driver.pressKey(HardwareKey::Flat);
  driver.advance(0.5);
  EXPECT_EQ(s.qvGetOrientation(), 3);
  driver.pressKey(HardwareKey::UpsideDown);
  driver.advance(0.1);
  EXPECT_EQ(s.qvGetOrientation(), 2);
  driver.pressKey(HardwareKey::Turn);  // from upside down a quarter on: right edge down
  driver.advance(0.1);
  EXPECT_EQ(s.qvGetOrientation(), 4);
  EXPECT_EQ(kit::DeviceKeys::orientation(), 4);
  // Portrait brings back upright, which adds the final 1 to the heard changes.
  driver.pressKey(HardwareKey::Portrait);
  driver.advance(0.1);
  EXPECT_EQ(recorder.orientations, (std::vector<int>{3, 2, 4, 1}));

  // The "#" line and the blank line give no samples: the two data lines alone give 3 and then 4,
  // one per 1/15 s tick.
  std::string replay = dirs().file("turns.txt");
  ASSERT_TRUE(kit::writeFileAtomic(replay, std::string("# left, then right edge down\n-1 0 0\n\n 1 0.1 0\n")));
  ASSERT_TRUE(Accelerometer::shared().loadReplayFile(replay));
  advance(1.0 / 15);
  EXPECT_EQ(s.qvGetOrientation(), 3);
  advance(1.0 / 15);
  EXPECT_EQ(s.qvGetOrientation(), 4);
  advance(1.0 / 15);  // the replay is over: the held gravity (portrait) again
  EXPECT_EQ(s.qvGetOrientation(), 1);

  std::string broken = dirs().file("broken.txt");
  ASSERT_TRUE(kit::writeFileAtomic(broken, std::string("-1 0 0\n1 zero 0\n")));
  EXPECT_FALSE(Accelerometer::shared().loadReplayFile(broken));
  EXPECT_FALSE(Accelerometer::shared().loadReplayFile(dirs().file("missing.txt")));
  EXPECT_EQ(Accelerometer::shared().queuedSamples(), 0u);
  EXPECT_TRUE(logContains("line 2 is not"));
}

TEST_F(OrientationSensingTest, DetectorsAreOffUnlessSwitchedOn) {
  sensing();
  // 60 samples at 1/15 s give four seconds of shaking. No detector was switched on, so nothing is
  // heard.
  for (int i = 0; i < 60; ++i) sample(i % 2 ? 3.0 : -3.0, -1, i % 2 ? 3.0 : 0);  // violent shaking
  advance(5);                                                                   // then still
  EXPECT_EQ(recorder.shakes, 0);
  EXPECT_EQ(recorder.steady, 0);
  EXPECT_TRUE(recorder.stableDurations.empty());
}

TEST_F(OrientationSensingTest, OneShakeGivesOneEvent) {
  struct Case {
    double dx, dy, dz;
    int shakes;
  } cases[] = {
      {2.9, 0, 0, 1}, {-2.9, 0, 0, 1}, {2.8, 0, 0, 0}, {2.6, 1.6, 0, 1},
      {2.6, 1.4, 0, 0}, {0, 0, 2.6, 1}, {0, 2.9, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh controller and recorder per case keep one case's shake timing from holding back the
    // next case.
    ShakeDelegateCtrl::destoryDelegate();
    recorder = Recorder();
    sensing().detectShake(true);
    sample(0, -1, 0);
    sample(c.dx, -1 + c.dy, c.dz);
    EXPECT_EQ(recorder.shakes, c.shakes) << c.dx << " " << c.dy << " " << c.dz;
  }
  // Swinging back and forth within 0.8 s is still the same shake; a later one counts.
  ShakeDelegateCtrl::destoryDelegate();
  recorder = Recorder();
  sensing().detectShake(true);
  sample(0, -1, 0);
  // These four swings come 1/15 s apart, well inside 0.8 s, so they count as one shake. The
  // one-second advance then lets the next swing count.
  for (double x : {3.0, -3.0, 3.0, -3.0}) sample(x, -1, 0);
  EXPECT_EQ(recorder.shakes, 1);
  advance(1.0);
  sample(3.0, -1, 0);
  EXPECT_EQ(recorder.shakes, 2);
}

TEST_F(OrientationSensingTest, SteadinessFromTheStandardDefaults) {
  // Setting this default switches steadiness reports on without any detector call.
  ASSERT_TRUE(kit::UserDefaults::setObjectForKey("ShakeSkin", true));
  sensing();
  sample(0.3, -1, 0);  // a movement: the still time starts here
  advance(2.0);
  EXPECT_EQ(recorder.steady, 0);
  ASSERT_GE(recorder.stableDurations.size(), 2u);
  for (double d : recorder.stableDurations) EXPECT_LT(d, 3.0);
  // 2.0 s plus 1.2 s is 3.2 s since the movement, past the 3 s limit, so steady fires once.
  advance(1.2);
  EXPECT_EQ(recorder.steady, 1);  // still for more than 3 s
  // A new movement restarts the still time, so 2.5 s later is too early for a second steady event.
  sample(0.5, -1, 0);             // moved
  advance(2.5);
  EXPECT_EQ(recorder.steady, 1);
}

}  // namespace
