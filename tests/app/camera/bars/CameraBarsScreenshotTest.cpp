// The camera's bars and overlays over a stand-in picture, in both skins, written as PNG
// files beside the test binary for a person to look at:
//   camera_bars_normal_<skin>.png    control layer with tips, timer, zoom bar, a running
//                                    countdown and the tool bar
//   camera_bars_sendback_<skin>.png  the send-back tool bar, the mode bar slid in
//   camera_compare_<skin>.png        the compare view with its tip
//   camera_preview_<skin>.png        the send-back preview
//   camera_art_<skin>.png            every camera button image, normal and pressed
// The checks only make sure the pictures were made and the skin reached them.
#include <gmock/gmock.h>

#include <cmath>

#include "app/camera/CameraModeBar.h"
#include "app/camera/QVCountdownView.h"
#include "app/camera/QVImageCompareView.h"
#include "app/camera/QVImagePreviewView.h"
#include "app/camera/QVTimerView.h"
#include "app/camera/QVCameraZoomBar.h"
#include "app/frame/QVImageView.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "tests/app/camera/bars/CameraBarsTestSupport.h"

namespace {

// A bright outdoor scene standing in for the live picture: sky, sun, hills and a lawn.
kit::Image scene(int w, int h, bool muted = false) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double fy = double(y) / h, fx = double(x) / w;
      double r = 110 + 90 * fy, g = 170 + 60 * fy, b = 235 - 10 * fy;  // sky
      double sun = std::hypot(x - 0.72 * w, y - 0.22 * h) / w;
      if (sun < 0.08) r = 255, g = 236, b = 150;
      double hill = 0.55 + 0.08 * std::sin(fx * 6.0) + 0.04 * std::sin(fx * 17.0);
      if (fy > hill) r = 70 + 40 * fx, g = 140 - 30 * (fy - hill), b = 60;
      if (fy > 0.8) r = 95, g = 165 + 20 * std::sin(fx * 40), b = 70;
      if (muted) {
        double grey = 0.3 * r + 0.59 * g + 0.11 * b;
        r = g = b = grey;
      }
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), w, h);
}

class NoModes : public CameraModeBarDelegate {
 public:
  void modeSelected(int) override {}
};

class SilentPage : public QVCountdownViewDelegate, public QVTimerViewDelegate,
                   public QVImageCompareViewDelegate, public QVImagePreviewDelegate {
 public:
  void countdownIsOver() override {}
  void countdownIsShutdown() override {}
  void countdownTypeChangeNotify(int) override {}
  bool compareOk(const kit::Image&) override { return true; }
  void compareCancel() override {}
  void previewBackToCamera() override {}
  void previewSendToApp(const kit::Image&) override {}
};

class CameraBarsScreenshotTest : public CameraBarsTest {
 protected:
  void clearWindow() {
    auto views = window->subviews();
    for (auto& v : views) v->removeFromSuperview();
  }
  std::shared_ptr<kit::ImageView> preview(const kit::Image& picture) {
    auto view = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 320, 514));
    view->setImage(picture);
    view->setContentMode(kit::ContentMode::ScaleAspectFill);
    window->addSubview(view);
    return view;
  }
  // Writes the screen at scale 2; answers the mean brightness of a strip of it.
  double save(const std::string& name, kit::Rect strip) {
    kit::Image shot = kit::screenshot(2);
    EXPECT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(kit::writeFileAtomic(name, kit::encodePNG(shot)));
    double sum = 0;
    int n = 0;
    for (int y = int(strip.y() * 2); y < int(strip.maxY() * 2); y += 2)
      for (int x = int(strip.x() * 2); x < int(strip.maxX() * 2); x += 2) {
        kit::RGBA8 p = shot.pixelAt(x, y);
        sum += (p.r + p.g + p.b) / 3.0;
        ++n;
      }
    return n ? sum / n : 0;
  }
  void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }

  FakeCameraView camera;
  FakeCameraPage page;
  SilentPage silent;
  NoModes noModes;
  kit::Image picture = scene(480, 640);
};

TEST_F(CameraBarsScreenshotTest, BarsAndOverlaysInBothSkins) {
  double barBrightness[2] = {};
  for (int mode : {0, 1}) {
    const std::string skin = mode ? "pink" : "default";
    useSkin(mode);
    QVCameraFlashButton::resetModeListsForTesting();

    // The camera as a user meets it, a second into a 3-second self-timer.
    clearWindow();
    preview(picture);
    auto control = std::make_shared<QVCameraControlView>(kit::Rect(0, 0, 320, 514), &camera);
    window->addSubview(control);
    auto timer = std::make_shared<QVTimerView>(kit::Point{131, 5});
    timer->setDelegate(&silent);
    window->addSubview(timer);
    auto zoom = std::make_shared<QVCameraZoomBar>(kit::Rect(272, 125, 42, 220));
    zoom->setMinValue(1.0);
    zoom->setMaxValue(4.0);
    zoom->setValue(2.2);
    window->addSubview(zoom);
    zoom->setHidden(false);
    auto countdown = std::make_shared<QVCountdownView>(kit::Point{0, 0});
    countdown->setDelegate(&silent);
    window->addSubview(countdown);
    auto bar = std::make_shared<QVCameraToolBar>(kit::Point{0, 514});
    bar->setDelegate(&page);
    window->addSubview(bar);
    control->btnFlash()->btnFlashPressed();  // off, with its tip
    timer->btnCameraPressed();               // 3 s, with its tip (the flash tip goes)
    control->btnFlash()->btnFlashPressed();  // on: the flash tip comes back
    countdown->changeCountdownType(1);
    countdown->startCountdown();
    advance(1.2);
    barBrightness[mode] = save("camera_bars_normal_" + skin + ".png", {20, 520, 40, 10});

    // Send-back: the back button in place of album and settings; the mode bar's strip
    // slid in above the bar (its button is hidden in use, the strip is shown for review).
    countdown->stopCountdown();
    zoom->setHidden(true);
    bar->setOtherApp(true);
    auto modes = std::make_shared<CameraModeBar>(kit::Rect(0, 460, 320, 54), &noModes);
    window->insertSubviewBelow(modes, bar.get());
    modes->switchModeBar(true, nullptr);
    modes->selectModeAndFrame(2, {});
    advance(0.3);
    save("camera_bars_sendback_" + skin + ".png", {0, 0, 1, 1});

    clearWindow();
    auto compare = QVImageCompareView::initWithFrameAndViewFrameAndOriginAndResult(
        {0, 0, 320, 568}, {0, 0, 320, 427}, scene(480, 640, true), picture);
    compare->setDelegate(&silent);
    window->addSubview(QVSkinFactory::getBackgroundView());
    window->addSubview(compare);
    QVSettingManager::setUserDefaultsWithIntValue(QVImageCompareView::kTipsCountKey, 0);
    compare->showCompareTips();
    save("camera_compare_" + skin + ".png", {0, 0, 1, 1});

    clearWindow();
    auto sendBack = std::make_shared<QVImagePreviewView>(kit::Rect(0, 0, 320, 568), picture);
    sendBack->setDelegate(&silent);
    window->addSubview(sendBack);
    save("camera_preview_" + skin + ".png", {0, 0, 1, 1});

    // Every camera image, normal above pressed, on what it sits on in use.
    clearWindow();
    window->addSubview(QVSkinFactory::getBackgroundView());
    struct Row {
      const char* backing;  // a bar image, or null for the picture
      std::vector<std::string> names;
    };
    const Row rows[] = {
        {"bottom_background.png", {"cam_album", "cam_setting", "group", "mode", "cross", "tick"}},
        {nullptr, {"cam_flashauto", "cam_flashoff", "cam_flashon", "cam_flashlight", "cam_camera"}},
        {nullptr, {"cam_timeroff", "cam_timer3", "cam_timer5", "cam_timer10"}},
        {"pure_default_bar.png", {"mode_default", "mode_countdown", "mode_night", "cam_photo"}},
    };
    double y = 10;
    for (const Row& row : rows) {
      if (row.backing) {
        auto backing = std::make_shared<QVImageView>(kit::Rect(0, y, 320, 110));
        backing->setImageName(row.backing);
        window->addSubview(backing);
      } else {
        auto backing = std::make_shared<kit::ImageView>(kit::Rect(0, y, 320, 110));
        backing->setImage(picture);
        backing->setContentMode(kit::ContentMode::ScaleAspectFill);
        backing->setClipsToBounds(true);
        window->addSubview(backing);
      }
      double x = 4;
      for (const std::string& base : row.names) {
        bool pressedSuffix = base == "group" || base.rfind("mode", 0) == 0;
        for (int state = 0; state < 2; ++state) {
          std::string file = base + (state == 0       ? "_normal.png"
                                     : pressedSuffix ? "_pressed.png"
                                                     : "_highlight.png");
          auto icon = std::make_shared<QVImageView>(file);
          icon->setFrame({x, y + 3 + state * 54, icon->bounds().width(), icon->bounds().height()});
          window->addSubview(icon);
        }
        x += base == "cam_photo" ? 76 : 52;
      }
      y += 118;
    }
    auto knob = std::make_shared<QVCameraZoomBar>(kit::Rect(270, 400, 42, 150));
    knob->setMinValue(1);
    knob->setMaxValue(4);
    knob->setValue(3);
    window->addSubview(knob);
    knob->sliderPressed(true);
    save("camera_art_" + skin + ".png", {0, 0, 1, 1});
    clearWindow();
  }
  // The dark bar turned pink (much lighter).
  EXPECT_GT(barBrightness[1], barBrightness[0] + 60);
}

}  // namespace
