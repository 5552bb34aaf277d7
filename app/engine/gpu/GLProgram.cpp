/*
 * Wraps one GL program object: the constructor compiles and attaches both shaders, addAttribute
 * binds each name to the next free location, and link must come after every addAttribute because
 * bound locations only take effect when the program is linked. Each method that touches GL first
 * calls useImageProcessingContext and keeps its result for the call. linkedStageProgram runs this
 * sequence for a filter stage, so position gets location 0 and inputTextureCoordinate location 1.
 * The two free helpers bind a texture to a sampler unit and draw the four-vertex quad.
 */
#include "app/engine/gpu/GLProgram.h"

#include <algorithm>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "platform/foundation/Log.h"

namespace {

// Returns an empty string for object 0 and for a log of length 1 or less, since the reported
// length counts the terminating NUL.
std::string infoLog(GLuint object, bool isProgram) {
  if (!object) return {};
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 1) return {};
  std::string log(size_t(length), '\0');
  GLsizei written = 0;
  if (isProgram) {
    glGetProgramInfoLog(object, length, &written, log.data());
  } else {
    glGetShaderInfoLog(object, length, &written, log.data());
  }
  // Trims to the characters actually written, dropping the NUL: a reported length of 12 leaves 11
  // characters.
  log.resize(size_t(std::max<GLsizei>(written, 0)));
  return log;
}

}  // namespace

GLProgram::GLProgram(const std::string& vertexShaderString, const std::string& fragmentShaderString) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  program_ = glCreateProgram();
  // A compile failure is only logged; the shader is attached anyway, and linking then fails and
  // reports its own log.
  if (!compileShader(&vertShader_, GL_VERTEX_SHADER, vertexShaderString)) {
    KIT_LOGE("Failed to compile vertex shader");
  }
  if (!compileShader(&fragShader_, GL_FRAGMENT_SHADER, fragmentShaderString)) {
    KIT_LOGE("Failed to compile fragment shader");
  }
  glAttachShader(program_, vertShader_);
  glAttachShader(program_, fragShader_);
}

GLProgram::~GLProgram() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // Either shader may already be 0, because a successful link deletes both.
  if (vertShader_) glDeleteShader(vertShader_);
  if (fragShader_) glDeleteShader(fragShader_);
  if (program_) glDeleteProgram(program_);
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const std::string& source) {
  *shader = glCreateShader(type);
  const GLchar* text = source.c_str();
  glShaderSource(*shader, 1, &text, nullptr);
  glCompileShader(*shader);
  GLint status = 0;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    std::string log = infoLog(*shader, false);
    if (!log.empty()) KIT_LOGE("Shader compile log:\n%s", log.c_str());
  }
  return status == GL_TRUE;
}

void GLProgram::addAttribute(const std::string& attributeName) {
  // A name that is already present keeps its first location; it is not bound a second time.
  if (std::find(attributes_.begin(), attributes_.end(), attributeName) != attributes_.end()) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  attributes_.push_back(attributeName);
  // The location is the name's index in attributes_, so the first name added gets 0, the second 1.
  glBindAttribLocation(program_, GLuint(attributes_.size() - 1), attributeName.c_str());
}

GLuint GLProgram::attributeIndex(const std::string& attributeName) const {
  auto it = std::find(attributes_.begin(), attributes_.end(), attributeName);
  // Names never added give the all-ones GLuint.
  return it == attributes_.end() ? GLuint(-1) : GLuint(it - attributes_.begin());
}

GLint GLProgram::uniformIndex(const std::string& uniformName) const {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // GL returns -1 for a name that is not an active uniform of the linked program.
  return glGetUniformLocation(program_, uniformName.c_str());
}

bool GLProgram::link() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glLinkProgram(program_);
  GLint status = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &status);
  // On failure the shaders are kept, so their compile logs can still be read afterwards, as
  // linkedStageProgram does.
  if (status != GL_TRUE) return false;
  if (vertShader_) {
    // After a successful link the shader objects are no longer needed; zeroing the handles makes
    // the destructor skip them and the shader log getters return empty.
    glDeleteShader(vertShader_);
    vertShader_ = 0;
  }
  if (fragShader_) {
    glDeleteShader(fragShader_);
    fragShader_ = 0;
  }
  return true;
}

void GLProgram::use() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glUseProgram(program_);
}

void GLProgram::validate() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glValidateProgram(program_);
  std::string log = infoLog(program_, true);
  if (!log.empty()) KIT_LOG("Program validate log: %s", log.c_str());
}

std::string GLProgram::programLog() const {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  return infoLog(program_, true);
}

std::string GLProgram::vertexShaderLog() const {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  return infoLog(vertShader_, false);
}

std::string GLProgram::fragmentShaderLog() const {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  return infoLog(fragShader_, false);
}

std::unique_ptr<GLProgram> GLProgram::linkedStageProgram(const std::string& vertexShaderString,
                                                         const std::string& fragmentShaderString) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto program = std::make_unique<GLProgram>(vertexShaderString, fragmentShaderString);
  program->addAttribute("position");
  program->addAttribute("inputTextureCoordinate");
  if (!program->link()) {
    KIT_LOGE("Program link log: %s", program->programLog().c_str());
    KIT_LOGE("Fragment shader compile log: %s", program->fragmentShaderLog().c_str());
    KIT_LOGE("Vertex shader compile log: %s", program->vertexShaderLog().c_str());
    // The program is dropped before the assertion failure is reported, so if that call returns,
    // the caller receives null.
    program.reset();
    kit::glSetupAssertionFailure("Filter shader link failed");
  }
  return program;
}

void glintBindSampler(GLuint texture, int unit, GLint uniform) {
  KIT_CHECK_GL_CONTEXT("binding a filter input");
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture);
  // The unit number both selects the texture unit and is written to the sampler uniform: unit 1
  // binds GL_TEXTURE1 and sets the sampler to 1.
  glUniform1i(uniform, unit);
}

void glintDrawQuad(GLint positionAttribute, GLint textureCoordinateAttribute, const GLfloat* vertices,
                   const GLfloat* textureCoordinates) {
  KIT_CHECK_GL_CONTEXT("drawing a filter pass");
  // With no array buffer bound, the attribute pointers are addresses in client memory rather than
  // offsets into a buffer.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(GLuint(textureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0, textureCoordinates);
  // Four vertices drawn as a triangle strip form the two triangles of the quad.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
