// The single-pass drawing, painting and distortion looks of the catalogue (pencil and
// colour-pencil sketches, crayon, marker, toon, dry and wet ink, paint, skin softening,
// mirror, channel split, twirl, fish-eye, edge glow), the plain pass-through `Lens`, and
// the three focus masks with which the tilt-shift editor previews its selection.
//
// Each look is one shader stage. Turned looks (the default) take the sensor's landscape
// frame and draw it upright; `width` and `height` hold the frame size in pixels (the
// camera and the offline path load the real size). Texture images sit in input slot 1
// (sampler inputImageTexture2); a look that needs one loads it itself and reports
// isComplete() false when it is missing.
#pragma once

#include "app/engine/looks/ColourLooks.h"

// A look built from one shader, loading the sensor's frame size and, when given, its
// own texture image.
class DrawingLook : public ColourLookBase {
 public:
  // False when the look's own texture image could not be loaded.
  bool isComplete() const { return complete_; }

 protected:
  DrawingLook(const std::string& fragmentShader, bool isRotate, bool loadsSize, const char* texture = nullptr);

 private:
  bool complete_ = true;
};

// The picture unchanged: turned (flag 1, the default) or straight (flag 0).
class Lens : public DrawingLook {
 public:
  explicit Lens(int flag = 1);
};

class Mark : public DrawingLook {
 public:
  explicit Mark(int flag = 1);
};

class ToonFilter : public DrawingLook {
 public:
  ToonFilter();
};

class Sketch : public DrawingLook {
 public:
  static constexpr const char* kTextureName = "sketch.png";
  Sketch();
};

class NewSketch : public DrawingLook {
 public:
  NewSketch();
};

class Paint : public DrawingLook {
 public:
  Paint();
};

class Beauty : public DrawingLook {
 public:
  static constexpr const char* kTextureName = "gradient.jpg";
  Beauty();
};

class DryInk : public DrawingLook {
 public:
  DryInk();
};

// Reads the frame back before every pass and puts a blurred third-size copy into slot 1
// (the ink's bleed); a frame whose copy cannot be made is skipped (logged).
class WetInk : public DrawingLook {
 public:
  WetInk();
  void onDrawFrameGLSL() override;
};

class Crayon : public DrawingLook {
 public:
  Crayon();
};

class ColorPencil : public DrawingLook {
 public:
  static constexpr const char* kTextureName = "colorPencil.png";
  ColorPencil();
};

class ColorPencilFor4 : public DrawingLook {
 public:
  ColorPencilFor4();
};

class MirrorFilter : public DrawingLook {
 public:
  MirrorFilter();
};

class TimeChannel : public DrawingLook {
 public:
  TimeChannel();
};

class TwirlFilter : public DrawingLook {
 public:
  TwirlFilter();
};

class ShareFishEye : public DrawingLook {
 public:
  ShareFishEye();
};

class ShareLaplacian : public DrawingLook {
 public:
  ShareLaplacian();
};

// Focus masks (straight): the picture as it is inside the focus shape, veiled in white
// beyond it, with the same linear ramp from radiusIn to radiusOut as the tilt-shift
// blend, measured in the units of `size` (the editor's view).
class FocusMask : public DrawingLook {
 public:
  // Loads the vec2 `size`.
  void setImageWidthAndHeight(float width, float height);

 protected:
  explicit FocusMask(const char* shapeShader);
  void loadCentreAndRadii(float cx, float cy, float radiusIn, float radiusOut);
};

class GrayRoundFilter : public FocusMask {
 public:
  GrayRoundFilter();
  void setCenter(float cx, float cy, float radiusIn, float radiusOut);
};

class GrayOvalFilter : public FocusMask {
 public:
  GrayOvalFilter();
  void setCenter(float cx, float cy, float radiusIn, float radiusOut, float a, float theta);
};

class GrayParallelFilter : public FocusMask {
 public:
  GrayParallelFilter();
  void setCenter(float cx, float cy, float radiusIn, float radiusOut, float theta);
};

// The white veil of the masks beyond radiusOut (0..1 of the way to white).
constexpr float kFocusMaskVeil = 0.5f;
