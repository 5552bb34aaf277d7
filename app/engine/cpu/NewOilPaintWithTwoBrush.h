// The stroke oil painter: paints the picture with thousands of rotated brush stamps that
// follow the image's edge flow, finer where edges are strong. With the flag it paints two
// passes (broad coherent strokes, then detail) weighted by the coherence of the flow.
#pragma once

#include <cstdint>
#include <vector>

#include "app/engine/cpu/StrokeField.h"

class NewOilPaintWithTwoBrush {
 public:
  // pixels: width x height 4-byte pixels (red, green, blue, ignored).
  void initilize(const uint8_t* pixels, int width, int height, int channels, int flag);
  // One brush tip of (2R + 1)^2 4-byte pixels; byte 0 is the opacity.
  void addBrush(const uint8_t* pixels);
  void paint();
  // The result canvas: width x height 4-byte pixels.
  const uint8_t* getResult() const { return result_.data(); }

  int brushRadius() const { return radius_; }
  int width() const { return width_; }
  int height() const { return height_; }
  long strokeCount() const { return strokes_; }

 private:
  // One stroke at linear index p in the source colour there, with a random brush.
  void paintStroke(int p, float theta, float sx, float sy, stroke::Blend blend, int alpha);
  // One pass: picks with `scale` until `limit_` + 1 strokes or a failed pick; `announce`
  // writes a line when the limit ends it.
  template <typename Accept, typename Paint>
  void pass(stroke::Picker& picker, float scale, bool announce, Accept accept, Paint paint);

  int width_ = 0, height_ = 0, channels_ = 4, flag_ = 0;
  int radius_ = 10, bias_ = 64;
  long limit_ = 50000;
  long strokes_ = 0;
  std::vector<uint8_t> source_, result_, level_;
  std::vector<float> flow_, ratio_;
  std::vector<std::vector<uint8_t>> brushes_;
};
