/*
 * Converts the image once, at construction, into a premultiplied RGBA matrix at its point size and
 * attaches that to the processor. Each focus-shape method then runs one processor blend into a
 * fresh buffer through render(), which wraps the bytes at the matrix's size with the orientation
 * saved at construction.
 */
#include "app/engine/offline/AxialTransfer.h"

#include <utility>
#include <vector>

#include "app/engine/offline/CPUImageFilter.h"

AxialTransfer::AxialTransfer(const kit::Image& image)
    : srcImage(CPUImageFilter::IplImageFromUIImage(image)), orientation(image.orientation()) {
  // An empty matrix, from an empty image or a side that scales to 0, is never attached. render()
  // then answers empty before any blend can reach the processor.
  if (!srcImage.empty()) processor.attach(srcImage.data, srcImage.cols, srcImage.rows);
}

template <typename Blend>
kit::Image AxialTransfer::render(Blend blend) {
  if (srcImage.empty()) return {};
  // The blend writes every byte and makes every pixel opaque, so its output is already
  // the image's own straight RGBA: no copy of the source first, no conversion after.
  std::vector<uint8_t> out(srcImage.total() * 4);
  // The blend lambdas capture the shape parameters by reference. That is sound only because
  // render() calls them at once, before returning.
  blend(out.data());
  // The size comes from the converted matrix, so an image of scale 2 and 2000 x 1000 pixels comes
  // back as 1000 x 500 at scale 1.
  return kit::Image::fromRGBA(std::move(out), srcImage.cols, srcImage.rows, 1.0, orientation);
}

kit::Image AxialTransfer::blurRoundWithCenterXAndCenterYAndInnerRadiusAndOuterRadius(float cx, float cy, int inner,
                                                                                    int outer) {
  return render([&](uint8_t* dst) {
    processor.blurRound(srcImage.data, dst, srcImage.cols, srcImage.rows, cx, cy, inner, outer);
  });
}

kit::Image AxialTransfer::blurParallelWithXAndYAndThetaAndInnerRadiusAndOuterRadius(float x, float y, float theta,
                                                                                   int inner, int outer) {
  return render([&](uint8_t* dst) {
    processor.blurParallel(srcImage.data, dst, srcImage.cols, srcImage.rows, x, y, theta, inner, outer);
  });
}

kit::Image AxialTransfer::blurEllipseWithAAndXAndYAndThetaAndInnerRadiusAndOuterRadius(float a, float x, float y,
                                                                                      float theta, int inner,
                                                                                      int outer) {
  return render([&](uint8_t* dst) {
    processor.blurEllipse(srcImage.data, dst, srcImage.cols, srcImage.rows, a, x, y, theta, inner, outer);
  });
}
