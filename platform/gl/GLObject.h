// Owning holders for GL object names. A holder deletes its texture or framebuffer when it
// goes, under the context guard, so a stage's GL objects cannot leak or be deleted twice
// whatever path releases the stage. Move-only; an empty holder (name 0) deletes nothing.
#pragma once

#include <GLES2/gl2.h>

#include <utility>

namespace kit {

enum class GLObjectKind { Texture, Framebuffer };

template <GLObjectKind Kind>
class GLObject {
 public:
  GLObject() = default;
  // Takes over a name made elsewhere (0 for none).
  explicit GLObject(GLuint adopted) : name_(adopted) {}
  // A fresh name from GL (the caller holds the context guard or this takes it).
  static GLObject generate();
  ~GLObject() { reset(); }

  GLObject(const GLObject&) = delete;
  GLObject& operator=(const GLObject&) = delete;
  GLObject(GLObject&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GLObject& operator=(GLObject&& other) noexcept {
    if (this != &other) {
      reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }

  GLuint get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  // Deletes the held object (if any) and holds nothing.
  void reset();
  // Gives the name up without deleting it.
  GLuint release() { return std::exchange(name_, 0); }

 private:
  GLuint name_ = 0;
};

using GLTextureObject = GLObject<GLObjectKind::Texture>;
using GLFramebufferObject = GLObject<GLObjectKind::Framebuffer>;

}  // namespace kit
