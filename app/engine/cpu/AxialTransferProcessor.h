// Tilt-shift blending: the picture is blurred once when attached; each focus shape then
// only mixes sharp and blurred pixels by the distance from the shape.
#pragma once

#include <cstdint>
#include <vector>

class AxialTransferProcessor {
 public:
  // Copies width x height 4-byte pixels and blurs the copy (sigma 10).
  void attach(const uint8_t* pixels, int width, int height);
  const uint8_t* blurred() const { return blurred_.data(); }

  // Each writes width x height 4-byte pixels into dst: the source below `inner`, the
  // blurred copy from `outer`, a linear mix in between (byte 3 = 255).
  void blurRound(const uint8_t* src, uint8_t* dst, int width, int height, float cx, float cy, int inner,
                 int outer) const;
  void blurParallel(const uint8_t* src, uint8_t* dst, int width, int height, float x, float y, float theta,
                    int inner, int outer) const;
  void blurEllipse(const uint8_t* src, uint8_t* dst, int width, int height, float a, float x, float y,
                   float theta, int inner, int outer) const;

  // The 4-byte recursive blur (byte 3 set to 255).
  static void inplace_blur_8bit_process(uint8_t* data, int width, int height, float sigma);

 private:
  template <typename Distance>
  void blend(const uint8_t* src, uint8_t* dst, int width, int height, int inner, int outer, Distance d) const;
  std::vector<uint8_t> blurred_;
  int width_ = 0, height_ = 0;
};
