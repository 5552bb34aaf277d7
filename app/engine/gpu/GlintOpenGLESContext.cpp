/*
 * Hands out the engine's one context object and reads device limits from the platform's shared GL
 * context. Every query goes through context(), so a missing context reaches the set-up assertion
 * before any limit is read.
 */
#include "app/engine/gpu/GlintOpenGLESContext.h"

#include <GLES2/gl2.h>

#include "platform/foundation/Log.h"

GlintOpenGLESContext& GlintOpenGLESContext::sharedImageProcessingOpenGLESContext() {
  static GlintOpenGLESContext instance;
  return instance;
}

kit::GLContext& GlintOpenGLESContext::context() {
  kit::GLContext& context = kit::GLContext::shared();
  // On failure the EGL error is logged before the assertion, and the reference is still returned
  // afterwards.
  if (!context.isAvailable()) {
    KIT_LOGE("EGL: %s", context.lastError().c_str());
    kit::glSetupAssertionFailure(
        "Unable to create an OpenGL ES 2.0 context. The Glint framework requires OpenGL ES "
        "2.0 support to work.");
  }
  return context;
}

kit::GLContextGuard GlintOpenGLESContext::useImageProcessingContext() {
  // Called only for its check, so a context that cannot be had fails here, before the guard
  // exists.
  sharedImageProcessingOpenGLESContext().context();
  return kit::GLContextGuard();
}

bool GlintOpenGLESContext::supportsFastTextureUpload() {
  return kit::GLContext::shared().isAvailable();
}

int GlintOpenGLESContext::maximumTextureSizeForThisDevice() {
  return sharedImageProcessingOpenGLESContext().context().maxTextureSize();
}

int GlintOpenGLESContext::maximumTextureUnitsForThisDevice() {
  return sharedImageProcessingOpenGLESContext().context().maxTextureUnits();
}

void GlintOpenGLESContext::presentBufferForDisplay() {
  auto gl = useImageProcessingContext();
  glFlush();
}
