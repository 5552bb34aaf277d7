/*
 * Drives the screen and hardware keys without a display. HeadlessDriver taps points in screen
 * coordinates and saves the screen as a PNG at the screen's scale. DeviceKeys posts volume and
 * orientation notices through the default notification center and moves the launched Application
 * between background and active. Each test starts from a reset Application and DeviceKeys with a
 * white full-screen key window.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/ImageCodec.h"
#include "platform/shell/DeviceKeys.h"
#include "platform/shell/HeadlessDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnv.h"

using namespace kit;

namespace {

class ShellTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Application::resetShared();
    DeviceKeys::reset();
    window = std::make_shared<Window>(Screen::main().bounds());
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // The window is released before the Application reset.
    window.reset();
    Application::resetShared();
    KitTest::TearDown();
  }
  std::shared_ptr<Window> window;
  HeadlessDriver driver;
};

}  // namespace

TEST_F(ShellTest, DriverTapsAndSavesTheScreenAsPng) {
  auto button = std::make_shared<Button>(Rect(10, 10, 100, 50));
  button->setBackgroundColor(Color::red());
  window->addSubview(button);
  int pressed = 0;
  button->addTarget(nullptr, [&](Control&, const Event*) { ++pressed; }, ControlEventTouchUpInside);
  // The first tap lands inside the button's frame (10 to 110 by 10 to 60) and counts; the second
  // lands on the background, so pressed ends at 1.
  driver.tap({50, 30});
  driver.tap({200, 300});
  EXPECT_EQ(pressed, 1);

  std::string path = dirs().file("screen.png");
  ASSERT_TRUE(driver.saveScreenshot(path));
  Image shot = decodeImageFile(path);
  Rect screen = Screen::main().bounds();
  double scale = Screen::main().scale();
  // Pixel size is the point size times the scale, so a scale of 2 doubles both sides.
  ASSERT_EQ(shot.pixelWidth(), int(screen.width() * scale));
  ASSERT_EQ(shot.pixelHeight(), int(screen.height() * scale));
  // Sample points are scaled the same way: inside the button the pixel is opaque red, outside it
  // is white.
  EXPECT_EQ(shot.pixelAt(int(50 * scale), int(30 * scale)), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(shot.pixelAt(int(200 * scale), int(300 * scale)), (RGBA8{255, 255, 255, 255}));

  // The path runs through a regular file, so the save fails, returns false and logs the failure.
  EXPECT_FALSE(driver.saveScreenshot(path + "/inside-a-file.png"));  // a file is no folder
  EXPECT_TRUE(logContains("screenshot not written"));
}

TEST_F(ShellTest, HardwareKeysBecomeNoticesAndLifeCycleSteps) {
  std::vector<std::string> seen;
  std::vector<int> orientations;
  auto o1 = NotificationCenter::defaultCenter().observe(kVolumeUpPressed, [&](const Notification& n) { seen.push_back(n.name); });
  auto o2 = NotificationCenter::defaultCenter().observe(kVolumeDownPressed, [&](const Notification& n) { seen.push_back(n.name); });
  auto o3 = NotificationCenter::defaultCenter().observe(kDeviceOrientationDidChange, [&](const Notification& n) {
    orientations.push_back(int(n.userInfo[kOrientationKey].toInt()));
  });
  DeviceKeys::pressVolumeUp();
  DeviceKeys::pressVolumeDown();
  EXPECT_EQ(seen, (std::vector<std::string>{kVolumeUpPressed, kVolumeDownPressed}));

  for (int i = 0; i < 4; ++i) DeviceKeys::turnDevice();
  // After DeviceKeys::reset, four turns report orientations in this fixed order.
  EXPECT_EQ(orientations, (std::vector<int>{3, 2, 4, 1}));

  Application& app = Application::shared();
  app.launch();
  // After launch, each home press flips the state: first to Background, then back to Active.
  DeviceKeys::pressHome();
  EXPECT_EQ(app.applicationState(), Application::State::Background);
  DeviceKeys::pressHome();
  EXPECT_EQ(app.applicationState(), Application::State::Active);
}
