// The image engine's handle on the one shared GL context. Every GL entry of the engine
// starts with `auto gl = GlintOpenGLESContext::useImageProcessingContext();`, which
// holds the context for that scope (see kit::GLContextGuard: one thread at a time).
#pragma once

#include "platform/gl/GLContext.h"

class GlintOpenGLESContext {
 public:
  static GlintOpenGLESContext& sharedImageProcessingOpenGLESContext();

  // Makes the shared context current on the calling thread until the returned guard
  // goes. A machine without an OpenGL ES 2.0 context ends in the set-up assertion.
  [[nodiscard]] static kit::GLContextGuard useImageProcessingContext();

  // Camera frames can be handed to GL without a detour through an image.
  static bool supportsFastTextureUpload();
  static int maximumTextureSizeForThisDevice();
  static int maximumTextureUnitsForThisDevice();

  // The platform context, created on first use (depth testing off).
  kit::GLContext& context();
  // Finishes the frame drawn into the bound display framebuffer so a reader sees it.
  void presentBufferForDisplay();

 private:
  GlintOpenGLESContext() = default;
};
