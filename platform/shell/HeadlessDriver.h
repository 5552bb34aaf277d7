// Drives the program without a display: fingers at screen points, the clock, the
// hardware keys, and screenshots of the screen as PNG. Tests use it with the manual
// clock; the program's --headless mode uses the screenshot.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/shell/DeviceKeys.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

namespace kit {

class HeadlessDriver {
 public:
  // Fingers in screen points; the id tells fingers apart.
  void touchDown(Point p, int finger = 1);
  void touchMove(Point p, int finger = 1);
  void touchUp(Point p, int finger = 1);
  void tap(Point p, int finger = 1);
  // Several fingers changing at once.
  void touches(const std::vector<TouchInput>& inputs);
  // A hardware key, as the window's keys press it.
  void pressKey(HardwareKey key) { DeviceKeys::press(key); }
  // Runs the main loop for `seconds` (manual clock: moves it; real clock: runs what is due).
  void advance(double seconds);
  // The screen at the screen's scale (or `scale` when above 0), after pending layout.
  Image screenshot(double scale = 0) const;
  // Writes the screenshot as PNG; false (and a logged error) when it cannot.
  bool saveScreenshot(const std::string& path, double scale = 0) const;

  // One command of a driving script: "tap X Y", "drag X1 Y1 X2 Y2" (screen points), "key
  // NAME" (volume-up, volume-down, home). False, with a logged error, for a line it does not know.
  bool runCommand(const std::string& line);
  // Follows commands, one a line, from the descriptor `fd` on the main loop (a running
  // program driven by a script through its standard input). "quit", or the end of the
  // input, calls `quit`. Invalidating the returned timer stops following.
  static std::shared_ptr<Timer> followCommands(int fd, std::function<void()> quit);
};

}  // namespace kit
