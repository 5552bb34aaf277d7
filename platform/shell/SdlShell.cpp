#include "platform/shell/SdlShell.h"

#include <SDL.h>
#include <cairo.h>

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

}  // namespace

struct SdlShell::Impl {
  Options options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  cairo_surface_t* surface = nullptr;
  int pixelWidth = 0, pixelHeight = 0;  // the rendered screen
  double zoom = 1;
  bool quit = false;
  bool mouseDown = false, twoFingers = false;
  uint64_t drawnGeneration = 0;
  bool idleDisabled = false;
  std::function<void(const std::string&)> textHandler;

  Point toScreen(int x, int y) const {
    double s = Screen::main().scale() * zoom;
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
    cairo_t* cr = cairo_create(surface);
    renderScreen(cr, Screen::main().scale());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    SDL_UpdateTexture(texture, nullptr, cairo_image_surface_get_data(surface),
                      cairo_image_surface_get_stride(surface));
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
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
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->window) SDL_Quit();
}

bool SdlShell::open() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    KIT_LOGE("no display for the window: %s", SDL_GetError());
    return false;
  }
  Impl& d = *impl_;
  Rect screen = Screen::main().bounds();
  double scale = Screen::main().scale();
  d.pixelWidth = int(screen.width() * scale);
  d.pixelHeight = int(screen.height() * scale);
  d.zoom = d.options.zoom;
  if (d.zoom <= 0) {
    SDL_Rect usable;
    bool small = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h < d.pixelHeight + 40;
    d.zoom = small ? 0.5 : 1;
  }
  int ww = int(std::lround(d.pixelWidth * d.zoom)), wh = int(std::lround(d.pixelHeight * d.zoom));
  d.window = SDL_CreateWindow(d.options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, ww, wh, 0);
  if (!d.window) {
    KIT_LOGE("window not created: %s", SDL_GetError());
    SDL_Quit();
    return false;
  }
  setWindowIcon(d.window, d.options.iconPath);
  SDL_RaiseWindow(d.window);  // in front, with the keyboard focus
  d.renderer = SDL_CreateRenderer(d.window, -1, 0);
  if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  if (!d.renderer) {
    KIT_LOGE("no renderer for the window: %s", SDL_GetError());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                d.pixelWidth, d.pixelHeight);
  d.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.pixelWidth, d.pixelHeight);
  SDL_StopTextInput();
  // Text input follows the keyboard: on while a text input is the first responder.
  Keyboard::shared().setTextInputSwitch([](bool on) {
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
  });
  return d.texture && cairo_surface_status(d.surface) == CAIRO_STATUS_SUCCESS;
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
  // Mouse positions are in window pixels; the texture is scaled to the window.
  double toRendered = 1 / d.zoom;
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
          d.mouse(TouchPhase::Began, int(e.button.x * toRendered), int(e.button.y * toRendered), d.twoFingers);
          break;
        case SDL_MOUSEMOTION:
          if (d.mouseDown)
            d.mouse(TouchPhase::Moved, int(e.motion.x * toRendered), int(e.motion.y * toRendered), d.twoFingers);
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT || !d.mouseDown) break;
          d.mouseDown = false;
          d.mouse(TouchPhase::Ended, int(e.button.x * toRendered), int(e.button.y * toRendered), d.twoFingers);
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
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) d.drawnGeneration = 0;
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
