#include <gtest/gtest.h>

#include <memory>

#include "app/camera/VolumeKeyCapture.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioVolume.h"
#include "platform/shell/HeadlessDriver.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnv.h"

namespace {

using kit::Application;
using kit::AudioVolume;
using kit::HardwareKey;

class VolumeKeyCaptureTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Application::resetShared();
    AudioVolume::resetShared();
    capture = std::make_unique<VolumeKeyCapture>();
    capture->setVolumeUp([this] { ++ups; });
    capture->setVolumeDown([this] { ++downs; });
  }
  void TearDown() override {
    capture.reset();
    Application::resetShared();
    AudioVolume::resetShared();
    KitTest::TearDown();
  }
  static AudioVolume& audio() { return AudioVolume::shared(); }
  void launchAndArm() {
    Application::shared().launch();
    advance(VolumeKeyCapture::kArmDelay);
    ASSERT_TRUE(capture->isArmed());
  }
  // A key as the shell presses it; the volume's listeners and notices follow on the
  // main loop's next turn.
  void press(HardwareKey key) {
    driver.pressKey(key);
    kit::RunLoop::main().runUntilIdle();
  }
  void setOtherAudioPlaying(bool playing) {
    audio().setOtherAudioPlaying(playing);
    kit::RunLoop::main().runUntilIdle();
  }
  std::unique_ptr<VolumeKeyCapture> capture;
  kit::HeadlessDriver driver;
  int ups = 0, downs = 0;
};

TEST_F(VolumeKeyCaptureTest, KeysBecomeShotsAndTheVolumeStays) {
  audio().setOutputVolume(1.0f);
  Application::shared().launch();
  advance(0.4);
  EXPECT_FALSE(capture->isArmed());
  advance(0.1);
  ASSERT_TRUE(capture->isArmed());
  EXPECT_FLOAT_EQ(capture->launchVolume(), 0.999f);  // the up key must still be seen
  EXPECT_FLOAT_EQ(audio().outputVolume(), 0.999f);
  EXPECT_TRUE(audio().isActive());

  press(HardwareKey::VolumeUp);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 0);
  EXPECT_FLOAT_EQ(audio().outputVolume(), 0.999f);

  // A second press before the listener is back is caught by the volume notice.
  press(HardwareKey::VolumeDown);
  EXPECT_EQ(downs, 1);
  EXPECT_FLOAT_EQ(audio().outputVolume(), 0.999f);

  driver.advance(VolumeKeyCapture::kRelistenDelay);
  press(HardwareKey::VolumeDown);
  press(HardwareKey::VolumeUp);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 2);
  EXPECT_FLOAT_EQ(audio().outputVolume(), 0.999f);

  // Without blocks the change is still undone.
  capture->setVolumeUp(nullptr);
  driver.advance(VolumeKeyCapture::kRelistenDelay);
  press(HardwareKey::VolumeUp);
  EXPECT_EQ(ups, 2);
  EXPECT_FLOAT_EQ(audio().outputVolume(), 0.999f);
}

TEST_F(VolumeKeyCaptureTest, TheLowestVolumeMovesUpAndPressesWhileInactiveStay) {
  audio().setOutputVolume(0.0f);
  press(HardwareKey::VolumeUp);  // before the first activation: left alone
  EXPECT_FLOAT_EQ(audio().outputVolume(), 1.0f / 16);
  audio().setOutputVolume(0.0f);
  launchAndArm();
  EXPECT_FLOAT_EQ(capture->launchVolume(), 0.001f);
  press(HardwareKey::VolumeDown);
  EXPECT_EQ(downs, 1);
  EXPECT_FLOAT_EQ(audio().outputVolume(), 0.001f);

  press(HardwareKey::Home);  // resigns active: disarmed
  EXPECT_FALSE(capture->isArmed());
  EXPECT_FALSE(audio().isActive());
  press(HardwareKey::VolumeUp);
  driver.advance(1.0);
  EXPECT_EQ(ups, 0);
  EXPECT_FLOAT_EQ(audio().outputVolume(), 0.001f + 1.0f / 16);
}

TEST_F(VolumeKeyCaptureTest, ReturningFromTheBackgroundArmsAtOnce) {
  launchAndArm();
  press(HardwareKey::Home);
  driver.advance(2.0);
  audio().setOutputVolume(0.75f);  // changed while away
  press(HardwareKey::Home);
  EXPECT_TRUE(capture->isArmed());
  EXPECT_FALSE(capture->justEnteredForeGround());
  EXPECT_FLOAT_EQ(capture->launchVolume(), 0.75f);
  press(HardwareKey::VolumeUp);
  EXPECT_EQ(ups, 1);

  // The activation that followed the return skipped its delayed arming: a disarming
  // now is not undone half a second later.
  capture->setAudioSessionActive(false);
  driver.advance(1.0);
  EXPECT_FALSE(capture->isArmed());
}

TEST_F(VolumeKeyCaptureTest, OtherAudioKeepsTheSessionInactive) {
  launchAndArm();
  setOtherAudioPlaying(true);
  EXPECT_FALSE(audio().isActive());
  driver.advance(1.0);
  EXPECT_FALSE(audio().isActive());
  setOtherAudioPlaying(false);
  EXPECT_TRUE(audio().isActive());

  // Destroyed while armed: nothing of it stays behind.
  capture.reset();
  EXPECT_EQ(audio().listenerCount(), 0u);
  EXPECT_FALSE(audio().isGeneratingNotifications());
  press(HardwareKey::VolumeUp);
  driver.advance(1.0);
  EXPECT_FLOAT_EQ(audio().outputVolume(), 0.5f + 1.0f / 16);
}

}  // namespace
