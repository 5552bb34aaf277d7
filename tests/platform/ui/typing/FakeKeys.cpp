/*
 * Drives a live X server through Xlib and the XTest extension. open connects to the default
 * display and keeps it only when XTest is present; every other method uses that connection
 * directly, so open must succeed first, and the destructor closes it. Key presses, pointer moves
 * and focus changes go to the server as if they came from a user. Windows are found by exact title
 * in a walk of the window tree, then checked for visibility or read for their icon size.
 */
#include "tests/platform/ui/typing/FakeKeys.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <vector>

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
    // Without XTest the fresh connection is closed and `display_` stays unset.
    XCloseDisplay(d);
    return false;
  }
  display_ = d;
  return true;
}

void FakeKeys::key(const std::string& keysym) {
  KeyCode code = XKeysymToKeycode(dpy(display_), XStringToKeysym(keysym.c_str()));
  // A press then a release, both stamped CurrentTime. The flush sends them to the server at once.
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

namespace {
// The top-level window with this title on the display, 0 when there is none.
Window windowTitled(Display* d, const std::string& title) {
  // Depth-first with a stack, so a window's last child is visited first. The first window whose
  // name equals the title is returned, and every name and child list is freed.
  std::vector<Window> todo{DefaultRootWindow(d)};
  while (!todo.empty()) {
    Window w = todo.back();
    todo.pop_back();
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      bool match = title == name;
      XFree(name);
      if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n; ++i) todo.push_back(children[i]);
      if (children) XFree(children);
    }
  }
  return 0;
}
}  // namespace

bool FakeKeys::windowShown(const std::string& title) {
  Display* d = dpy(display_);
  Window w = windowTitled(d, title);
  XWindowAttributes attributes;
  // IsViewable needs the window and every ancestor mapped.
  return w && XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

void FakeKeys::focusWindow(const std::string& title) {
  Display* d = dpy(display_);
  if (Window w = windowTitled(d, title)) XSetInputFocus(d, w, RevertToParent, CurrentTime);
  // XSync waits until the server has handled the request. When no window matches, nothing is asked
  // for.
  XSync(d, False);
}

std::pair<long, long> FakeKeys::windowIconSize(const std::string& title) {
  Display* d = dpy(display_);
  Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
  Window w = windowTitled(d, title);
  if (!w) return {0, 0};
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::pair<long, long> size{0, 0};
  // Asks for just the first two 32-bit items of _NET_WM_ICON, which hold the width and height;
  // Xlib hands format-32 data back as longs. If the property is absent or shorter, {0,0} is
  // returned.
  if (XGetWindowProperty(d, w, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 2) {
    auto* v = reinterpret_cast<long*>(data);
    size = {v[0], v[1]};
  }
  if (data) XFree(data);
  return size;
}

}  // namespace kit_test
