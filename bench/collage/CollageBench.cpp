// Figures for composing and saving a nine-photo collage at full output size (device
// type 11, nine full-screen photos of 960 x 720 and 720 x 960 in the photo store):
//   style 0 with filters on, style 3 (frames, scattered and tilted cells), style 5
//   (papers, cell and main frames), style 4 (one-column waterfall).
// Stages: factory build, first layout (frame images included), filter pass, save render
// at 2.0 (640 x 1028 on the 568-point screen; the whole content for the waterfall) and
// the JPEG written into a temporary photo library. Each case runs in a process of its
// own so that its peak resident memory (VmHWM) is its own. The limit case draws the
// nine photos into one bitmap of the output size with Cairo and encodes it as JPEG.
// Targets: under 1 s per collage, peak resident memory under 300 MB.
//
//   collage_bench            every case, one child process each
//   collage_bench CASE       one case: 0, 3, 5, 4 or "limit"
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/PuzzleModelFactory.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/SelectImage.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

long peakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

std::string setUp() {
  std::string tmpl = (fs::temp_directory_path() / "qvbench-collage-XXXXXX").string();
  std::string dir = ::mkdtemp(tmpl.data());
  ::setenv("QV_HOME", (dir + "/home").c_str(), 1);
  ::setenv("QV_PHOTOS", (dir + "/photos").c_str(), 1);
  kit::Paths::reload();
  kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary, kit::AuthorizationStatus::Authorized);
  kit::Screen::main().configure({320, 568}, 2);
  kit::Device::set("machineName", kit::Value("iPhone3,1"));  // device type 11
  kit::Clock::useManual();
  kit::RunLoop::main().adoptCurrentThread();
  return dir;
}

// Nine full-screen photos, landscape and portrait in turn, from the Debian photographs.
std::vector<kit::Image> photos() {
  static const char* kNames[] = {"fruits.jpg", "messi5.jpg", "butterfly.jpg", "building.jpg", "home.jpg",
                                 "starry_night.jpg", "squirrel_cls.jpg", "baboon.jpg", "orange.jpg"};
  std::vector<kit::Image> out;
  for (int i = 0; i < 9; ++i) {
    kit::Image img = kit::decodeImageFile(std::string("/usr/share/doc/opencv-doc/examples/data/") + kNames[i]).upright();
    if (img.isEmpty()) img = kit::Image::filled(800, 600, {uint8_t(30 * i), 120, 200, 255});
    const bool landscape = i % 2 == 0;
    out.push_back(img.resized(landscape ? 960 : 720, landscape ? 720 : 960, kit::ResizeFilter::Area));
  }
  return out;
}

void drain(void (*add)(QVPuzzleQueue::Task)) {
  std::atomic<bool> done{false};
  add([&done] { done = true; });
  kit::RunLoop::main().runUntil([&done] { return done.load(); }, 120);
  kit::RunLoop::main().runUntilIdle();
}

bool writeToLibrary(const kit::Image& image) {
  auto library = kit::PhotoLibrary::create();
  bool finished = false, ok = false;
  library->writeImageToSavedPhotosAlbum(image, image.orientation(),
                                        [&](const std::string&, const std::optional<kit::PhotoError>& error) {
                                          ok = !error;
                                          finished = true;
                                        });
  kit::RunLoop::main().runUntil([&] { return finished; }, 120);
  return ok;
}

int runStyle(int styleId) {
  const std::string dir = setUp();
  std::vector<SelectImagePtr> items;
  for (auto& p : photos()) {
    auto item = std::make_shared<SelectImage>();
    item->setImage(p);
    items.push_back(item);
  }
  PuzzleImageFactory::getInstance().setImageArray(items);
  QVPuzzleQueue::Init();
  QVPuzzleQueue::ResourceInit();
  const auto start = Clock::now();

  auto t = Clock::now();
  PuzzleModelFactory factory(&PuzzleImageFactory::getInstance());
  const int index = factory.reInitFactoryWithLastStyleEnum(styleId);
  const double build = since(t);
  if (index < 0 || factory.getStyleEnumByIndex(index) != styleId) {
    std::printf("style %d: not offered\n", styleId);
    return 1;
  }
  auto c = factory.controller(index);
  if (factory.getCurruntFilterTYpe(index) == 0) c->RandomProcessFilter();  // filters on

  t = Clock::now();
  kit::RunLoop::main().advance(0.45);  // the layout animation ends, frames are queued
  drain(QVPuzzleQueue::ResourceAddTask);
  const double layout = since(t);

  t = Clock::now();
  drain(QVPuzzleQueue::AddTask);
  const double filters = since(t);

  t = Clock::now();
  const kit::Image image = c->getSaveImage();
  const double render = since(t);

  t = Clock::now();
  const bool saved = writeToLibrary(image);
  const double jpeg = since(t);

  std::printf("style %d (%s): build %.0f ms, first layout %.0f ms, filter pass %.0f ms, save render %.0f ms "
              "(%d x %d), JPEG into the library %.0f ms%s; total %.0f ms; peak resident %.0f MB\n",
              styleId, factory.getStyleNameByIndex(index).c_str(), build, layout, filters, render, image.pixelWidth(),
              image.pixelHeight(), jpeg, saved ? "" : " (NOT saved)", since(start), peakKiB() / 1024.0);
  QVPuzzleQueue::Destroy();
  QVPuzzleQueue::ResourceDestroy();
  fs::remove_all(dir);
  return saved ? 0 : 1;
}

int runLimit() {
  const std::string dir = setUp();
  const std::vector<kit::Image> all = photos();
  const auto start = Clock::now();
  auto t = Clock::now();
  const int W = 640, H = 1028;
  kit::Image sheet = kit::drawImageOfSize(W, H, 1, [&](kit::GraphicsContext& g) {
    for (int i = 0; i < 9; ++i) {
      const double w = W / 3.0, h = H / 3.0;
      g.drawImage(all[size_t(i)], {(i % 3) * w, (i / 3) * h, w, h});
    }
  });
  const double draw = since(t);
  t = Clock::now();
  const auto bytes = kit::encodeJPEG(sheet, 0.9);
  const double encode = since(t);
  std::printf("limit: Cairo draws nine photos into %d x %d in %.0f ms, JPEG encoding %.0f ms (%zu bytes); "
              "total %.0f ms; peak resident %.0f MB\n",
              W, H, draw, encode, bytes.size(), since(start), peakKiB() / 1024.0);
  fs::remove_all(dir);
  return bytes.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string which = argv[1];
    return which == "limit" ? runLimit() : runStyle(std::atoi(which.c_str()));
  }
  int failures = 0;
  for (const char* which : {"0", "3", "5", "4", "limit"}) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl("/proc/self/exe", argv[0], which, static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  return failures ? 1 : 0;
}
