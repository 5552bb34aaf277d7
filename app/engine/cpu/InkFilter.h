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
  // The same, taking the pixels over instead of copying them: the painting is made in
  // their buffer (a vector of another size than width x height x 4 is refused).
  bool initilize(std::vector<uint8_t> pixels, int width, int height, int channels, int hasColor);
  // Tone curve: the second byte of the first 256 pixels.
  void addTexture(const uint8_t* pixels, int width, int height);
  // One brush tip of (2R + 1)^2 4-byte pixels; byte 0 is the opacity.
  void addBrush(const uint8_t* pixels);
  // A red seal on white, S x S pixels with S = min(width, height) >> 2.
  void addSeal(const uint8_t* pixels, int width, int height);
  // Paper of the picture's size, copied or taken over.
  void addPaper(const uint8_t* pixels, int width, int height);
  void addPaper(std::vector<uint8_t> pixels, int width, int height);
  // Paints once: the painting replaces the picture given to initilize.
  void paint();
  const uint8_t* getResult() const { return picture_.data(); }
  // Hands the picture (painted or not) over; the painter is empty afterwards.
  std::vector<uint8_t> takeResult() { return std::move(picture_); }

  int brushRadius() const { return radius_; }
  int sealSize() const { return sealSize_; }
  // Where the last paint() placed the seal.
  Corner sealCorner() const { return sealCorner_; }

  // The last two steps, public so that they can be checked on their own.
  void sealRendering();
  void paperReanding();

 private:
  void convertToGray();
  // Draws the ink into canvas_ from grey_ and flow_, both w x h, with kPlanes w x h
  // float planes of scratch.
  static constexpr int kPlanes = 6;
  void washAndLines(int w, int h, float* planes);
  void compose();

  int width_ = 0, height_ = 0, hasColor_ = 0, radius_ = 30, sealSize_ = 0;
  bool valid_ = false;
  Corner sealCorner_ = TopLeft;
  // The picture (saturation boosted for colour), painted over in place by compose().
  std::vector<uint8_t> picture_;
  std::vector<uint8_t> canvas_, grey_;
  std::vector<float> flow_;
  std::vector<uint8_t> texture_, seal_, paper_;
  int textureWidth_ = 0, textureHeight_ = 0, sealWidth_ = 0, sealHeight_ = 0;
  std::vector<std::vector<uint8_t>> brushes_;
};
