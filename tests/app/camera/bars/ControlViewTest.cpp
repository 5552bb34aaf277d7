// The control layer over the preview: which buttons exist, the flash cycle and its
// per-type memory across camera switches, refused modes and types, the switch lock,
// the focus-tap exclusion and the turned tips.
#include <gmock/gmock.h>

#include "app/camera/QVCameraNoiseButton.h"
#include "tests/app/camera/bars/CameraBarsTestSupport.h"

using ::testing::ElementsAre;

namespace {

class ControlViewTest : public CameraBarsTest {
 protected:
  std::shared_ptr<QVCameraControlView> makeControl() {
    // The control layer is 514 points tall, leaving 54 points below it in the 568-point window.
    auto control = std::make_shared<QVCameraControlView>(kit::Rect(0, 0, 320, 568 - 54), &camera);
    window->addSubview(control);
    return control;
  }
  FakeCameraView camera;
};

TEST_F(ControlViewTest, BackFlashCyclesAutoOffOnTorchWithATipForEachPress) {
  auto control = makeControl();
  QVCameraFlashButton* flash = control->btnFlash();
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(control->flashMode(), 0);
  // Before any press the button shows auto and no tip.
  EXPECT_EQ(flash->tips(), nullptr);  // the first type change leaves no tip
  EXPECT_TRUE(shows(flash->imagebutton()->imageForState(kit::ControlStateNormal),
                    "cam_flashauto_normal.png"));

  // Each press's expected mode, image and tip text; the tip always sits at (51, 12).
  const struct {
    int mode;
    const char* image;
    const char* tip;
  } presses[] = {{1, "cam_flashoff_normal.png", "关闭"},
                 {2, "cam_flashon_normal.png", "打开"},
                 {3, "cam_flashlight_normal.png", "常亮"},
                 {0, "cam_flashauto_normal.png", "自动"}};
  for (auto& p : presses) {
    tapView(*flash->imagebutton());
    EXPECT_EQ(control->flashMode(), p.mode);
    EXPECT_TRUE(shows(flash->imagebutton()->imageForState(kit::ControlStateNormal), p.image));
    ASSERT_NE(flash->tips(), nullptr);
    EXPECT_EQ(flash->tips()->description(), p.tip);
    EXPECT_EQ(flash->tips()->frame().origin.x, 51);
    EXPECT_EQ(flash->tips()->frame().origin.y, 12);
  }
  // The camera is told of each press in order, and nothing about the initial auto mode.
  EXPECT_THAT(camera.flashModes, ElementsAre(1, 2, 3, 0));
  // The tip goes by itself 2.1 s after the last press.
  advance(2.1);  // the tip goes by itself
  EXPECT_EQ(flash->tips(), nullptr);
}

TEST_F(ControlViewTest, SwitchingCamerasKeepsEachSidesFlashMode) {
  auto control = makeControl();
  QVCameraFlashButton* flash = control->btnFlash();
  // Three presses from auto step 0 → 1 → 2 → 3, ending on torch.
  for (int i = 0; i < 3; ++i) flash->btnFlashPressed();
  ASSERT_EQ(control->flashMode(), 3);  // torch on the back camera

  // The front camera is position 2, with flash type 1, whose list starts at off.
  tapView(*control->btnCamera());
  EXPECT_EQ(control->position(), 2);
  EXPECT_EQ(flash->flashType(), 1);
  EXPECT_EQ(control->flashMode(), 1);  // the front list starts at off
  EXPECT_FALSE(control->isBackFlash());
  EXPECT_EQ(flash->tips(), nullptr);
  flash->btnFlashPressed();  // front: on (the screen flash)
  EXPECT_EQ(control->flashMode(), 2);

  // Locked for half a second after a switch.
  EXPECT_FALSE(control->btnCamera()->isUserInteractionEnabled());
  // The switch button comes back after half a second.
  advance(0.5);
  ASSERT_TRUE(control->btnCamera()->isUserInteractionEnabled());
  tapView(*control->btnCamera());
  EXPECT_EQ(control->position(), 1);
  // Returning to the back camera restores torch and sends it to the camera; frontChanges records
  // true, then false.
  EXPECT_EQ(control->flashMode(), 3);  // torch restored
  EXPECT_EQ(camera.flashModes.back(), 3);
  EXPECT_THAT(camera.frontChanges, ElementsAre(true, false));

  advance(0.5);
  tapView(*control->btnCamera());
  EXPECT_EQ(control->flashMode(), 2);  // and the front camera's own choice
}

TEST_F(ControlViewTest, MultiFrameTypeRefusesAutoAndBadTypesChangeNothing) {
  auto control = makeControl();
  QVCameraFlashButton* flash = control->btnFlash();
  // The multi-frame type 2 starts at off.
  control->setIsMultiPhotosFlash(true);
  EXPECT_EQ(flash->flashType(), 2);
  EXPECT_TRUE(control->isMultiPhotosFlash());
  EXPECT_EQ(control->flashMode(), 1);
  // Keeps the count so the refused mode below is shown to send nothing.
  size_t sent = camera.flashModes.size();

  // Auto is not in type 2's list, so the call logs an error and leaves the mode as it was.
  flash->setFlashMode(0);
  EXPECT_TRUE(logContains("E>: "));
  EXPECT_TRUE(logContains("flash mode not support in this flash type!!!"));
  EXPECT_EQ(control->flashMode(), 1);
  EXPECT_EQ(camera.flashModes.size(), sent);
  flash->btnFlashPressed();
  EXPECT_EQ(control->flashMode(), 3);  // off ↔ torch

  // An unknown type is refused and type 2 stays; leaving multi-frame then returns to type 0.
  flash->setFlashType(7);
  EXPECT_TRUE(logContains("flash type not supported!!!"));
  EXPECT_EQ(flash->flashType(), 2);
  control->setIsMultiPhotosFlash(false);
  EXPECT_EQ(flash->flashType(), 0);
}

TEST_F(ControlViewTest, ButtonsFollowWhatTheDeviceHas) {
  // Without a flash there is no flash button and flashMode reads 0. The reset and setIsBackFlash
  // send nothing to the camera.
  camera.hasFlash = false;  // a webcam
  auto webcam = makeControl();
  EXPECT_EQ(webcam->btnFlash(), nullptr);
  ASSERT_NE(webcam->btnCamera(), nullptr);
  EXPECT_EQ(webcam->btnNoise(), nullptr);
  EXPECT_EQ(webcam->flashMode(), 0);
  EXPECT_FALSE(webcam->isBackFlash());
  webcam->resetFlashMode();
  webcam->setIsBackFlash(false);
  EXPECT_TRUE(camera.flashModes.empty());
  // (25, 25) is the flash area and (280, 25) the switch button.
  EXPECT_FALSE(webcam->pointOnButtons({25, 25}));
  EXPECT_TRUE(webcam->pointOnButtons({280, 25}));

  FakeCameraView full;
  full.hasFront = false;
  full.hasNoise = true;
  QVCameraControlView phone({0, 0, 320, 514}, &full);
  EXPECT_NE(phone.btnFlash(), nullptr);
  EXPECT_EQ(phone.btnCamera(), nullptr);
  ASSERT_NE(phone.btnNoise(), nullptr);
  // Noise levels cycle through four values: one press gives 1, and three more wrap back to 0.
  phone.btnNoise()->btnFlashPressed();
  EXPECT_EQ(phone.getNoiseLevel(), 1);
  EXPECT_EQ(phone.btnNoise()->tips()->description(), "低去噪");
  for (int i = 0; i < 3; ++i) phone.btnNoise()->btnFlashPressed();
  EXPECT_EQ(phone.getNoiseLevel(), 0);
}

TEST_F(ControlViewTest, FlashAreaIsAFocusTapOnTheFrontCamera) {
  auto control = makeControl();
  EXPECT_TRUE(control->pointOnButtons({25, 25}));
  // A point away from the buttons, here (160, 200), is not on them.
  EXPECT_FALSE(control->pointOnButtons({160, 200}));
  control->btnCameraPressed();
  // On the front camera the flash area no longer counts as a button, so a tap there focuses.
  EXPECT_FALSE(control->pointOnButtons({25, 25}));
  EXPECT_TRUE(control->pointOnButtons({280, 25}));
}

TEST_F(ControlViewTest, OrientationTurnsIconsAndMovesTips) {
  auto control = makeControl();
  QVCameraFlashButton* flash = control->btnFlash();
  control->qvOrientationChangedNotify(4);
  flash->btnFlashPressed();
  ASSERT_NE(flash->tips(), nullptr);
  // Under code 4 the tip moves to the left of the button (x = 7 − width), and the button turns
  // −90°.
  EXPECT_DOUBLE_EQ(flash->tips()->frame().origin.x, 7 - flash->tips()->frame().width());
  kit::AffineTransform t = flash->transform();
  EXPECT_NEAR(t.b, -1, 1e-9);  // −90°
  EXPECT_EQ(control->btnCamera()->transform(), QVCameraControlView::getBtnCameraTransform(4));
  // Code 3 turns the other way.
  EXPECT_NEAR(QVCameraControlView::getBtnCameraTransform(3).b, 1, 1e-9);

  control->qvOrientationChangedNotify(3);
  EXPECT_EQ(flash->tips()->frame().origin.x, 52);
  // Code 9 is unknown, so the code 3 turn stays.
  control->qvOrientationChangedNotify(9);  // unknown codes keep the turn
  EXPECT_NEAR(flash->transform().b, 1, 1e-9);
  control->qvOrientationChangedNotify(1);
  EXPECT_TRUE(flash->transform().isIdentity());
}

}  // namespace
