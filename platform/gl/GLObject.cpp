/*
 * Implements generate and reset for the two object kinds, each under its own GLContextGuard, which
 * nests when the caller holds one already.
 */
#include "platform/gl/GLObject.h"

#include "platform/gl/GLContext.h"

namespace kit {

template <GLObjectKind Kind>
GLObject<Kind> GLObject<Kind>::generate() {
  GLContextGuard gl;
  GLuint name = 0;
  if constexpr (Kind == GLObjectKind::Texture) {
    glGenTextures(1, &name);
  } else {
    glGenFramebuffers(1, &name);
  }
  return GLObject(name);
}

template <GLObjectKind Kind>
void GLObject<Kind>::reset() {
  // An empty holder returns before taking the guard, so dropping empty holders never touches the
  // lock.
  if (!name_) return;
  GLContextGuard gl;
  if constexpr (Kind == GLObjectKind::Texture) {
    glDeleteTextures(1, &name_);
  } else {
    glDeleteFramebuffers(1, &name_);
  }
  name_ = 0;
}

template class GLObject<GLObjectKind::Texture>;
template class GLObject<GLObjectKind::Framebuffer>;

}  // namespace kit
