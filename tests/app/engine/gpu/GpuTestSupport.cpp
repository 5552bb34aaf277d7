/*
 * Reads GPU state back for the tests; each function takes the image-processing context for its own
 * span, and the texture helpers attach the texture to a temporary framebuffer that they unbind and
 * delete before returning.
 */
#include "tests/app/engine/gpu/GpuTestSupport.h"

#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "platform/gl/GLTexture.h"

namespace gpu_test {

kit::Image readTexture(GLuint texture, int width, int height) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Level 0 of the texture becomes colour attachment 0, so reading the framebuffer reads the
  // texture.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  kit::Image image = kit::glReadFramebuffer(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  return image;
}

bool textureIsRenderable(GLuint texture) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // A texture with no storage leaves the framebuffer incomplete.
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  return complete;
}

std::vector<GLfloat> uniformFloats(const GlintFilter& stage, const char* name, int count) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // Each value starts at -99, which stays when the uniform is not found.
  std::vector<GLfloat> values(size_t(count), -99);
  const GLuint program = stage.filterProgram()->program();
  const GLint location = glGetUniformLocation(program, name);
  // A location of -1 means the program has no active uniform of that name.
  if (location >= 0) glGetUniformfv(program, location, values.data());
  return values;
}

GLint uniformInt(const GlintFilter& stage, const char* name) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLint value = -99;
  const GLuint program = stage.filterProgram()->program();
  const GLint location = glGetUniformLocation(program, name);
  // Same -1 check as above, reading one int.
  if (location >= 0) glGetUniformiv(program, location, &value);
  return value;
}

}  // namespace gpu_test
