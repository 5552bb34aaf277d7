// The ink-wash painter: a toned grey plane, washes of ink bleeding along the edge flow,
// dry-brush lines, an ink composition (grey, or overlaid on the photo's colours), a red
// seal in the brightest corner and rice paper.
#pragma once

#include <cstdint>
#include <vector>

class InkFilter {
 public:
  enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

  // pixels: width x height 4-byte pixels (red, green, blue, ignored). Answers false for a
  // picture too small to paint (width x height <= 201), which paint() then leaves as is.
  bool initilize(const uint8_t* pixels, int width, int height, int channels, int hasColor);
  // Tone curve: the second byte of the first 256 pixels.
  void addTexture(const uint8_t* pixels, int width, int height);
  // One brush tip of (2R + 1)^2 4-byte pixels; byte 0 is the opacity.
  void addBrush(const uint8_t* pixels);
  // A red seal on white, S x S pixels with S = min(width, height) >> 2.
  void addSeal(const uint8_t* pixels, int width, int height);
  // Paper of the picture's size.
  void addPaper(const uint8_t* pixels, int width, int height);
  void paint();
  const uint8_t* getResult() const { return result_.data(); }

  int brushRadius() const { return radius_; }
  int sealSize() const { return sealSize_; }
  // Where the last paint() placed the seal.
  Corner sealCorner() const { return sealCorner_; }

  // The last two steps, public so that they can be checked on their own.
  void sealRendering();
  void paperReanding();

 private:
  void convertToGray();
  // Draws the ink into canvas_ from grey_ and flow_, both w x h.
  void washAndLines(int w, int h);
  void compose();

  int width_ = 0, height_ = 0, hasColor_ = 0, radius_ = 30, sealSize_ = 0;
  bool valid_ = false;
  Corner sealCorner_ = TopLeft;
  std::vector<uint8_t> source_, canvas_, result_, grey_;
  std::vector<float> flow_;
  std::vector<uint8_t> texture_, seal_, paper_;
  int textureWidth_ = 0, textureHeight_ = 0, sealWidth_ = 0, sealHeight_ = 0;
  std::vector<std::vector<uint8_t>> brushes_;
};
