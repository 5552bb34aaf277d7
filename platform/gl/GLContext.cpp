/*
 * Creates one process-wide OpenGL ES 2.0 context through EGL and lends it to one thread at a time.
 * The constructor opens a display and picks an 8-bit RGBA config. It creates the context and adds
 * a 1 x 1 pbuffer only where surfaceless contexts are missing. It then makes the context current
 * once, reads the renderer string and limits, and unbinds it. acquire and release pair a
 * process-wide recursive mutex with a per-thread depth, so only the outermost guard on a thread
 * binds and unbinds the context. Any set-up failure returns early with available_ still false and
 * error_ naming the step.
 */
#include "platform/gl/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/foundation/Check.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace kit {
namespace {

// A function-local static, so the mutex exists on first use whatever the order of static
// initialisation; it is recursive because nested guards lock it again on the same thread.
std::recursive_mutex& contextLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Guards held by this thread: the context is bound only when this goes from 0 to 1 and unbound
// only when it goes from 1 to 0.
thread_local int guardDepth = 0;

// Extension lists are space-separated names, so a hit counts only when the list start or a space
// comes before it and a space or the terminator comes after it. Otherwise the search resumes n
// bytes on. A null list counts as absent.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    bool startOk = p == list || p[-1] == ' ';
    bool endOk = p[n] == ' ' || p[n] == '\0';
    if (startOk && endOk) return true;
  }
  return false;
}

// The display to render on: Mesa's surfaceless platform needs no window system at all;
// otherwise the default display, where a 1 x 1 pbuffer stands in for a surface.
EGLDisplay openDisplay() {
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (hasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
    // An extension entry point, so it is looked up at run time; when it is missing, or that
    // display fails to initialise, the default display is tried instead.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
    }
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
  return EGL_NO_DISPLAY;
}

}  // namespace

GLContext& GLContext::shared() {
  static GLContext* instance = new GLContext();  // lives for the process
  return *instance;
}

GLContext::GLContext() {
  std::lock_guard<std::recursive_mutex> lock(contextLock());
  EGLDisplay display = openDisplay();
  if (display == EGL_NO_DISPLAY) {
    error_ = "no EGL display";
    return;
  }
  display_ = display;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error_ = "EGL cannot bind the OpenGL ES API";
    return;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,     EGL_RED_SIZE,       8,
                                  EGL_GREEN_SIZE,      8,                  EGL_BLUE_SIZE,
                                  8,                   EGL_ALPHA_SIZE,     8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
    error_ = "no EGL config for OpenGL ES 2.0";
    return;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    error_ = "eglCreateContext failed";
    return;
  }
  context_ = context;
  const char* displayExt = eglQueryString(display, EGL_EXTENSIONS);
  if (!hasExtension(displayExt, "EGL_KHR_surfaceless_context")) {
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
    if (surface == EGL_NO_SURFACE) {
      error_ = "no surfaceless mode and no pbuffer";
      return;
    }
    surface_ = surface;
  }
  // surface_ is a void* so the header needs no EGL types; null means the context runs surfaceless.
  EGLSurface surface = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  if (!eglMakeCurrent(display, surface, surface, context)) {
    error_ = "eglMakeCurrent failed";
    return;
  }
  // The system renders without depth: every pass is a flat quad.
  glDisable(GL_DEPTH_TEST);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  renderer_ = std::string(renderer ? renderer : "") + " / " + (version ? version : "");
  const char* glExt = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  bgraUpload_ = hasExtension(glExt, "GL_EXT_texture_format_BGRA8888");
  // The limits are read while the context is current and kept, so the accessors need no guard.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxTextureUnits_);
  // Unbinds so that another thread's first guard can make the context current; an EGL context
  // current on this thread could not be current there as well.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  available_ = true;
}

bool GLContext::isHeldByCurrentThread() { return guardDepth > 0; }

void GLContext::acquire() {
  contextLock().lock();
  // The lock is taken even for nested calls or an unavailable context, so the unlock in release
  // always balances it.
  if (++guardDepth > 1 || !available_) return;
  EGLSurface surface = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), surface, surface,
                      static_cast<EGLContext>(context_))) {
    // A failed bind is only logged; the depth and the lock stay taken until release.
    KIT_LOGE("eglMakeCurrent failed (0x%x)", eglGetError());
  }
}

void GLContext::release() {
  if (--guardDepth == 0 && available_) {
    // Releasing flushes this thread's commands, so the next holder sees their results.
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   EGL_NO_CONTEXT);
    // A worker thread may never come back (queues come and go): the driver's state for
    // it is freed now rather than left behind. The main thread keeps its own.
    if (!RunLoop::main().isMainThread()) eglReleaseThread();
  }
  contextLock().unlock();
}

GLContextGuard::GLContextGuard() { GLContext::shared().acquire(); }

GLContextGuard::~GLContextGuard() {
  // A moved-from guard has active_ false, so each acquire is released exactly once.
  if (active_) GLContext::shared().release();
}

void glSetupAssertionFailure(const char* message) {
  // __FILE__ and __LINE__ name this function, not the caller that hit the fault.
  checkFailed(__FILE__, __LINE__, message);
}

}  // namespace kit
