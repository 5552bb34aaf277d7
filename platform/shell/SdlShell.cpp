#include "platform/shell/SdlShell.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/GeneralPasteboard.h"
#include "platform/shell/DeviceKeys.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace kit {
namespace {

void setWindowIcon(SDL_Window* window, const std::string& path) {
  if (path.empty()) return;
  std::string error;
  Image icon = decodeImageFile(path, 1.0, &error);
  if (icon.isEmpty()) {
    KIT_LOGE("window icon %s not read: %s", path.c_str(), error.c_str());
    return;
  }
  icon = icon.upright();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(icon.rgba()), icon.pixelWidth(), icon.pixelHeight(), 32,
      int(icon.bytesPerRow()), SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
  SDL_FreeSurface(surface);
}

// The window is presented without OpenGL: the screen is drawn by cairo into memory and
// copied onto SDL's window surface. The engine owns the process's only GL context and
// takes it on whichever thread needs it, the main thread included; a window-side GL
// context current on that thread would keep the engine's from being made current (a
// GLX and an EGL context cannot both be current on one thread). Where the window system
// offers no memory framebuffer (Wayland, KMS) SDL backs the window surface with a GL
// texture of its own; that context is released right after each use, so it is never
// current while the engine runs.
void releaseWindowGL() {
  if (SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(nullptr, nullptr);
}

}  // namespace

struct SdlShell::Impl {
  Options options;
  SDL_Window* window = nullptr;
  cairo_surface_t* surface = nullptr;  // the screen as drawn, the window surface's size
  double zoom = 1;
  bool quit = false;
  bool mouseDown = false, twoFingers = false;
  uint64_t drawnGeneration = 0;
  bool idleDisabled = false;
  std::function<void(const std::string&)> textHandler;

  // Window points per screen point. Pointer positions come in window points, whatever
  // the window's pixel density (a HiDPI drawable is larger than its window); the window
  // may also have been given another size than asked for.
  double windowScale() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    Rect b = Screen::main().bounds();
    if (w <= 0 || h <= 0) return Screen::main().scale() * zoom;
    return std::min(w / b.width(), h / b.height());
  }
  Point toScreen(int x, int y) const {
    double s = windowScale();
    return {x / s, y / s};
  }
  Point mirrored(Point p) const {
    Rect b = Screen::main().bounds();
    return {b.width() - p.x, b.height() - p.y};
  }
  void mouse(TouchPhase phase, int x, int y, bool secondFinger) {
    Point p = toScreen(x, y);
    std::vector<TouchInput> in{{1, phase, p}};
    if (secondFinger) in.push_back({2, phase, mirrored(p)});
    Application::shared().sendTouches(in);
  }
  void draw() {
    drawnGeneration = View::displayGeneration();
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) {
      releaseWindowGL();
      KIT_LOGE("no window surface: %s", SDL_GetError());
      return;
    }
    int w = target->w, h = target->h;
    if (!surface || cairo_image_surface_get_width(surface) != w || cairo_image_surface_get_height(surface) != h) {
      if (surface) cairo_surface_destroy(surface);
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
    Rect b = Screen::main().bounds();
    cairo_t* cr = cairo_create(surface);
    renderScreen(cr, std::min(w / b.width(), h / b.height()));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(surface), w, h, 32, cairo_image_surface_get_stride(surface),
        SDL_PIXELFORMAT_XRGB8888);
    if (drawn) {
      SDL_BlitSurface(drawn, nullptr, target, nullptr);
      SDL_FreeSurface(drawn);
      SDL_UpdateWindowSurface(window);
    }
    releaseWindowGL();
  }
  void key(SDL_Keycode k) {
    if (SDL_IsTextInputActive()) {
      // Typing: keys make text (SDL_TEXTINPUT), editing keys edit.
      switch (k) {
        case SDLK_ESCAPE: quit = true; break;
        case SDLK_BACKSPACE: Keyboard::deleteBackward(); break;
        case SDLK_RETURN: case SDLK_KP_ENTER: Keyboard::pressReturn(); break;
        default: break;
      }
      return;
    }
    switch (k) {
      case SDLK_ESCAPE: quit = true; break;
      case SDLK_PLUS: case SDLK_EQUALS: case SDLK_KP_PLUS: case SDLK_PAGEUP: case SDLK_VOLUMEUP:
        DeviceKeys::press(HardwareKey::VolumeUp);
        break;
      case SDLK_MINUS: case SDLK_KP_MINUS: case SDLK_PAGEDOWN: case SDLK_VOLUMEDOWN:
        DeviceKeys::press(HardwareKey::VolumeDown);
        break;
      case SDLK_h: case SDLK_HOME: DeviceKeys::press(HardwareKey::Home); break;
      case SDLK_r: DeviceKeys::press(HardwareKey::Turn); break;
      case SDLK_UP: DeviceKeys::press(HardwareKey::Portrait); break;
      case SDLK_DOWN: DeviceKeys::press(HardwareKey::UpsideDown); break;
      case SDLK_LEFT: DeviceKeys::press(HardwareKey::LeftEdgeDown); break;
      case SDLK_RIGHT: DeviceKeys::press(HardwareKey::RightEdgeDown); break;
      case SDLK_f: DeviceKeys::press(HardwareKey::Flat); break;
      default: break;
    }
  }
};

SdlShell::SdlShell(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

SdlShell::~SdlShell() {
  Keyboard::shared().setTextInputSwitch(nullptr);
  if (impl_->surface) cairo_surface_destroy(impl_->surface);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->window) SDL_Quit();
}

bool SdlShell::open() {
  // The text system reads the fonts' configuration on a thread of its own once asked
  // for; asked now, that runs while the window opens instead of holding up the first
  // drawing.
  textMeasuringContext();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    KIT_LOGE("no display for the window: %s", SDL_GetError());
    return false;
  }
  Impl& d = *impl_;
  Rect screen = Screen::main().bounds();
  double scale = Screen::main().scale();
  int pixelWidth = int(screen.width() * scale), pixelHeight = int(screen.height() * scale);
  d.zoom = d.options.zoom;
  if (d.zoom <= 0) {
    SDL_Rect usable;
    bool small = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h < pixelHeight + 40;
    d.zoom = small ? 0.5 : 1;
  }
  int ww = int(std::lround(pixelWidth * d.zoom)), wh = int(std::lround(pixelHeight * d.zoom));
  // A window surface in memory, not a GL texture, where the window system has one (see
  // releaseWindowGL).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  d.window = SDL_CreateWindow(d.options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, ww, wh, 0);
  if (!d.window) {
    KIT_LOGE("window not created: %s", SDL_GetError());
    SDL_Quit();
    return false;
  }
  setWindowIcon(d.window, d.options.iconPath);
  SDL_RaiseWindow(d.window);  // in front, with the keyboard focus
  bool surfaceOk = SDL_GetWindowSurface(d.window) != nullptr;
  releaseWindowGL();
  if (!surfaceOk) {
    KIT_LOGE("no surface for the window: %s", SDL_GetError());
    return false;
  }
  SDL_StopTextInput();
  // Text input follows the keyboard: on while a text input is the first responder.
  Keyboard::shared().setTextInputSwitch([](bool on) {
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
  });
  return true;
}

void SdlShell::requestQuit() { impl_->quit = true; }

void SdlShell::setTextInputEnabled(bool on) {
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}

bool SdlShell::isTextInputEnabled() const { return SDL_IsTextInputActive(); }

void SdlShell::setTextHandler(std::function<void(const std::string&)> handler) {
  impl_->textHandler = std::move(handler);
}

bool SdlShell::step(int waitMs) {
  Impl& d = *impl_;
  if (d.quit || !d.window) return false;
  SDL_Event e;
  // Wait briefly for input, then let the main loop run what is due.
  if (SDL_WaitEventTimeout(&e, waitMs)) {
    do {
      switch (e.type) {
        case SDL_QUIT: d.quit = true; break;
        case SDL_KEYDOWN:
          if (!e.key.repeat || e.key.keysym.sym == SDLK_BACKSPACE) d.key(e.key.keysym.sym);
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button != SDL_BUTTON_LEFT || d.mouseDown) break;
          d.mouseDown = true;
          d.twoFingers = (SDL_GetModState() & (KMOD_CTRL | KMOD_SHIFT)) != 0;
          d.mouse(TouchPhase::Began, e.button.x, e.button.y, d.twoFingers);
          break;
        case SDL_MOUSEMOTION:
          if (d.mouseDown)
            d.mouse(TouchPhase::Moved, e.motion.x, e.motion.y, d.twoFingers);
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT || !d.mouseDown) break;
          d.mouseDown = false;
          d.mouse(TouchPhase::Ended, e.button.x, e.button.y, d.twoFingers);
          break;
        case SDL_TEXTINPUT:
          if (d.textHandler) d.textHandler(e.text.text);
          else Keyboard::typeText(e.text.text);
          break;
        case SDL_CLIPBOARDUPDATE: {
          // A copy anywhere on the desktop reaches the program's general pasteboard.
          if (char* text = SDL_GetClipboardText()) {
            std::string copied(text);
            SDL_free(text);
            if (!copied.empty() && copied != GeneralPasteboard::string()) GeneralPasteboard::setString(copied);
          }
          break;
        }
        case SDL_WINDOWEVENT: {
          // Minimising the window is going to the background; restoring it comes back.
          Application& app = Application::shared();
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            d.drawnGeneration = 0;
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && app.applicationState() == Application::State::Active)
            app.enterBackground();
          if (e.window.event == SDL_WINDOWEVENT_RESTORED &&
              app.applicationState() == Application::State::Background)
            app.enterForeground();
          break;
        }
        default: break;
      }
    } while (!d.quit && SDL_PollEvent(&e));
  }
  RunLoop::main().runUntilIdle();
  bool idle = Application::shared().isIdleTimerDisabled();
  if (idle != d.idleDisabled) {
    d.idleDisabled = idle;
    if (idle) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  }
  // Animations move the picture without changing the model: keep drawing while they run.
  if (View::displayGeneration() != d.drawnGeneration || animationsInFlight()) d.draw();
  return !d.quit;
}

void SdlShell::run(const std::function<void()>& onQuit) {
  while (step()) {
  }
  if (onQuit) onQuit();
}

}  // namespace kit
