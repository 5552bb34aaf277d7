#include "tests/platform/ui/typing/FakeKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kit_test {

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

FakeKeys::~FakeKeys() {
  if (display_) XCloseDisplay(dpy(display_));
}

bool FakeKeys::open() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  int ev, err, major, minor;
  if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) {
    XCloseDisplay(d);
    return false;
  }
  display_ = d;
  return true;
}

void FakeKeys::key(const std::string& keysym) {
  KeyCode code = XKeysymToKeycode(dpy(display_), XStringToKeysym(keysym.c_str()));
  XTestFakeKeyEvent(dpy(display_), code, True, CurrentTime);
  XTestFakeKeyEvent(dpy(display_), code, False, CurrentTime);
  XFlush(dpy(display_));
}

void FakeKeys::movePointerToScreenCenter() {
  Display* d = dpy(display_);
  int screen = DefaultScreen(d);
  XTestFakeMotionEvent(d, screen, DisplayWidth(d, screen) / 2, DisplayHeight(d, screen) / 2,
                       CurrentTime);
  XFlush(d);
}

}  // namespace kit_test
