// Tilt-shift for the editor: the picture is copied and blurred once; every focus shape
// asked for afterwards only blends, and comes back with the picture's orientation.
#pragma once

#include <opencv2/core.hpp>

#include "app/engine/cpu/AxialTransferProcessor.h"
#include "platform/media/Image.h"

class AxialTransfer {
 public:
  explicit AxialTransfer(const kit::Image& image);

  kit::Image blurRoundWithCenterXAndCenterYAndInnerRadiusAndOuterRadius(float cx, float cy, int inner, int outer);
  kit::Image blurParallelWithXAndYAndThetaAndInnerRadiusAndOuterRadius(float x, float y, float theta, int inner,
                                                                     int outer);
  kit::Image blurEllipseWithAAndXAndYAndThetaAndInnerRadiusAndOuterRadius(float a, float x, float y, float theta,
                                                                        int inner, int outer);

 private:
  template <typename Blend>
  kit::Image render(Blend blend);
  AxialTransferProcessor processor;
  cv::Mat srcImage;
  kit::ImageOrientation orientation;
};
