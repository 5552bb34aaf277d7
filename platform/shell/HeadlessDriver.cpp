#include "platform/shell/HeadlessDriver.h"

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

}  // namespace kit
