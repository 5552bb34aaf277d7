// The direct base of every shader look and of the multi-stage composites. It fixes
// whether the look turns the sensor's landscape frame upright: with RotateFlag 1 the
// output samples the input turned (output (x, y) reads input (y, 1 - x)) and the stored
// input size has its sides swapped, so an 852 x 640 frame gives a 640 x 852 output;
// with 0 the coordinates are straight and the size is kept.
#pragma once

#include <string>

#include "app/engine/gpu/GlintFilter.h"

class BaseImageFilter : public GlintFilter {
 public:
  static constexpr Quad kStraightTextureCoordinates = {0, 0, 1, 0, 0, 1, 1, 1};

  // Fragment text plain or packed (only the fragment text is unpacked).
  BaseImageFilter(const std::string& vertexShaderString, const std::string& fragmentShaderString,
                  bool isRotate = true);
  explicit BaseImageFilter(const std::string& fragmentShaderString, bool isRotate = true);

  int rotateFlag() const { return rotateFlag_; }

  // Swaps width and height when RotateFlag is 1, then stores as the base does.
  void setInputSize(kit::Size size) override;

 protected:
  // The frame as it arrives: the stored input size with its sides swapped back when turned.
  kit::Size sourceTextureSize() const override;
  // A stage without a program of its own and RotateFlag 0 (a composite).
  BaseImageFilter();

 private:
  int rotateFlag_ = 0;
};
