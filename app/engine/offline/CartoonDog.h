// The line-drawing look: a difference of Gaussians of the photo's grey, thresholded into
// black lines on white paper (the edge mask the cartoon looks lay over their colour).
// Also the quarter turn of 4-byte OpenCV images that the cartoon looks use.
#pragma once

#include <opencv2/core.hpp>

#include "app/engine/offline/CPUImageFilter.h"

// The edge operation: `source` (8-bit, 4 bytes a pixel) into `destination`: channels 0..2
// the mask (255 flat, 0 on the dark side of an edge), channel 3 the source's own.
// `destination` is (re)made at the source's size. A source of width or height below 2,
// or not of 4 bytes a pixel, leaves `destination` a copy of it (nothing to draw there).
void dog_handle(const cv::Mat& source, cv::Mat& destination);

// `source` turned a quarter into `destination` (which must have the same byte size,
// 4 bytes a pixel, width and height exchanged): direction 1 clockwise (destination row
// j is source column j read from the bottom row up), -1 the other way. Nothing happens
// when either image is empty, not of 4 bytes a pixel, of another byte size, or the
// direction is neither; false then.
bool RGBRotate90(const cv::Mat& source, cv::Mat& destination, int direction);

class CartoonDog : public CPUImageFilter {
 public:
  // The first input's line drawing with the input's orientation; empty without input.
  kit::Image main() override;
};
