// A 4 x 4 colour matrix blended with the original by an intensity: per pixel with
// colour c = (R, G, B, A), o_k = sum_j m[4k + j] * c_j, output intensity * o + (1 -
// intensity) * c. Each group of four is the weights of one output channel.
#pragma once

#include <array>

#include "app/engine/gpu/GlintFilter.h"

class GlintColorMatrixFilter : public GlintFilter {
 public:
  using Matrix = std::array<GLfloat, 16>;

  // Intensity 1 and the identity matrix.
  GlintColorMatrixFilter();

  void setIntensity(GLfloat intensity);
  GLfloat intensity() const { return intensity_; }
  // 16 floats in group order.
  void setColorMatrix(const Matrix& matrix);
  const Matrix& colorMatrix() const { return colorMatrix_; }

 private:
  GLfloat intensity_ = 1;
  Matrix colorMatrix_{};
  GLint colorMatrixUniform_ = -1;
  GLint intensityUniform_ = -1;
};
