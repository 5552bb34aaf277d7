// A virtual X display of the test's own and the user's hands on it: the real X server
// (Xvfb) on a free display number, real pointer and key events through the XTest
// extension, and the window's pixels as the server holds them. Kept apart from the
// tests: the X headers' macros clash with GoogleTest's names.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace window_test {

// An Xvfb server started for this process and stopped with it.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // Starts the server with one screen of this size; false (with `error`) when it does not
  // come up within the deadline.
  bool start(int width, int height, std::string* error);
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The pixels of a window, 0xRRGGBB, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // Mean red, green and blue of a rectangle (each 0..255).
  void mean(int x, int y, int w, int h, double rgb[3]) const;
};

class XHands {
 public:
  XHands() = default;
  ~XHands();
  XHands(const XHands&) = delete;
  XHands& operator=(const XHands&) = delete;
  // Connects to the display; false without it or without XTest.
  bool open(const std::string& display);
  // The mapped top-level window with this title, 0 when there is none (yet).
  unsigned long findWindow(const std::string& title);
  // The window's size and its position on the screen; false once it is gone.
  bool geometry(unsigned long window, int* x, int* y, int* width, int* height);
  Picture grab(unsigned long window);
  // Pointer actions at window coordinates.
  void click(unsigned long window, int x, int y);
  void drag(unsigned long window, int fromX, int fromY, int toX, int toY, int steps);
  void key(const std::string& keysym);

 private:
  void moveTo(unsigned long window, int x, int y, unsigned long delayMs = 0);
  void* display_ = nullptr;
};

}  // namespace window_test
