#include "app/engine/cpu/InkFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/StrokeField.h"
#include "platform/foundation/LargeBuffer.h"

#include <opencv2/imgproc.hpp>

bool InkFilter::initilize(const uint8_t* pixels, int width, int height, int channels, int hasColor) {
  const size_t bytes = static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4;
  // No pixels: refused, and the picture is all zeros.
  return initilize(pixels ? std::vector<uint8_t>(pixels, pixels + bytes) : std::vector<uint8_t>(), width, height,
                   channels, hasColor);
}

bool InkFilter::initilize(std::vector<uint8_t> pixels, int width, int height, int channels, int hasColor) {
  width_ = width;
  height_ = height;
  hasColor_ = hasColor;
  // The brush scales with the picture (1% of its short side): a fixed floor made the
  // strokes swallow faces on small pictures.
  radius_ = std::max(3, static_cast<int>(std::lround(std::min(width, height) / 100.0)));
  sealSize_ = std::min(width, height) >> 2;
  const size_t n = static_cast<size_t>(std::max(0, width)) * std::max(0, height);
  valid_ = width > 0 && height > 0 && n > 201 && channels == 4 && pixels.size() == n * 4;
  picture_ = std::move(pixels);
  if (picture_.size() != n * 4)
    picture_.assign(n * 4, 0);
  else if (hasColor && n)
    stroke::boostSaturation(picture_.data(), picture_.data(), width, height);
  brushes_.clear();
  return valid_;
}

void InkFilter::addTexture(const uint8_t* pixels, int width, int height) {
  texture_.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  textureWidth_ = width;
  textureHeight_ = height;
}

void InkFilter::addBrush(const uint8_t* pixels) {
  const size_t side = 2 * static_cast<size_t>(radius_) + 1;
  brushes_.emplace_back(pixels, pixels + side * side * 4);
}

void InkFilter::addSeal(const uint8_t* pixels, int width, int height) {
  seal_.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  sealWidth_ = width;
  sealHeight_ = height;
}

void InkFilter::addPaper(const uint8_t* pixels, int width, int height) {
  if (width != width_ || height != height_) return;
  paper_.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
}

void InkFilter::addPaper(std::vector<uint8_t> pixels, int width, int height) {
  if (width != width_ || height != height_ || pixels.size() != static_cast<size_t>(width) * height * 4) return;
  paper_ = std::move(pixels);
}

void InkFilter::convertToGray() {
  const size_t n = static_cast<size_t>(width_) * height_;
  grey_ = kit::largeVector<uint8_t>(n);
  // The texture's first 256 pixels are a tone curve; without one the plain grey is used.
  const bool curve = static_cast<size_t>(textureWidth_) * textureHeight_ >= 256;
  cpuimg::parallelRows(height_, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width_; i < static_cast<size_t>(end) * width_; ++i) {
      const uint8_t* p = &picture_[i * 4];
      int t = (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 6;
      grey_[i] = curve ? texture_[(t & ~3) + 1] : static_cast<uint8_t>(t >> 2);
    }
  });
  auto [mn, mx] = std::minmax_element(grey_.begin(), grey_.end());
  int lo = *mn, hi = *mx;
  if (hi > lo)
    for (auto& g : grey_) g = static_cast<uint8_t>((g - lo) * 255 / (hi - lo));
}

namespace {

float smooth01(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A fixed pseudo-random value in [0, 1) per pixel: the same bytes whatever the threads.
float pixelNoise(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65536.0f;
}

// Line integral convolution: each pixel averages `plane` along the streamline of the
// flow through it, `steps` steps of `stepLength` pixels each way, into `out` (another
// plane of the same size). Where the flow is zero (flat areas) the streamline follows
// `rest`.
void alongFlow(const cv::Mat& plane, const float* flow, int steps, float stepLength, const float rest[2], cv::Mat& out) {
  const int w = plane.cols, h = plane.rows;
  const float* values = plane.ptr<float>(0);  // continuous: made by this file
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      float* row = out.ptr<float>(y);
      for (int x = 0; x < w; ++x) {
        const size_t at = static_cast<size_t>(y) * w + x;
        float sum = values[at];
        int count = 1;
        const float* f0 = flow + at * 2;
        const bool still = f0[0] == 0 && f0[1] == 0;
        for (const float sign : {1.0f, -1.0f}) {
          float px = static_cast<float>(x), py = static_cast<float>(y);
          float dx = sign * (still ? rest[0] : f0[0]), dy = sign * (still ? rest[1] : f0[1]);
          for (int k = 0; k < steps; ++k) {
            px += dx * stepLength;
            py += dy * stepLength;
            if (px < 0 || py < 0 || px > w - 1 || py > h - 1) break;
            const size_t i = static_cast<size_t>(static_cast<int>(py + 0.5f)) * w + static_cast<size_t>(px + 0.5f);
            sum += values[i];
            ++count;
            const float* f = flow + i * 2;
            float nx = f[0], ny = f[1];
            if (nx == 0 && ny == 0) nx = rest[0], ny = rest[1];
            if (nx * dx + ny * dy < 0) nx = -nx, ny = -ny;  // a flow has no sign
            dx = nx, dy = ny;
          }
        }
        row[x] = sum / static_cast<float>(count);
      }
    }
  });
}

void blur(const cv::Mat& plane, double sigma, cv::Mat& out) {
  cv::GaussianBlur(plane, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
}

}  // namespace

// Ink wash, as a painter lays it: the tones become up to three washes of diluted ink that
// bleed along the picture's flow and pool darker at their wet edges; light areas are
// left as white paper; the forms are drawn with dry-brush lines (the dark side of a
// difference of Gaussians) that break up in streaks along the flow, as do the darkest
// washes. Every size is measured in the picture's own scale, so small and large
// pictures give the same drawing.
//
// The planes live in six w x h float planes of one buffer, each reused once what it held
// is no longer read.
void InkFilter::washAndLines(int w, int h, float* planes) {
  const float unit = std::max(1.0f, static_cast<float>(std::min(w, h)) / 500.0f);
  const size_t n = static_cast<size_t>(w) * h;
  auto plane = [&](int k) { return cv::Mat(h, w, CV_32F, planes + n * k); };
  cv::Mat a = plane(0), b = plane(1), c = plane(2), d = plane(3), e = plane(4), f = plane(5);

  cv::Mat& tone = a;
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < w; ++x) tone.at<float>(y, x) = grey_[static_cast<size_t>(y) * w + x] / 255.0f;
  });
  cv::Mat &soft = b, &wide = c;
  blur(tone, 1.0 * unit, soft);
  blur(tone, 1.6 * unit, wide);
  const float slant[2] = {0.6f, -0.8f};
  const int steps = 4;

  cv::Mat& dark = a;  // the tone is no longer read
  dark = 1.0 - soft;
  alongFlow(dark, flow_.data(), steps, unit, slant, d);
  cv::Mat& wet = a;
  blur(d, 1.2 * unit, wet);
  cv::Mat& wash = d;
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < w; ++x) {
        const float dw = wet.at<float>(y, x);
        wash.at<float>(y, x) = 0.16f * smooth01(0.42f, 0.5f, dw) + 0.24f * smooth01(0.62f, 0.7f, dw) +
                               0.4f * smooth01(0.8f, 0.88f, dw);
      }
  });
  cv::Mat& pooled = e;
  blur(wash, 2.5 * unit, pooled);

  cv::Mat& noise = a;
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < w; ++x) noise.at<float>(y, x) = pixelNoise(x, y);
  });
  const int bristleSteps = 6;
  cv::Mat& bristles = f;
  alongFlow(noise, flow_.data(), bristleSteps, 1.0f, slant, bristles);
  const float spread = 0.29f / std::sqrt(2.0f * bristleSteps + 1);

  cv::Mat& edge = a;
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < w; ++x) edge.at<float>(y, x) = smooth01(0.012f, 0.06f, wide.at<float>(y, x) - soft.at<float>(y, x));
  });
  cv::Mat& line = b;  // soft and wide are no longer read
  alongFlow(edge, flow_.data(), 2, unit, slant, line);

  canvas_.resize(n);
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < w; ++x) {
        const float dry = std::clamp(0.5f + (bristles.at<float>(y, x) - 0.5f) / spread * 0.25f, 0.0f, 1.0f);
        float ink = wash.at<float>(y, x);
        ink += 0.9f * std::max(0.0f, ink - pooled.at<float>(y, x));   // pigment pooling at wet edges
        ink *= 1.0f - 0.25f * smooth01(0.5f, 0.85f, ink) * (1.0f - dry);  // the darkest washes go dry
        const float stroke = std::min(1.0f, line.at<float>(y, x) * 2.0f) * (0.45f + 0.55f * smooth01(0.3f, 0.6f, dry));
        ink = std::clamp(std::max(ink, stroke * 0.92f), 0.0f, 0.93f);
        canvas_[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::lround(255.0f * (1.0f - ink)));
      }
  });
}

void InkFilter::compose() {
  // In place: each pixel reads its own colour before it is overwritten.
  cpuimg::parallelRows(height_, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width_; i < static_cast<size_t>(end) * width_; ++i) {
      uint8_t* out = &picture_[i * 4];
      if (!hasColor_) {
        out[0] = out[1] = out[2] = canvas_[i];
      } else {
        // The ink overlaid on the photo's colours: paper stays white, washes tint.
        const float d = canvas_[i] / 255.0f;
        for (int c = 0; c < 3; ++c) {
          const float s = out[c] / 255.0f;
          const float v = d <= 0.5f ? s * 2 * d * 255 : 255 - 2 * (1 - d) * (1 - s) * 255;
          out[c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
      }
      out[3] = 255;
    }
  });
}

void InkFilter::sealRendering() {
  const int S = sealSize_;
  if (S <= 0 || sealWidth_ < S || sealHeight_ < S || seal_.empty() || picture_.empty()) return;
  auto mean = [&](int x0, int y0) {
    long long sum = 0;
    for (int y = y0; y < y0 + S; ++y)
      for (int x = x0; x < x0 + S; ++x) sum += picture_[(static_cast<size_t>(y) * width_ + x) * 4];
    return static_cast<int>(sum / (static_cast<long long>(S) * S));
  };
  const int tl = mean(0, 0), tr = mean(width_ - S, 0), bl = mean(0, height_ - S), br = mean(width_ - S, height_ - S);
  if (br > tl && br > tr && br > bl)
    sealCorner_ = BottomRight;
  else if (bl > tl && bl > tr)
    sealCorner_ = BottomLeft;
  else if (tr > tl)
    sealCorner_ = TopRight;
  else
    sealCorner_ = TopLeft;
  const int x0 = (sealCorner_ == TopRight || sealCorner_ == BottomRight) ? width_ - S : 0;
  const int y0 = (sealCorner_ == BottomLeft || sealCorner_ == BottomRight) ? height_ - S : 0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const uint8_t* s = &seal_[(static_cast<size_t>(y) * sealWidth_ + x) * 4];
      uint8_t* r = &picture_[(static_cast<size_t>(y0 + y) * width_ + x0 + x) * 4];
      const int d = s[2];
      // Weights sum to 255, so white seal paper keeps the picture and full ink is the seal.
      for (int j = 0; j < 3; ++j) r[j] = static_cast<uint8_t>((d * r[j] + (255 - d) * s[j] + 127) / 255);
    }
}

void InkFilter::paperReanding() {
  if (paper_.size() != picture_.size()) return;
  cpuimg::parallelRows(height_, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width_ * 4; i < static_cast<size_t>(end) * width_ * 4; i += 4)
      for (int j = 0; j < 3; ++j) {
        // v + 0.3 paper - 76.5, written so that white paper gives back v exactly.
        float v = picture_[i + j] + 0.3f * (static_cast<float>(paper_[i + j]) - 255.0f);
        picture_[i + j] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
  });
}

void InkFilter::paint() {
  if (!valid_ || width_ < 3 || height_ < 3) return;
  convertToGray();
  // Washes and brush lines are drawn at a working size of at most 1000 pixels on the
  // short side and scaled up: an ink painting has no finer detail than that, and a phone
  // photo then costs what a small one does.
  constexpr int kWorkingSide = 1000;
  int w = width_, h = height_;
  if (std::min(w, h) > kWorkingSide) {
    const double f = static_cast<double>(kWorkingSide) / std::min(w, h);
    w = std::max(3, static_cast<int>(std::lround(width_ * f)));
    h = std::max(3, static_cast<int>(std::lround(height_ * f)));
    cv::Mat small;
    cv::resize(cv::Mat(height_, width_, CV_8U, grey_.data()), small, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    grey_.assign(small.datastart, small.dataend);
  }
  const size_t n = static_cast<size_t>(w) * h;
  // One buffer for every plane of the painting, its first two planes holding the
  // gradients while the flow is found.
  std::vector<float> planes = kit::largeVector<float>(n * kPlanes);
  flow_ = kit::largeVector<float>(n * 2);
  stroke::sobelGrey(grey_.data(), w, h, planes.data());
  stroke::structTensor(planes.data(), flow_.data(), w, h, stroke::kernelOfGauss(3), 1, 3, stroke::FlowRule::Ink);
  washAndLines(w, h, planes.data());
  if (w != width_ || h != height_) {
    std::vector<uint8_t> full = kit::largeVector<uint8_t>(static_cast<size_t>(width_) * height_);
    cv::Mat out(height_, width_, CV_8U, full.data());
    cv::resize(cv::Mat(h, w, CV_8U, canvas_.data()), out, out.size(), 0, 0, cv::INTER_LINEAR);
    canvas_.swap(full);
  }
  compose();
  sealRendering();
  paperReanding();
}
