// Fixture for the program's root: fresh folders, settings and statistics, the synthetic
// camera in manual-step mode, photo access granted, the program's application object,
// and helpers that launch the program as its entry does and drive it to a state.
#pragma once

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/QVAuthorization.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/camera/FilterCameraViewController.h"
#include "app/camera/QVCameraView.h"
#include "app/camera/ShakeDelegateCtrl.h"
#include "app/camera/VolumeKeyCapture.h"
#include "app/root/CameraAppDelegate.h"
#include "app/root/QVApplication.h"
#include "app/root/QVRootScrollViewController.h"
#include "app/harlune/TJApi.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Permission.h"
#include "platform/media/CaptureDevice.h"
#include "platform/services/PushNotifications.h"
#include "platform/services/UrlInbox.h"
#include "platform/services/UrlSchemes.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/platform/media/photolibrary/PhotoFixtures.h"
#include "tests/support/Waits.h"

// The delegate with its launch steps recorded by name.
class RecordingAppDelegate : public CameraAppDelegate {
 public:
  std::vector<std::string> steps;

 protected:
  void runLaunchStep(const char* name, const std::function<void()>& step) override {
    steps.push_back(name);
    step();
  }
};

class RootTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    ::setenv("QV_PASTEBOARDS", dirs().file("boards").c_str(), 1);
    window.reset();  // the program makes its own window
    photo_test::grantPhotoAccess();
    Statistics::resetForTesting();
    QVAuthorization::resetForTesting();
    kit::PushNotifications::shared().resetForTesting();
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
    // Nothing here reaches a backend: the checks and uploads see no connection.
    kit::HttpClient::setSimulatesNoConnection(true);
    kit::SyntheticCameraOptions camera;
    camera.manualStep = true;
    kit::CaptureDevices::useSynthetic(camera);
  }
  void TearDown() override {
    delegate.reset();
    QVRootScrollViewController::resetForTesting();
    QVCameraView::resetStillCameraForTesting();
    ShakeDelegateCtrl::destoryDelegate();
    kit::CaptureDevices::manualStepper().reset();
    kit::CaptureDevices::reset();
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
    kit::PushNotifications::shared().resetForTesting();
    Statistics::resetForTesting();
    QVAuthorization::resetForTesting();
    // The permission answers of this case's home (the program asks for the location at
    // launch) would otherwise be the next case's until its own SetUp resets them, after
    // the settings were made from them.
    kit::Permission::reset();
    // So is the chat app id, registered whenever the share controls look for the chat app.
    TJApi::resetForTesting();
    ::unsetenv("QV_PASTEBOARDS");
    kit::HttpClient::setSimulatesNoConnection(false);
    SkinTest::TearDown();
  }

  // Launches as the program's entry does (the welcome pages already seen unless
  // `firstLaunch`).
  void launch(bool firstLaunch = false, const kit::Value& options = {}) {
    if (!firstLaunch) QVSettingManager::setUserDefaultsWithBOOLValue("app_firstStart", true);
    kit::Application::install(std::make_shared<QVApplication>());
    delegate = std::make_shared<RecordingAppDelegate>();
    kit::Application::shared().setDelegate(delegate);
    auto handler = delegate;
    kit::UrlInbox::shared().setHandler([handler](const kit::OpenedURL& u) { return handler->openURL(u); });
    kit::Application::shared().launch(options);
  }

  // Steps the synthetic camera until `done` holds, for as long as a busy machine takes:
  // each step is given once the last frame was handled to its end, then the main loop
  // runs a moment. A camera that is starting, switching or coming back may not take a
  // step (a stream that opens forgets the steps given before), so the rounds go on.
  [[nodiscard]] static bool framesUntil(const std::function<bool()>& done) {
    return kit_test::roundsUntil(done, [] {
      if (const auto& camera = QVCameraView::stillCamera()) {
        EXPECT_TRUE(kit_test::waitUntil([&] { return !camera->isFrameInFlight(); })) << "a frame stayed in flight";
      }
      kit::CaptureDevices::manualStepper().step();
      kit::RunLoop::main().runUntil([] { return false; }, 0.02);
      kit::RunLoop::main().runUntilIdle();
    });
  }

  // `count` more frames of the running camera, each handled to its end (its part on the
  // main loop too).
  static void frames(int count) {
    const auto& camera = QVCameraView::stillCamera();
    ASSERT_NE(camera, nullptr);
    const kit::CaptureSession& session = camera->captureSession();
    const uint64_t wanted = session.handledFrameCount() + uint64_t(count);
    ASSERT_TRUE(framesUntil([&] { return session.handledFrameCount() >= wanted && !camera->isFrameInFlight(); }))
        << "the camera handled " << session.handledFrameCount() << " frames of " << wanted;
    kit::RunLoop::main().runUntilIdle();
  }

  // Launched, the camera running and the start finished (viewer page and album data).
  void launchAndSettle(bool firstLaunch = false) {
    launch(firstLaunch);
    frames(3);
    advance(QVRootScrollView::kDelayedLoad2 + 0.1);
  }

  std::shared_ptr<QVRootScrollViewController> root() { return QVRootScrollViewController::defaultQVRootScrollView(); }
  QVRootScrollView& pager() { return *root()->pager(); }
  FilterCameraViewController& camera() { return *root()->cameraController(); }

  static int linesWithID(int id) {
    std::string prefix = "[" + std::to_string(id) + ",";
    auto lines = Statistics::instance().pendingLines();
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  static std::vector<std::string> linesOf(int id) {
    std::string prefix = "[" + std::to_string(id) + ",";
    std::vector<std::string> out;
    for (auto& l : Statistics::instance().pendingLines())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  std::shared_ptr<RecordingAppDelegate> delegate;
};
