// Key presses and pointer moves sent to the X display through the XTest extension
// (kept apart from the test: the X headers' macros clash with GoogleTest's names).
#pragma once

#include <string>
#include <utility>

namespace kit_test {

class FakeKeys {
 public:
  FakeKeys() = default;
  ~FakeKeys();
  FakeKeys(const FakeKeys&) = delete;
  FakeKeys& operator=(const FakeKeys&) = delete;
  // Opens $DISPLAY; false without a display or without XTest.
  bool open();
  // One press and release of the key with this X keysym name ("a", "BackSpace").
  void key(const std::string& keysym);
  void movePointerToScreenCenter();
  // Whether the top-level window with this title is mapped and viewable.
  bool windowShown(const std::string& title);
  // Gives the keyboard focus to the top-level window with this title: typed keys reach
  // it even when another test's window lies over it on a shared display.
  void focusWindow(const std::string& title);
  // Width and height of the icon (_NET_WM_ICON) of the top-level window with this
  // title; {0, 0} when there is no such window or it has no icon.
  std::pair<long, long> windowIconSize(const std::string& title);

 private:
  void* display_ = nullptr;
};

}  // namespace kit_test
