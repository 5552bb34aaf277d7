// A GL program built from a vertex and a fragment shader text. Attributes are bound to
// the position at which they were added, so callers know their locations before link.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

class GLProgram {
 public:
  // Compiles and attaches both shaders (not yet linked). A shader that does not compile
  // logs its compile log; the failure surfaces at link().
  GLProgram(const std::string& vertexShaderString, const std::string& fragmentShaderString);
  ~GLProgram();
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;

  // Appends the name if absent and binds it to its list position; call before link().
  void addAttribute(const std::string& attributeName);
  // The name's list position, -1 when it was never added.
  GLuint attributeIndex(const std::string& attributeName) const;
  // The uniform's location, -1 when the linked program has no such uniform.
  GLint uniformIndex(const std::string& uniformName) const;

  // True on success, after which both shader objects are released.
  bool link();
  void use();
  // Logs the validation log.
  void validate();

  // Info logs of the program and the two shaders ("" when empty).
  std::string programLog() const;
  std::string vertexShaderLog() const;
  std::string fragmentShaderLog() const;

  GLuint program() const { return program_; }

  // A program with the attributes `position` (location 0) and `inputTextureCoordinate`
  // (location 1), linked. A link failure logs the three logs and ends in the set-up
  // assertion "Filter shader link failed".
  static std::unique_ptr<GLProgram> linkedStageProgram(const std::string& vertexShaderString,
                                                       const std::string& fragmentShaderString);

 private:
  bool compileShader(GLuint* shader, GLenum type, const std::string& source);

  std::vector<std::string> attributes_;
  GLuint program_ = 0;
  GLuint vertShader_ = 0;
  GLuint fragShader_ = 0;
};

// Binds `texture` on texture unit `unit` and points the sampler `uniform` at that unit.
void glintBindSampler(GLuint texture, int unit, GLint uniform);
// Draws four points (bottom-left, bottom-right, top-left, top-right) as a triangle strip
// from client arrays of 2-D vertices and texture coordinates.
void glintDrawQuad(GLint positionAttribute, GLint textureCoordinateAttribute, const GLfloat* vertices,
                   const GLfloat* textureCoordinates);
