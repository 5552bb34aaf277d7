/*
 * Compiles a colour-matrix stage on the default vertex shader, looks up its two uniform locations
 * once, and writes each uniform to the program as soon as its setter runs, so the stored value and
 * the GL uniform stay in step. Each setter takes the image-processing context and makes this
 * program current first, because glUniform writes to the current program.
 */
#include "app/engine/gpu/GlintColorMatrixFilter.h"

#include "app/engine/gpu/GlintOpenGLESContext.h"

namespace {

// GL matrices are column-major: group k (output channel k) is column k, and `c * M`
// takes the dot product of c with each column.
const char* const kColorMatrixFragmentShaderString = R"(
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump mat4 colorMatrix;
uniform mediump float intensity;
void main()
{
    mediump vec4 color = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 mixed = color * colorMatrix;
    gl_FragColor = intensity * mixed + (1.0 - intensity) * color;
}
)";

// In group order each output channel takes only its own input channel, so with intensity 1 the
// output equals the input.
constexpr GlintColorMatrixFilter::Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0,
                                                      0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

GlintColorMatrixFilter::GlintColorMatrixFilter() : GlintFilter(kColorMatrixFragmentShaderString) {
  // Looked up after the base constructor linked the program; a missing uniform gives -1.
  colorMatrixUniform_ = filterProgram()->uniformIndex("colorMatrix");
  intensityUniform_ = filterProgram()->uniformIndex("intensity");
  setIntensity(1.0f);
  setColorMatrix(kIdentity);
}

void GlintColorMatrixFilter::setIntensity(GLfloat intensity) {
  intensity_ = intensity;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  useFilterProgram();
  glUniform1f(intensityUniform_, intensity_);
}

void GlintColorMatrixFilter::setColorMatrix(const Matrix& matrix) {
  colorMatrix_ = matrix;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  useFilterProgram();
  glUniformMatrix4fv(colorMatrixUniform_, 1, GL_FALSE, colorMatrix_.data());
}
