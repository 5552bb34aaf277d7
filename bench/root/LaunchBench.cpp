// Figures for the program's start and its shot, in-process and headless on the real
// clock with the synthetic camera (the program's own delegate and application object,
// a fresh program home and library):
// - LaunchToFirstFrame: from the launch until the first camera frame has reached the
//   screen (the screen drawn once after it).
// - ShutterToLibrary: from the shutter press on the settled camera page until the photo
//   is written into "Camera Roll" (no look).
// Targets: first frame under 1 s; a shot saved under 300 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/camera/FilterCameraViewController.h"
#include "app/camera/QVCameraView.h"
#include "app/camera/ShakeDelegateCtrl.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVSkinFactory.h"
#include "app/root/CameraAppDelegate.h"
#include "app/root/QVApplication.h"
#include "app/root/QVRootScrollViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A fresh home and library for each start, removed at the end.
struct Home {
  std::string path;
  Home() {
    char pattern[] = "/tmp/qvlaunchbench-XXXXXX";
    path = mkdtemp(pattern);
    setenv("QV_HOME", path.c_str(), 1);
    setenv("QV_PHOTOS", (path + "/photos").c_str(), 1);
  }
  ~Home() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

struct Program {
  std::shared_ptr<CameraAppDelegate> delegate;

  void start() {
    kit::RunLoop::main().adoptCurrentThread();
    kit::Screen::main().configure({320, 568}, 2);
    kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary, kit::AuthorizationStatus::Authorized);
    kit::CaptureDevices::useBackend("synthetic");
    QVSettingManager::resetForTesting();
    QVSkinFactory::resetForTesting();
    QVSettingManager::setUserDefaultsWithBOOLValue("app_firstStart", true);
    kit::Application::resetShared();
    kit::Application::install(std::make_shared<QVApplication>());
    delegate = std::make_shared<CameraAppDelegate>();
    kit::Application::shared().setDelegate(delegate);
    kit::Application::shared().launch();
  }
  void stop() {
    kit::Application::shared().terminate();
    QVRootScrollViewController::resetForTesting();
    QVCameraView::resetStillCameraForTesting();
    ShakeDelegateCtrl::destoryDelegate();
    Statistics::resetForTesting();
    kit::Application::resetShared();
    delegate.reset();
    kit::RunLoop::main().reset();
  }
  // Shot records so far: one is added when a photo starts its way into the library.
  static int shots() {
    int n = 0;
    for (auto& line : Statistics::instance().pendingLines()) n += line.rfind("[3,", 0) == 0;
    return n;
  }
  static FilterCameraViewController& camera() {
    return *QVRootScrollViewController::defaultQVRootScrollView()->cameraController();
  }
};

void LaunchToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Home home;
    Program program;
    bool framed = false;
    auto observation = kit::NotificationCenter::defaultCenter().observe(
        "receiveVideoFrame", [&](const kit::Notification&) { framed = true; });
    auto start = Clock::now();
    program.start();
    bool ok = kit::RunLoop::main().runUntil([&] { return framed; }, 10);
    kit::screenshot(2);  // the frame on the screen
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) state.SkipWithError("no camera frame within 10 s");
    state.SetIterationTime(seconds);
    program.stop();
  }
}
BENCHMARK(LaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ShutterToLibrary(benchmark::State& state) {
  Home home;
  Program program;
  program.start();
  // Settled: frames flowing, the rest of the start loaded.
  kit::RunLoop::main().runUntil([] { return false; }, 1.5);
  for (auto _ : state) {
    FilterCameraViewController& camera = Program::camera();
    int before = Program::shots();
    auto start = Clock::now();
    camera.btnPhotoPressed(*camera.toolbar()->btnPhoto());
    bool ok = kit::RunLoop::main().runUntil(
        [&] { return Program::shots() > before && camera.queuedPhotos() == 0; }, 10);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!ok) state.SkipWithError("the shot was not saved within 10 s");
    // Let the flight and the resume finish before the next shot.
    kit::RunLoop::main().runUntil([] { return false; }, 0.8);
  }
  program.stop();
}
BENCHMARK(ShutterToLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
