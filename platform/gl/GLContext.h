// The one process-wide OpenGL ES 2.0 context (EGL on Mesa, no window needed) and the
// guard that lends it to one thread at a time.
//
// GL state is not thread-safe and an EGL context can be current on only one thread, so
// every top-level GL entry (one push through a filter chain, one read-back, one upload,
// one offline operation) holds a GLContextGuard: it takes a process-wide recursive lock,
// makes the context current on the calling thread, and on leaving the outermost guard
// finishes the thread's commands and releases the context for the next thread.
#pragma once

#include <string>

#include "platform/foundation/Check.h"

namespace kit {

class GLContext {
 public:
  // The shared context, created on first use. Never destroyed.
  static GLContext& shared();

  // Whether EGL gave an OpenGL ES 2.0 context. When false, lastError() says why and the
  // guard leaves nothing current (callers treat that as a set-up fault).
  bool isAvailable() const { return available_; }
  const std::string& lastError() const { return error_; }

  // The renderer and version strings of the context ("" when unavailable).
  const std::string& renderer() const { return renderer_; }
  // Whether the driver takes BGRA bytes directly (GL_EXT_texture_format_BGRA8888).
  bool supportsBGRAUpload() const { return bgraUpload_; }
  int maxTextureSize() const { return maxTextureSize_; }
  int maxTextureUnits() const { return maxTextureUnits_; }

  // Whether the calling thread holds the guard at the moment.
  static bool isHeldByCurrentThread();

 private:
  GLContext();
  friend class GLContextGuard;
  void acquire();
  void release();

  bool available_ = false;
  bool bgraUpload_ = false;
  int maxTextureSize_ = 0;
  int maxTextureUnits_ = 0;
  std::string error_;
  std::string renderer_;
  void* display_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;  // a 1 x 1 pbuffer where the display has no surfaceless mode
};

// Holds the shared context for the current scope. Nests freely on one thread; other
// threads wait until the outermost guard on the holding thread is gone.
class GLContextGuard {
 public:
  GLContextGuard();
  ~GLContextGuard();
  GLContextGuard(const GLContextGuard&) = delete;
  GLContextGuard& operator=(const GLContextGuard&) = delete;
  GLContextGuard(GLContextGuard&& other) noexcept : active_(other.active_) { other.active_ = false; }
  GLContextGuard& operator=(GLContextGuard&&) = delete;

 private:
  bool active_ = true;
};

// Ends the process after a GL set-up fault (no context, a program that does not link,
// an incomplete framebuffer), once the caller has logged why: a failed check (Check.h)
// naming `message`.
[[noreturn]] void glSetupAssertionFailure(const char* message);

}  // namespace kit

// Stops unless the calling thread holds the context guard: for GL work that relies on
// state set up under the caller's guard (the bound texture, framebuffer or program).
#define KIT_CHECK_GL_CONTEXT(what) \
  KIT_CHECK_THREAD(::kit::GLContext::isHeldByCurrentThread(), what " outside the GL context guard")
