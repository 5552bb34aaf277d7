/*
 * Turns a picture into an oil painting made of brush stamps. initilize stores the size, picks the
 * brush radius and stroke budget from the flag, keeps a saturation-boosted copy of the pixels and
 * drops any earlier tips. addBrush copies tips whose size depends on that radius, so it must
 * follow initilize. paint computes the flow and edge levels from the boosted copy and runs one or
 * two picker passes; each stroke takes its colour from that copy and draws a random tip.
 */
#include "app/engine/cpu/NewOilPaintWithTwoBrush.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/engine/cpu/PainterRandom.h"
#include "platform/foundation/DebugLog.h"

void NewOilPaintWithTwoBrush::initilize(const uint8_t* pixels, int width, int height, int channels, int flag) {
  width_ = width;
  height_ = height;
  channels_ = channels;
  flag_ = flag;
  // Two percent of the shorter side, at least 10: 1000 x 800 gives 16, while 400 x 300 gives 6 and
  // so 10.
  radius_ = std::max(10, static_cast<int>(std::min(width, height) * 0.02));
  bias_ = flag ? 32 : 64;
  limit_ = flag ? 300000 : 50000;
  const size_t n = static_cast<size_t>(width) * height;
  source_.assign(n * 4, 0);
  if (pixels && n) stroke::boostSaturation(pixels, source_.data(), width, height);
  brushes_.clear();
}

void NewOilPaintWithTwoBrush::addBrush(const uint8_t* pixels) {
  const size_t side = 2 * static_cast<size_t>(radius_) + 1;
  brushes_.emplace_back(pixels, pixels + side * side * 4);
}

void NewOilPaintWithTwoBrush::paintStroke(int p, float theta, float sx, float sy, stroke::Blend blend, int alpha) {
  // The brush is drawn first, so the random sequence advances even for an empty stroke.
  const uint8_t* brush = brushes_[painter_rand() % brushes_.size()].data();
  // Colour comes from the boosted source, never from result_, so strokes do not pick up the colour
  // of earlier strokes.
  const uint8_t* colour = &source_[static_cast<size_t>(p) * 4];
  stroke::brushPainting(result_.data(), width_, height_, brush, radius_, p % width_, p / width_, theta, sx, sy,
                        colour, blend, alpha);
  ++strokes_;
}

template <typename Accept, typename Paint>
void NewOilPaintWithTwoBrush::pass(stroke::Picker& picker, float scale, bool announce, Accept accept, Paint paint) {
  for (long count = 0;; ++count) {
    if (count > limit_) {
      if (announce) KIT_LOGD("reach max paint limit!");
      return;
    }
    int p = 0;
    // A rejected position draws again, but a failed pick ends the whole pass, not just this
    // stroke.
    do {
      if (!picker.pick(scale, level_.data(), &p)) return;
    } while (!accept(p));
    paint(p);
  }
}

void NewOilPaintWithTwoBrush::paint() {
  strokes_ = 0;
  const size_t n = static_cast<size_t>(width_) * height_;
  result_ = source_;
  // With no tips or a picture under 3 x 3, the result stays a plain copy of the boosted source and
  // the count stays 0.
  if (n == 0 || brushes_.empty() || width_ < 3 || height_ < 3) return;

  flow_.assign(n * 2, 0);
  level_.assign(n, 0);
  {
    // Gradients are needed only for the flow: freed before the painting starts.
    std::unique_ptr<float[]> grad(new float[n * 2]);
    stroke::sobelColour(source_.data(), width_, height_, grad.get());
    stroke::flowAndEdgeLevels(grad.get(), source_.data(), width_, height_, stroke::kernelOfGauss(12), 4, 3,
                              stroke::FlowRule::Oil, flow_.data(), level_.data());
  }

  stroke::Picker picker(width_, height_, radius_, bias_, false);
  const float k = static_cast<float>(bias_ + 255);
  // Stroke size falls as the edge level rises: level 0 gives 1, and level 255 with bias 64 gives
  // 64 / 319, about 0.2.
  auto strength = [&](int p) { return (bias_ + 255 - level_[p]) / k; };
  auto angle = [&](int p) { return stroke::flowAngle(flow_[p * 2], flow_[p * 2 + 1]); };

  if (!flag_) {
    pass(picker, 0.4f, false, [](int) { return true; }, [&](int p) {
      float e = strength(p);
      paintStroke(p, angle(p), e, e * 0.25f, stroke::Blend::Opacity, 0);
    });
    return;
  }
  ratio_.assign(n, 0);
  stroke::brushRatios(flow_.data(), width_, height_, ratio_.data(), nullptr);
  pass(picker, 0.8f, true, [&](int p) { return ratio_[p] >= 0.4f; },
       [&](int p) { paintStroke(p, angle(p), 0.8f, 0.8f, stroke::Blend::Fixed, 128); });
  picker.clearMarks();
  pass(picker, 0.4f, true, [&](int p) { return ratio_[p] < 0.4f; }, [&](int p) {
    float e = strength(p);
    paintStroke(p, angle(p), e, ratio_[p] * e, stroke::Blend::Opacity, 0);
  });
}
