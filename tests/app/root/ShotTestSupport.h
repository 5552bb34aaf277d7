// Fixture for shots on the program's camera page: the root fixture with test-card
// cameras (stills of 1200 x 1600, frames one step at a time), the wait for the loop and
// the offline workers, and the photos saved into "Camera Roll".
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/engine/offline/CPUImageFilter.h"
#include "platform/foundation/Files.h"
#include "tests/app/camera/capture/CaptureTestSupport.h"
#include "tests/app/root/RootTestSupport.h"

class ShotTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    capture_test::useCameras({});
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& line : logLines()) std::cerr << "log: " << line << "\n";
    CPUImageFilter::waitUntilAllOperationsAreFinished();
    kit::RunLoop::main().runUntilIdle();
    RootTest::TearDown();
  }

  // Runs the loop (and the workers) until `done` holds.
  [[nodiscard]] static bool waitFor(const std::function<bool()>& done) { return kit_test::waitUntil(done); }

  // The JPEG files in "Camera Roll", in name (= saving) order.
  static std::vector<std::string> cameraRoll() {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::string folder = kit::Paths::photos() + "/Camera Roll";
    if (!fs::exists(folder)) return files;
    for (auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".jpg" || entry.path().extension() == ".JPG") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }
};
