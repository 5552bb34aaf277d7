#include "tests/app/window/XDriver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace window_test {

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
// The program's windows come and go while the driver looks at them (SDL replaces its
// window when it backs it with GL), so a request can name a window that has just gone.
// Xlib's own handler would end the test process there, leaving its X server and program
// running; every call here reports a failure by its result instead.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool VirtualDisplay::start(int width, int height, std::string* error) {
  // The server picks a free display number itself and writes it to the pipe.
  int fds[2];
  if (pipe(fds) != 0) {
    *error = "no pipe";
    return false;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    *error = "fork failed";
    return false;
  }
  std::string number;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;  // the server ended
    if (c == '\n') {
      close(fds[0]);
      name_ = ":" + number;
      return true;
    }
    number += c;
  }
  close(fds[0]);
  *error = "Xvfb did not start (is the xvfb package installed?)";
  return false;
}

void Picture::mean(int x, int y, int w, int h, double rgb[3]) const {
  double sum[3] = {0, 0, 0};
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      uint32_t p = at(i, j);
      sum[0] += (p >> 16) & 0xff;
      sum[1] += (p >> 8) & 0xff;
      sum[2] += p & 0xff;
    }
  for (int k = 0; k < 3; ++k) rgb[k] = sum[k] / std::max(1, w * h);
}

XHands::~XHands() {
  if (display_) XCloseDisplay(dpy(display_));
}

bool XHands::open(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  int ev, err, major, minor;
  if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) {
    XCloseDisplay(d);
    return false;
  }
  XSetErrorHandler(ignoreErrors);
  display_ = d;
  return true;
}

unsigned long XHands::findWindow(const std::string& title) {
  Display* d = dpy(display_);
  std::vector<Window> todo{DefaultRootWindow(d)};
  while (!todo.empty()) {
    Window w = todo.back();
    todo.pop_back();
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      bool match = title == name;
      XFree(name);
      XWindowAttributes a;
      if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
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

bool XHands::geometry(unsigned long window, int* x, int* y, int* width, int* height) {
  Display* d = dpy(display_);
  XWindowAttributes a;
  bool ok = XGetWindowAttributes(d, window, &a) != 0;
  Window child;
  if (ok) ok = XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, x, y, &child) != 0;
  if (!ok) return false;
  *width = a.width;
  *height = a.height;
  return true;
}

Picture XHands::grab(unsigned long window) {
  Picture picture;
  int x, y, w, h;
  if (!geometry(window, &x, &y, &w, &h)) return picture;
  Display* d = dpy(display_);
  // From the root window: what the screen shows there, as a user sees it.
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.width = w;
  picture.height = h;
  picture.pixels.resize(size_t(w) * size_t(h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) picture.pixels[size_t(j) * size_t(w) + size_t(i)] = uint32_t(XGetPixel(image, i, j)) & 0xffffff;
  XDestroyImage(image);
  return picture;
}

void XHands::moveTo(unsigned long window, int x, int y, unsigned long delayMs) {
  Display* d = dpy(display_);
  int ox = 0, oy = 0, w, h;
  geometry(window, &ox, &oy, &w, &h);
  XTestFakeMotionEvent(d, DefaultScreen(d), ox + x, oy + y, delayMs);
  XFlush(d);
}

void XHands::click(unsigned long window, int x, int y) {
  Display* d = dpy(display_);
  moveTo(window, x, y);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
}

void XHands::drag(unsigned long window, int fromX, int fromY, int toX, int toY, int steps) {
  Display* d = dpy(display_);
  moveTo(window, fromX, fromY);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  // The moves are spaced in time as a hand's are: a swipe's speed is measured.
  // (the server plays each move 10 ms after the one before).
  for (int i = 1; i <= steps; ++i)
    moveTo(window, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, 10);
  XTestFakeButtonEvent(d, 1, False, 10);
  XFlush(d);
}

void XHands::key(const std::string& keysym) {
  Display* d = dpy(display_);
  KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

}  // namespace window_test
