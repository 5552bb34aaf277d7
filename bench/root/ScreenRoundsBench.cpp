// Memory of the running program when its screens come and go: the program runs headless
// in-process on the real clock with the synthetic camera (its own delegate and
// application object, a fresh home and library holding one shot), and opens and closes
// the viewer, the photo editor (from the viewer), the collage picker (from the viewer)
// and the settings page with its about page, 50 rounds each, as their own buttons do.
// After round 1 and round 50 of each screen it prints the resident memory and the heap
// in use (freed pages given back first).
// Target: after 50 rounds, within 10% of round 1.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "app/album/QVPhotoBaseController.h"
#include "app/base/QVSettingManager.h"
#include "app/camera/FilterCameraViewController.h"
#include "app/collage/screens/ThumbsViewSelectController.h"
#include "app/editor/screens/PhotoEditViewController.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVNotifyButton.h"
#include "app/root/QVRootScrollViewController.h"
#include "app/settings/pages/CameraSettingController.h"
#include "bench/root/BenchProgram.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr int kRounds = 50;
constexpr double kTarget = 0.10;
// Long enough for the slowest push or pop animation of these screens to end.
constexpr double kSettle = 1.0;

struct Memory {
  double residentMB = 0, heapMB = 0;
};

Memory measure() {
  malloc_trim(0);
  Memory m;
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  m.residentMB = double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  m.heapMB = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
  return m;
}

void run(double seconds) {
  kit::RunLoop::main().runUntil([] { return false; }, seconds);
}

bool waitFor(const std::function<bool()>& condition) {
  bool ok = kit::RunLoop::main().runUntil(condition, 10);
  run(kSettle);
  return ok;
}

std::shared_ptr<QVRootScrollViewController> root() { return QVRootScrollViewController::defaultQVRootScrollView(); }
FilterCameraViewController& camera() { return *root()->cameraController(); }
kit::ViewController* top() { return root()->getRootNavigation()->topViewController(); }
template <class Page>
Page* topAs() {
  return dynamic_cast<Page*>(top());
}

// One open and close of each screen; false when a screen did not come or go.
bool viewerRound() {
  camera().btnAlbumPressed(*camera().toolbar()->btnAlbum());
  if (!waitFor([] { return topAs<QVPhotoBaseController>() != nullptr; })) return false;
  topAs<QVPhotoBaseController>()->btnbackToCamera();
  return waitFor([] { return top() == root().get(); });
}

bool editorRound() {
  auto* viewer = topAs<QVPhotoBaseController>();
  if (!viewer) return false;
  viewer->editImage();
  if (!waitFor([] { return topAs<PhotoEditViewController>() != nullptr; })) return false;
  topAs<PhotoEditViewController>()->backToFarther();
  return waitFor([] { return topAs<QVPhotoBaseController>() != nullptr; });
}

bool pickerRound() {
  auto* viewer = topAs<QVPhotoBaseController>();
  if (!viewer) return false;
  viewer->btnPuzzlePressed();
  if (!waitFor([] { return topAs<ThumbsViewSelectController>() != nullptr; })) return false;
  topAs<ThumbsViewSelectController>()->leftButtontab();
  return waitFor([] { return topAs<QVPhotoBaseController>() != nullptr; });
}

bool settingsRound() {
  camera().btnSettingPressed(*camera().toolbar()->btnSetting());
  if (!waitFor([] { return topAs<CameraSettingController>() != nullptr; })) return false;
  topAs<CameraSettingController>()->btnAboutPress();
  if (!waitFor([] { return topAs<CameraSettingController>() == nullptr; })) return false;
  root()->getRootNavigation()->popViewControllerAnimated(false);
  if (!waitFor([] { return topAs<CameraSettingController>() != nullptr; })) return false;
  topAs<CameraSettingController>()->backToCamera();
  return waitFor([] { return top() == root().get(); });
}

// Runs `round` 50 times; prints the figures of round 1 and round 50. False when a round
// failed or memory grew by more than the target.
bool rounds(const char* name, const std::function<bool()>& round) {
  Memory first, last;
  for (int i = 1; i <= kRounds; ++i) {
    if (!round()) {
      std::printf("%-14s round %d: the screen did not open or close\n", name, i);
      return false;
    }
    if (i == 1) first = measure();
  }
  last = measure();
  const double growth = (last.residentMB - first.residentMB) / first.residentMB;
  const bool met = growth <= kTarget;
  std::printf("%-14s resident %.1f MB -> %.1f MB (%+.1f%%), heap in use %.1f MB -> %.1f MB; target <=10%%, %s\n",
              name, first.residentMB, last.residentMB, growth * 100, first.heapMB, last.heapMB,
              met ? "met" : "not met");
  return met;
}

}  // namespace

int main() {
  bench_program::Home home;
  bench_program::Program program;
  // Nothing here reaches a backend.
  kit::HttpClient::setSimulatesNoConnection(true);
  program.start([] { QVSettingManager::set(setting::kClickedAlbum, true); });
  run(2);

  // One photo for the viewer, the editor and the picker to show.
  camera().btnPhotoPressed(*camera().toolbar()->btnPhoto());
  kit::RunLoop::main().runUntil([] { return camera().queuedPhotos() == 0; }, 10);
  run(2);

  bool ok = rounds("viewer", viewerRound);
  camera().btnAlbumPressed(*camera().toolbar()->btnAlbum());
  ok = waitFor([] { return topAs<QVPhotoBaseController>() != nullptr; }) && ok;
  ok = rounds("editor", editorRound) && ok;
  ok = rounds("collage picker", pickerRound) && ok;
  if (auto* viewer = topAs<QVPhotoBaseController>()) viewer->btnbackToCamera();
  ok = waitFor([] { return top() == root().get(); }) && ok;
  ok = rounds("settings", settingsRound) && ok;

  program.stop();
  return ok ? 0 : 1;
}
