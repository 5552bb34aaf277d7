// Fixture for the camera's bars and overlays: the skin fixture (fresh settings, default
// skin, a 320 x 568 key window), fresh flash-mode memory and statistics, and fake
// delegates that record what the widgets tell them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/camera/QVCameraControlView.h"
#include "app/camera/QVCameraToolBar.h"
#include "app/frame/QVButton.h"
#include "app/base/Statistics.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

class CameraBarsTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    QVCameraFlashButton::resetModeListsForTesting();
    Statistics::resetForTesting();
  }
  void TearDown() override {
    Statistics::resetForTesting();
    QVCameraFlashButton::resetModeListsForTesting();
    SkinTest::TearDown();
  }

  // A tap on the middle of a view, wherever it sits in the window.
  void tapView(const kit::View& view) {
    kit::Rect f = view.convertRectToView(view.bounds(), nullptr);
    kit::Point p{f.midX(), f.midY()};
    down(p);
    up(p);
  }
};

// The camera view's side of the control layer, with a device that has or lacks a flash
// (a webcam has none) and a front camera.
class FakeCameraView : public QVCameraControlViewDelegate {
 public:
  bool hasFlash = true, hasFront = true, hasNoise = false;
  std::vector<int> flashModes;     // every setCameraFlash
  std::vector<bool> frontChanges;  // every cameraPositionChanged

  void cameraPositionChanged(bool front) override { frontChanges.push_back(front); }
  const float* getCurVertex() override { return nullptr; }
  void cameraControlResposing(bool) override {}
  void setCameraFlash(int mode) override { flashModes.push_back(mode); }
  bool cameraHasFlash() override { return hasFlash; }
  bool cameraHasFront() override { return hasFront; }
  bool cameraHasNoise() override { return hasNoise; }
};

// The camera page's side of the tool bar; keeps the completions to run them later, as
// the page does when its strip animation ends.
class FakeCameraPage : public QVCameraToolBarDelegate {
 public:
  std::vector<std::string> calls;
  std::vector<std::function<void()>> pendingFinish;

  void btnAlbumPressed(QVButton&) override { calls.push_back("album"); }
  void btnPhotoPressed(QVButton&) override { calls.push_back("photo"); }
  void btnGroupPressed(QVButton&, std::function<void()> finish) override {
    calls.push_back("group");
    pendingFinish.push_back(std::move(finish));
  }
  void btnSettingPressed(QVButton&) override { calls.push_back("setting"); }
  void btnBackPressed(QVButton&) override { calls.push_back("back"); }
  void btnModePressed(QVButton&, std::function<void()> finish) override {
    calls.push_back("mode");
    pendingFinish.push_back(std::move(finish));
  }
  void finishAll() {
    auto pending = std::move(pendingFinish);
    pendingFinish.clear();
    for (auto& f : pending) f();
  }
};
