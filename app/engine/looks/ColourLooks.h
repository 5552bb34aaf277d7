// The single-pass colour looks of the catalogue: tone curves after a colour matrix, the
// vignetted curves, the three velvet looks, the grey look, the texture-blend looks and
// the animated film look. Each is one shader stage that turns the sensor's landscape
// frame upright; a curve or texture image sits in input slot 1 (sampler
// inputImageTexture2), loaded by the catalogue or, where said, by the look itself.
//
// Curve images: 256 (or more) pixels wide; pixel x holds in its red, green and blue bytes
// the output of the red, green and blue curve for input level x. The identity curve
// (x, x, x) gives the input back.
#pragma once

#include <array>

#include "app/engine/gpu/BaseImageFilter.h"

// What these looks share: each turns the frame upright (the base's rotating coordinates
// and size swap), and may load texture images of its own.
class ColourLookBase : public BaseImageFilter {
 public:
  using BaseImageFilter::BaseImageFilter;

 protected:
  // Loads one of the look's own texture images into slot 1; false (logged) when the
  // image is missing or undecodable.
  bool loadOwnTexture(const char* name);
  // The uniform location, kept once at init.
  GLint keepUniform(const char* name) const;
  void loadMatrix(GLint location, const GLfloat* matrix);
};

// A look with a colour matrix `colorMat` (Curve2D and the velvet looks).
class MatrixLook : public ColourLookBase {
 public:
  // 16 floats in column order; shows from the next frame.
  void setMatrix(const GLfloat* matrix);

 protected:
  explicit MatrixLook(const char* fragmentShader);
  GLint colorMatUniform_ = -1;
};

class Curve2D : public MatrixLook {
 public:
  Curve2D();
};

class CurveDarkCorner : public ColourLookBase {
 public:
  CurveDarkCorner();
  void setParamGradientStartGradientEnd(const GLfloat* matrix, GLfloat start, GLfloat end);

 private:
  GLint colorMatUniform_ = -1, gradStartUniform_ = -1, gradEndUniform_ = -1;
};

class Velvo01 : public MatrixLook {
 public:
  Velvo01();
};

class VelvoSoft : public MatrixLook {
 public:
  VelvoSoft();
};

class VelvoTwoPass : public MatrixLook {
 public:
  VelvoTwoPass();
  void setSaturation(GLfloat saturation);

 private:
  GLint satChangeUniform_ = -1;
};

class ZelGrayFilter : public ColourLookBase {
 public:
  ZelGrayFilter();
};

class LittleSunShine : public ColourLookBase {
 public:
  LittleSunShine();
};

class ThoseYear : public ColourLookBase {
 public:
  ThoseYear();
};

class MixColorFilter : public ColourLookBase {
 public:
  static constexpr const char* kTextureName = "rainTexture.png";
  MixColorFilter();
  // 0..6: which grade and which layer of the texture image (see the shader's contract).
  void setType(GLfloat type);
  // False when the look's own texture could not be loaded.
  bool isComplete() const { return complete_; }

 private:
  bool complete_ = false;
};

class ShareFilm_1 : public ColourLookBase {
 public:
  static constexpr const char* kTextureName = "share_film.jpg";
  ShareFilm_1();
  // Before every frame: advances the counter shared by all instances and loads fresh
  // random offsets for the scratches and the dust.
  void onDrawFrameGLSL() override;
  bool isComplete() const { return complete_; }

  // The shared counter (0 .. 1.0, back to 0 after it passes 1.0).
  static float frameCounter();
  static void resetFrameCounter();

 private:
  bool complete_ = false;
  GLint randomCoord1Uniform_ = -1, randomCoord2Uniform_ = -1, frameCounterUniform_ = -1;
};
