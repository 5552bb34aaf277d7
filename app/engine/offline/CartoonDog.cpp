#include "app/engine/offline/CartoonDog.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {
// The difference of Gaussians at a 640-pixel short side; larger pictures scale the sigmas
// (and the kernel) with their size, so a phone photo gets the same lines.
constexpr int kKernel = 25;
constexpr double kInnerSigma = 2.0, kOuterSigma = 3.2;
constexpr double kOuterWeight = -0.98;
constexpr float kFloor = -0.0001f;
// Below the floor the ink comes in softly (an extended DoG): faint responses, which is
// what fine texture and noise give, stay light grey instead of a black speck, while
// real edges (responses of a few hundredths) go fully black.
constexpr float kSoftness = 0.004f, kSharpness = 120.0f;
}  // namespace

void dog_handle(const cv::Mat& source, cv::Mat& destination) {
  if (source.empty() || source.type() != CV_8UC4 || source.cols < 2 || source.rows < 2) {
    source.copyTo(destination);
    return;
  }
  // The blue-green-red weights on the bytes as they lie: byte 0 weighs 0.114. The blurs
  // are taken in floating point: on 8-bit blurs the difference is quantised into speckle.
  cv::Mat grey8, grey, inner, outer;
  cv::cvtColor(source, grey8, cv::COLOR_BGRA2GRAY);
  grey8.convertTo(grey, CV_32F, 1.0 / 255.0);
  const double scale = std::max(1.0, std::min(source.cols, source.rows) / 640.0);
  const int kernel = static_cast<int>(std::lround(kKernel * scale)) | 1;
  cv::GaussianBlur(grey, inner, cv::Size(kernel, kernel), kInnerSigma * scale, kInnerSigma * scale);
  cv::GaussianBlur(grey, outer, cv::Size(kernel, kernel), kOuterSigma * scale, kOuterSigma * scale);
  cv::Mat mask(source.size(), CV_8U);
  for (int y = 0; y < source.rows; ++y) {
    const float* a = inner.ptr<float>(y);
    const float* b = outer.ptr<float>(y);
    uint8_t* m = mask.ptr<uint8_t>(y);
    for (int x = 0; x < source.cols; ++x) {
      const float d = a[x] + b[x] * static_cast<float>(kOuterWeight);
      const float v = d > kFloor - kSoftness ? 1.0f : 1.0f + std::tanh(kSharpness * (d - kFloor + kSoftness));
      m[x] = static_cast<uint8_t>(std::lround(255.0f * std::clamp(v, 0.0f, 1.0f)));
    }
  }
  cv::Mat alpha;
  cv::extractChannel(source, alpha, 3);
  const cv::Mat planes[4] = {mask, mask, mask, alpha};
  cv::merge(planes, 4, destination);
}

bool RGBRotate90(const cv::Mat& source, cv::Mat& destination, int direction) {
  if (source.empty() || destination.empty() || source.type() != CV_8UC4 || destination.type() != CV_8UC4) return false;
  if (source.total() != destination.total() || (direction != 1 && direction != -1)) return false;
  if (!destination.isContinuous() || destination.data == source.data) return false;
  // The destination's bytes seen with the exchanged shape.
  cv::Mat turned(source.cols, source.rows, CV_8UC4, destination.data);
  const int last = source.rows - 1;
  for (int j = 0; j < turned.rows; ++j) {
    cv::Vec4b* row = turned.ptr<cv::Vec4b>(j);
    if (direction == 1) {
      // Row j is source column j, bottom row first.
      for (int i = 0; i < turned.cols; ++i) row[i] = source.at<cv::Vec4b>(last - i, j);
    } else {
      // Row j is source column (cols - 1 - j), top row first.
      for (int i = 0; i < turned.cols; ++i) row[i] = source.at<cv::Vec4b>(i, source.cols - 1 - j);
    }
  }
  if (destination.rows != turned.rows) destination = turned;
  return true;
}

kit::Image CartoonDog::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  const kit::Image& input = _images.front();
  const cv::Mat source = IplImageFromUIImage(input);
  if (source.empty()) return {};
  cv::Mat drawing = source.clone();
  dog_handle(source, drawing);
  return UIImageFromIplImage(drawing, input.orientation());
}
