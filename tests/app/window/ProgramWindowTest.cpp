// The camera program as a user meets it: the real binary in a real window on an X
// server of the test's own, drawn with real GL, driven by real pointer and key events.
// Every wait is for a condition (a window, a file, pixels, the process's end) with a
// deadline.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <thread>

#include "platform/media/Image.h"
#include "platform/media/ImageCodec.h"
#include "tests/app/window/XDriver.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using window_test::Picture;

constexpr const char* kTitle = "QV Camera";
// The photo the file camera shows: a real one, of strong colours.
constexpr const char* kPhoto = "/usr/share/doc/opencv-doc/examples/data/fruits.jpg";

// How the program is started: its window's size, and whether SDL is made to back the
// window with a GL texture (as it does on Wayland) instead of memory.
struct Launch {
  double zoom;
  bool glWindowSurface;
  const char* name;
};
void PrintTo(const Launch& launch, std::ostream* os) { *os << launch.name; }

// The program, started with its own folders on the test's display.
class Program {
 public:
  Program(const std::string& display, const std::string& root, const Launch& launch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("QV_", 0) == 0 || v.rfind("HOME=", 0) == 0 ||
          v.rfind("XDG_", 0) == 0 || v.rfind("SDL_", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("HOME=" + root);
    env.push_back("QV_HOME=" + root + "/home");
    env.push_back("QV_PHOTOS=" + root + "/photos");
    env.push_back("QV_PASTEBOARDS=" + root + "/pasteboards");
    env.push_back("QV_DEVICE_CONFIG=" + root + "/device.plist");
    env.push_back(std::string("QV_CAMERA=file:") + kPhoto);
    if (const char* r = std::getenv("QV_RESOURCES")) env.push_back(std::string("QV_RESOURCES=") + r);
    if (launch.glWindowSurface) env.push_back("SDL_FRAMEBUFFER_ACCELERATION=opengl");
    std::string zoomText = std::to_string(launch.zoom);
    std::vector<char*> argv{const_cast<char*>(QV_PROGRAM), const_cast<char*>("--zoom"), zoomText.data(), nullptr};
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, QV_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  // The exit status once the process ended, -1 while it runs.
  int exitStatus() {
    if (exited_) return status_;
    int s = 0;
    if (waitpid(pid_, &s, WNOHANG) == pid_) {
      exited_ = true;
      status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    }
    return exited_ ? status_ : -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
};

// Polls `done` until it holds or `seconds` pass.
bool waitUntil(const std::function<bool()>& done, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::vector<fs::path> cameraRoll(const std::string& photos) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(photos + "/Camera Roll", ec))
    if (e.path().extension() == ".jpg" || e.path().extension() == ".JPG") files.push_back(e.path());
  return files;
}

class ProgramWindowTest : public ::testing::TestWithParam<Launch> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xvfb.start(1280, 1200, &error)) << error;
    ASSERT_TRUE(hands.open(xvfb.name())) << "no XTest on " << xvfb.name();
    ASSERT_TRUE(fs::exists(kPhoto)) << kPhoto << " (opencv-doc) missing";
    root = dirs.path();
  }

  double zoom() const { return GetParam().zoom; }
  // Window pixels of a point of the 320 x 568 screen.
  int px(double points) const { return int(std::lround(points * 2 * zoom())); }
  // SDL may replace its window by a new one when it first backs it with GL: follow the
  // title to the one that is shown now.
  unsigned long current() {
    int x, y, w, h;
    if (!window || !hands.geometry(window, &x, &y, &w, &h)) window = hands.findWindow(kTitle);
    return window;
  }
  void tap(double x, double y) { hands.click(current(), px(x), px(y)); }
  Picture grab() { return hands.grab(current()); }
  // Mean colour of a rectangle given in screen points.
  void mean(const Picture& p, double x, double y, double w, double h, double rgb[3]) {
    p.mean(px(x), px(y), px(w), px(h), rgb);
  }

  // Starts the program and waits for its window to show something.
  std::unique_ptr<Program> launch() {
    auto program = std::make_unique<Program>(xvfb.name(), root, GetParam());
    EXPECT_TRUE(program->started());
    window = 0;
    bool shown = waitUntil([&] {
      if (program->exitStatus() >= 0) return true;
      window = hands.findWindow(kTitle);
      return window != 0;
    }, 60);
    EXPECT_TRUE(shown && window) << "no window; exit status " << program->exitStatus();
    return program;
  }

  // The picture in the middle of the screen has the photo's colours (the fruit's
  // oranges and greens: bright and far from grey).
  bool showsThePhoto(const Picture& p) {
    double rgb[3];
    mean(p, 20, 120, 280, 280, rgb);
    double spread = std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]});
    return rgb[0] + rgb[1] + rgb[2] > 200 && spread > 40;
  }
  // The camera's teal shutter button in the middle of its bottom bar.
  bool shutterShown(const Picture& p) {
    double rgb[3];
    mean(p, 150, 536, 20, 14, rgb);
    return rgb[1] > rgb[0] + 50 && rgb[2] > rgb[0] + 40;
  }
  bool whole(const Picture& p) { return p.width == px(320) && p.height == px(568); }
  // The camera page is up, its preview showing the file camera's photo.
  bool cameraShowsThePhoto() {
    Picture p = grab();
    return whole(p) && shutterShown(p) && showsThePhoto(p);
  }
  // What the window showed last, for a failure's message; the picture itself is kept
  // in the working folder as <name>.png.
  std::string seen(const std::string& name) {
    Picture p = grab();
    std::string text = "window " + std::to_string(p.width) + "x" + std::to_string(p.height);
    if (!whole(p)) return text;
    double photo[3], shutter[3];
    mean(p, 20, 120, 280, 280, photo);
    mean(p, 150, 536, 20, 14, shutter);
    auto rgb = [](double c[3]) {
      return "(" + std::to_string(int(c[0])) + "," + std::to_string(int(c[1])) + "," + std::to_string(int(c[2])) + ")";
    };
    std::vector<uint8_t> rgba(size_t(p.width) * size_t(p.height) * 4);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
      rgba[i * 4] = uint8_t(p.pixels[i] >> 16);
      rgba[i * 4 + 1] = uint8_t(p.pixels[i] >> 8);
      rgba[i * 4 + 2] = uint8_t(p.pixels[i]);
      rgba[i * 4 + 3] = 255;
    }
    auto png = kit::encodePNG(kit::Image::fromRGBA(std::move(rgba), p.width, p.height));
    std::ofstream(name + ".png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return text + ", photo area " + rgb(photo) + ", shutter " + rgb(shutter) + ", kept in " +
           (fs::current_path() / (name + ".png")).string();
  }
  // The viewer: the photo, without the camera's shutter.
  bool viewerShowsThePhoto() {
    Picture p = grab();
    return whole(p) && !shutterShown(p) && showsThePhoto(p);
  }

  window_test::VirtualDisplay xvfb;
  window_test::XHands hands;
  kit_test::TempDir dirs;
  std::string root;
  unsigned long window = 0;
};

TEST_P(ProgramWindowTest, WelcomeCameraShotAlbumAndQuitThroughTheWindow) {
  auto program = launch();
  ASSERT_NE(window, 0u);
  int x, y, w = 0, h = 0;
  ASSERT_TRUE(waitUntil([&] { return hands.geometry(current(), &x, &y, &w, &h); }, 30));
  EXPECT_EQ(w, px(320));
  EXPECT_EQ(h, px(568));

  // First launch: the welcome pages, swiped through from right to left until the
  // camera shows.
  ASSERT_FALSE(cameraShowsThePhoto()) << "no welcome pages on the first launch";
  bool camera = waitUntil([&] {
    if (cameraShowsThePhoto()) return true;
    hands.drag(current(), px(290), px(300), px(30), px(300), 8);
    return cameraShowsThePhoto();
  }, 90);
  ASSERT_TRUE(camera) << "the camera did not show the file camera's photo; " << seen("window-first-camera");

  // The shutter saves a JPEG into "Camera Roll", tagged upright for a held phone. A tap
  // the camera did not take yet is given again; one more photo does no harm.
  bool saved = waitUntil([&] {
    if (!cameraRoll(root + "/photos").empty()) return true;
    tap(160, 543);
    return waitUntil([&] { return !cameraRoll(root + "/photos").empty(); }, 10);
  }, 120);
  ASSERT_TRUE(saved) << "no photo in Camera Roll";
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(waitUntil([&] {
    auto files = cameraRoll(root + "/photos");
    std::ifstream in(files.at(0), std::ios::binary);
    jpeg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return kit::readJPEGOrientation(jpeg).has_value();
  }, 30));
  EXPECT_EQ(kit::readJPEGOrientation(jpeg), kit::orientationFromExif(6));

  // The album button opens the viewer on the photo just taken. A tap the camera did not
  // take yet (the thumbnail still flies) is given again, but only once a viewer it did
  // take would have shown, however busy the machine: a second tap would land on it.
  ASSERT_TRUE(waitUntil([&] {
    if (viewerShowsThePhoto()) return true;
    tap(32, 541);
    return waitUntil([&] { return viewerShowsThePhoto(); }, 10);
  }, 120)) << "the viewer did not open; " << seen("window-viewer");

  // Escape quits through the normal path. The server drops the window of a process
  // that ended a moment later: wait for that, or the next launch finds the old window.
  hands.key("Escape");
  ASSERT_TRUE(waitUntil([&] { return program->exitStatus() >= 0; }, 30));
  EXPECT_EQ(program->exitStatus(), 0);
  ASSERT_TRUE(waitUntil([&] { return hands.findWindow(kTitle) == 0; }, 30)) << "the window outlived its program";

  // The settings were kept: the second launch goes straight to the camera.
  program = launch();
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(waitUntil([&] { return cameraShowsThePhoto(); }, 60)) << "no camera on the second launch; " << seen("window-second-camera");
  hands.key("Escape");
  ASSERT_TRUE(waitUntil([&] { return program->exitStatus() >= 0; }, 30));
  EXPECT_EQ(program->exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Window, ProgramWindowTest,
                         ::testing::Values(Launch{1.0, false, "Full"}, Launch{0.5, false, "Half"},
                                           Launch{0.5, true, "HalfOnGLSurface"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
