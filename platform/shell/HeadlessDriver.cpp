/*
 * Feeds touches, time and hardware keys into the program without a display and captures the screen
 * as PNG. The touch methods send input to the Application and then run the main loop until idle.
 * runCommand sends touches without running the loop, because it is called from a timer already
 * inside it. followCommands reads script lines from a descriptor on a repeating 0.05-second timer.
 */
#include "platform/shell/HeadlessDriver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

namespace kit {

void HeadlessDriver::touchDown(Point p, int finger) { touches({{finger, TouchPhase::Began, p}}); }
void HeadlessDriver::touchMove(Point p, int finger) { touches({{finger, TouchPhase::Moved, p}}); }
void HeadlessDriver::touchUp(Point p, int finger) { touches({{finger, TouchPhase::Ended, p}}); }

void HeadlessDriver::tap(Point p, int finger) {
  touchDown(p, finger);
  touchUp(p, finger);
}

void HeadlessDriver::touches(const std::vector<TouchInput>& inputs) {
  Application::shared().sendTouches(inputs);
  RunLoop::main().runUntilIdle();
}

void HeadlessDriver::advance(double seconds) { RunLoop::main().advance(seconds); }

Image HeadlessDriver::screenshot(double scale) const {
  return kit::screenshot(scale > 0 ? scale : Screen::main().scale());
}

bool HeadlessDriver::saveScreenshot(const std::string& path, double scale) const {
  std::string error;
  std::vector<uint8_t> png = encodePNG(screenshot(scale), &error);
  // An empty encoding counts as failure, and the encoder's error text is logged.
  if (png.empty()) {
    KIT_LOGE("screenshot not encoded: %s", error.c_str());
    return false;
  }
  if (!writeFileAtomic(path, png, 0644)) {
    KIT_LOGE("screenshot not written to %s", path.c_str());
    return false;
  }
  return true;
}

bool HeadlessDriver::runCommand(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "tap") {
    Point p;
    if (in >> p.x >> p.y) {
      // Straight to the application: a script's command runs inside the loop already.
      Application::shared().sendTouches({{1, TouchPhase::Began, p}});
      Application::shared().sendTouches({{1, TouchPhase::Ended, p}});
      return true;
    }
  } else if (verb == "drag") {
    Point from, to;
    if (in >> from.x >> from.y >> to.x >> to.y) {
      constexpr int kSteps = 10;
      Application::shared().sendTouches({{1, TouchPhase::Began, from}});
      for (int i = 1; i <= kSteps; ++i) {
        double f = double(i) / kSteps;
        // f runs from 0.1 to 1.0, so dragging from (0,0) to (100,50) moves through (10,5), (20,10)
        // … (100,50) before lifting at the end point.
        Point p{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        Application::shared().sendTouches({{1, TouchPhase::Moved, p}});
      }
      Application::shared().sendTouches({{1, TouchPhase::Ended, to}});
      return true;
    }
  } else if (verb == "key") {
    std::string name;
    in >> name;
    // The comma operator presses the key and yields true. An unknown name, like missing
    // coordinates above, falls through to the error log.
    if (name == "volume-up") return pressKey(HardwareKey::VolumeUp), true;
    if (name == "volume-down") return pressKey(HardwareKey::VolumeDown), true;
    if (name == "home") return pressKey(HardwareKey::Home), true;
  }
  KIT_LOGE("driver: unknown command \"%s\"", line.c_str());
  return false;
}

std::shared_ptr<Timer> HeadlessDriver::followCommands(int fd, std::function<void()> quit) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto pending = std::make_shared<std::string>();
  auto done = std::make_shared<bool>(false);
  return RunLoop::main().schedule(0.05, true, [fd, quit = std::move(quit), pending, done] {
    if (*done) return;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) pending->append(buffer, size_t(n));
    // Zero means end of input, and any error other than EAGAIN or EINTR also ends following. An
    // interrupted read is retried on the next tick.
    bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    // Only complete lines run. A partial line waits in pending for the next tick and is dropped if
    // input ends first. Lines after "quit" are not run.
    for (size_t end; !*done && (end = pending->find('\n')) != std::string::npos;) {
      std::string line = pending->substr(0, end);
      pending->erase(0, end + 1);
      if (line == "quit") *done = true;
      else if (!line.empty()) HeadlessDriver().runCommand(line);
    }
    if (ended) *done = true;
    // done stays set, so quit runs once and later ticks return at once until the timer is
    // invalidated.
    if (*done) quit();
  });
}

}  // namespace kit
