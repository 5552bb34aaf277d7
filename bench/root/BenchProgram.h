// The program run in-process for the root benches: headless on the real clock with the
// synthetic camera, the program's own delegate and application object, and a fresh home
// and library that are removed at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/base/QVSettingManager.h"
#include "app/base/SettingKeys.h"
#include "app/base/Statistics.h"
#include "app/camera/QVCameraView.h"
#include "app/camera/ShakeDelegateCtrl.h"
#include "app/frame/QVSkinFactory.h"
#include "app/root/CameraAppDelegate.h"
#include "app/root/QVApplication.h"
#include "app/root/QVRootScrollViewController.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace bench_program {

// A fresh home and library, removed at the end.
struct Home {
  std::string path;
  Home() {
    char pattern[] = "/tmp/qvbench-XXXXXX";
    path = mkdtemp(pattern);
    setenv("QV_HOME", path.c_str(), 1);
    setenv("QV_PHOTOS", (path + "/photos").c_str(), 1);
  }
  ~Home() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct Program {
  std::shared_ptr<CameraAppDelegate> delegate;

  // `settings` runs on the fresh settings, after the welcome pages are marked seen and
  // before the launch.
  void start(const std::function<void()>& settings = {}) {
    kit::RunLoop::main().adoptCurrentThread();
    kit::Screen::main().configure({320, 568}, 2);
    kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary, kit::AuthorizationStatus::Authorized);
    kit::CaptureDevices::useBackend("synthetic");
    QVSettingManager::resetForTesting();
    QVSkinFactory::resetForTesting();
    QVSettingManager::set(setting::kFirstStart, true);
    if (settings) settings();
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
};

}  // namespace bench_program
