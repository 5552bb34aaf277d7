#include "app/engine/cpu/InkFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/RecursiveBlur.h"
#include "app/engine/cpu/StrokeField.h"
#include "platform/foundation/DebugLog.h"

bool InkFilter::initilize(const uint8_t* pixels, int width, int height, int channels, int hasColor) {
  width_ = width;
  height_ = height;
  hasColor_ = hasColor;
  radius_ = std::max(30, static_cast<int>(std::min(width, height) * 0.005));
  sealSize_ = std::min(width, height) >> 2;
  const size_t n = static_cast<size_t>(std::max(0, width)) * std::max(0, height);
  valid_ = pixels && width > 0 && height > 0 && n > 201 && channels == 4;
  source_.assign(n * 4, 0);
  if (pixels && n) {
    if (hasColor)
      stroke::boostSaturation(pixels, source_.data(), width, height);
    else
      std::memcpy(source_.data(), pixels, n * 4);
  }
  result_ = source_;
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

void InkFilter::convertToGray() {
  const size_t n = static_cast<size_t>(width_) * height_;
  grey_.resize(n);
  // The texture's first 256 pixels are a tone curve; without one the plain grey is used.
  const bool curve = static_cast<size_t>(textureWidth_) * textureHeight_ >= 256;
  cpuimg::parallelRows(height_, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width_; i < static_cast<size_t>(end) * width_; ++i) {
      const uint8_t* p = &source_[i * 4];
      int t = (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 6;
      grey_[i] = curve ? texture_[(t & ~3) + 1] : static_cast<uint8_t>(t >> 2);
    }
  });
  auto [mn, mx] = std::minmax_element(grey_.begin(), grey_.end());
  int lo = *mn, hi = *mx;
  if (hi > lo)
    for (auto& g : grey_) g = static_cast<uint8_t>((g - lo) * 255 / (hi - lo));
}

void InkFilter::backgroundPaint() {
  const size_t n = grey_.size();
  std::vector<uint8_t> plane(n);
  for (size_t i = 0; i < n; ++i) plane[i] = grey_[i] < 71 ? 125 : 255;
  inplace_blur_8bit(plane.data(), width_, height_, 10);
  canvas_.resize(n * 4);
  cpuimg::parallelRows(height_, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width_; i < static_cast<size_t>(end) * width_; ++i) {
      canvas_[i * 4] = canvas_[i * 4 + 1] = canvas_[i * 4 + 2] = plane[i];
      canvas_[i * 4 + 3] = 255;
    }
  });
}

void InkFilter::repaint() {
  stroke::Picker picker(width_, height_, radius_, 32, true);
  for (size_t i = 0; i < grey_.size(); ++i)
    if (grey_[i] >= 71) picker.marks()[i] = 1;
  const int threshold = hasColor_ ? 40 : 50;
  const uint8_t grey = hasColor_ ? 100 : 50;
  const uint8_t colour[3] = {grey, grey, grey};
  for (long count = 0;; ++count) {
    if (count > 300000) {
      KIT_LOGD("reach max paint limit!");
      return;
    }
    int p = 0;
    do {
      if (!picker.pick(0.2f, level_.data(), &p)) return;
    } while (grey_[p] >= threshold || ratio1_[p] > 0.6f);
    const float g = (287 - level_[p]) / 287.0f;
    float theta = stroke::flowAngle(flow_[p * 2], flow_[p * 2 + 1]);
    float sx = g * 0.5f, sy = g * 0.5f;
    if (ratio1_[p] < 0.5f) {
      theta += 0.2f;
      sx = g;
    }
    const uint8_t* brush = brushes_[painter_rand() % brushes_.size()].data();
    stroke::brushPainting(canvas_.data(), width_, height_, brush, radius_, p % width_, p / width_, theta, sx, sy,
                          colour, stroke::Blend::HalfOpacity, 128);
  }
}

void InkFilter::compose(const std::vector<float>& ratio2) {
  // Ratio 2 smoothed with five taps (sigma 1), rows then columns, inner neighbours only.
  const std::vector<float> k = stroke::kernelOfGauss(2);
  const size_t n = static_cast<size_t>(width_) * height_;
  std::vector<float> tmp(n), b(n);
  auto smooth = [&](const std::vector<float>& in, std::vector<float>& out, bool rows) {
    cpuimg::parallelRows(height_, [&](int begin, int end) {
      for (int y = begin; y < end; ++y)
        for (int x = 0; x < width_; ++x) {
          float acc = 0, wsum = 0;
          for (int o = -2; o <= 2; ++o) {
            int xx = rows ? x + o : x, yy = rows ? y : y + o;
            int pos = rows ? xx : yy, limit = rows ? width_ : height_;
            if (pos <= 0 || pos >= limit) continue;
            acc += k[std::abs(o)] * in[static_cast<size_t>(yy) * width_ + xx];
            wsum += k[std::abs(o)];
          }
          out[static_cast<size_t>(y) * width_ + x] = wsum > 0 ? acc / wsum : in[static_cast<size_t>(y) * width_ + x];
        }
    });
  };
  smooth(ratio2, tmp, true);
  smooth(tmp, b, false);
  result_.resize(n * 4);
  cpuimg::parallelRows(height_, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width_; i < static_cast<size_t>(end) * width_; ++i) {
      uint8_t* out = &result_[i * 4];
      const float ink = b[i] * canvas_[i * 4];
      if (!hasColor_) {
        out[0] = out[1] = out[2] = static_cast<uint8_t>(std::clamp(ink, 0.0f, 255.0f));
      } else {
        const float d = ink / 255.0f;
        for (int c = 0; c < 3; ++c) {
          const float s = source_[i * 4 + c] / 255.0f;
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
  if (S <= 0 || sealWidth_ < S || sealHeight_ < S || seal_.empty() || result_.empty()) return;
  auto mean = [&](int x0, int y0) {
    long long sum = 0;
    for (int y = y0; y < y0 + S; ++y)
      for (int x = x0; x < x0 + S; ++x) sum += result_[(static_cast<size_t>(y) * width_ + x) * 4];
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
      uint8_t* r = &result_[(static_cast<size_t>(y0 + y) * width_ + x0 + x) * 4];
      const int d = s[2];
      // Weights sum to 255, so white seal paper keeps the picture and full ink is the seal.
      for (int j = 0; j < 3; ++j) r[j] = static_cast<uint8_t>((d * r[j] + (255 - d) * s[j] + 127) / 255);
    }
}

void InkFilter::paperReanding() {
  if (paper_.size() != result_.size()) return;
  cpuimg::parallelRows(height_, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width_ * 4; i < static_cast<size_t>(end) * width_ * 4; i += 4)
      for (int j = 0; j < 3; ++j) {
        // v + 0.3 paper - 76.5, written so that white paper gives back v exactly.
        float v = result_[i + j] + 0.3f * (static_cast<float>(paper_[i + j]) - 255.0f);
        result_[i + j] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
  });
}

void InkFilter::paint() {
  if (!valid_ || brushes_.empty() || width_ < 3 || height_ < 3) return;
  const size_t n = static_cast<size_t>(width_) * height_;
  convertToGray();
  flow_.assign(n * 2, 0);
  level_.assign(n, 0);
  {
    // Gradients are needed only for the flow: freed before the painting starts.
    std::unique_ptr<float[]> grad(new float[n * 2]);
    stroke::sobelGrey(grey_.data(), width_, height_, grad.get());
    stroke::flowAndEdgeLevels(grad.get(), source_.data(), width_, height_, stroke::kernelOfGauss(3), 1, 3,
                              stroke::FlowRule::Ink, flow_.data(), level_.data());
  }
  backgroundPaint();
  ratio1_.assign(n, 0);
  std::vector<float> ratio2(n);
  stroke::brushRatios(flow_.data(), width_, height_, ratio1_.data(), ratio2.data());
  repaint();
  compose(ratio2);
  sealRendering();
  paperReanding();
}
