#include "tools/textures/MangaTextures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace manga_textures {

namespace {

constexpr int kPageWidth = 640, kPageHeight = 852;
constexpr int kOversample = 2;  // shapes are drawn at twice the size, then averaged down

// A sum of sinusoids with whole frequencies over `period`: noise that tiles exactly.
struct PeriodicWobble {
  struct Wave {
    int fx, fy;
    double amplitude, phase;
  };
  std::vector<Wave> waves;
  PeriodicWobble(cv::RNG& rng, int count, int maxFrequency, double amplitude) {
    for (int i = 0; i < count; ++i)
      waves.push_back({rng.uniform(-maxFrequency, maxFrequency + 1), rng.uniform(-maxFrequency, maxFrequency + 1),
                       amplitude * rng.uniform(0.4, 1.0), rng.uniform(0.0, 2 * CV_PI)});
  }
  double at(double x, double y, double period) const {
    double v = 0;
    for (const Wave& w : waves) v += w.amplitude * std::sin(2 * CV_PI * (w.fx * x + w.fy * y) / period + w.phase);
    return v;
  }
};

uint8_t byte(double v) { return cv::saturate_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Threshold maps of the page, one tile of 240 x 240 texels (0.75 working pixel each):
// red = a round-dot screen at 45 degrees, 8.5 texels between dots (threshold = the share
// of the cell a dot reaching this texel covers, so coverage c inks exactly c);
// green = pen hatching rising to the right, blue = the crossing hatching (threshold =
// distance from the stroke's centre line over half the spacing, with an unsteady hand
// and uneven pressure).
kit::Image pageScreens() {
  const int size = 240, hatchPeriod = 8;
  cv::RNG rng(0x6d616e67);
  const PeriodicWobble wobbleA(rng, 6, 3, 0.6), wobbleB(rng, 6, 3, 0.6);
  const PeriodicWobble pressureA(rng, 8, 9, 0.06), pressureB(rng, 8, 9, 0.06);
  cv::Mat rgba(size, size, CV_8UC4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double a = (px + py) / 12.0, b = (px - py) / 12.0;
      const double da = a - std::round(a), db = b - std::round(b);
      const double dot = CV_PI * (da * da + db * db);
      auto stroke = [&](double phase) {
        const double f = phase - std::floor(phase);
        return std::fabs(f - 0.5) * 2.0;  // 0 midway between the stroke centres
      };
      const double hatchA =
          1.0 - stroke((px + py + wobbleA.at(px, py, size)) / hatchPeriod + 0.5) + pressureA.at(px, py, size);
      const double hatchB =
          1.0 - stroke((px - py + wobbleB.at(px, py, size)) / hatchPeriod + 0.5) + pressureB.at(px, py, size);
      rgba.at<cv::Vec4b>(y, x) = cv::Vec4b(byte(dot), byte(hatchA), byte(hatchB), 255);
    }
  return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA);
}

// A background in the making: black and white ink masks at twice the page size; later
// shapes lie over earlier ones.
class Overlay {
 public:
  Overlay()
      : black_(kPageHeight * kOversample, kPageWidth * kOversample, CV_8U, cv::Scalar(0)),
        white_(black_.size(), CV_8U, cv::Scalar(0)) {}

  // Shapes are given in page pixels.
  void polygon(const std::vector<cv::Point2d>& points, bool white) {
    std::vector<cv::Point> scaled;
    for (const auto& p : points) scaled.emplace_back(cv::Point(int(std::lround(p.x * kOversample * 16)),
                                                               int(std::lround(p.y * kOversample * 16))));
    cv::fillPoly(white ? white_ : black_, std::vector<std::vector<cv::Point>>{scaled}, cv::Scalar(255), cv::LINE_AA, 4);
    cv::fillPoly(white ? black_ : white_, std::vector<std::vector<cv::Point>>{scaled}, cv::Scalar(0), cv::LINE_AA, 4);
  }
  void circle(cv::Point2d centre, double radius, bool white, int thickness = -1) {
    const cv::Point c(int(std::lround(centre.x * kOversample * 16)), int(std::lround(centre.y * kOversample * 16)));
    const int r = int(std::lround(radius * kOversample * 16));
    const int t = thickness < 0 ? cv::FILLED : thickness * kOversample;
    cv::circle(white ? white_ : black_, c, r, cv::Scalar(255), t, cv::LINE_AA, 4);
    cv::circle(white ? black_ : white_, c, r, cv::Scalar(0), t, cv::LINE_AA, 4);
  }
  cv::Mat& black() { return black_; }
  cv::Mat& white() { return white_; }

  // rgb = the ink (black or white), alpha = the coverage, at the page size.
  kit::Image image() const {
    cv::Mat b, w;
    cv::resize(black_, b, cv::Size(kPageWidth, kPageHeight), 0, 0, cv::INTER_AREA);
    cv::resize(white_, w, cv::Size(kPageWidth, kPageHeight), 0, 0, cv::INTER_AREA);
    cv::Mat rgba(kPageHeight, kPageWidth, CV_8UC4);
    for (int y = 0; y < kPageHeight; ++y)
      for (int x = 0; x < kPageWidth; ++x) {
        const int kb = b.at<uint8_t>(y, x), kw = w.at<uint8_t>(y, x);
        const int alpha = std::min(255, kb + kw);
        const uint8_t ink = alpha == 0 ? 0 : uint8_t(255 * kw / alpha);
        rgba.at<cv::Vec4b>(y, x) = cv::Vec4b(ink, ink, ink, uint8_t(alpha));
      }
    return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA);
  }

 private:
  cv::Mat black_, white_;
};

const cv::Point2d kFocus(kPageWidth * 0.5, kPageHeight * 0.46);

// A point on the ellipse of radii (rx, ry) around the focus at `angle`, times `factor`.
cv::Point2d onEllipse(double angle, double rx, double ry, double factor) {
  return kFocus + cv::Point2d(std::cos(angle) * rx, std::sin(angle) * ry) * factor;
}

// A wedge from far outside the page in to `tip`, `width` wide at its outer end.
std::vector<cv::Point2d> wedge(double angle, cv::Point2d tip, double width) {
  const cv::Point2d dir(std::cos(angle), std::sin(angle)), side(-dir.y, dir.x);
  const cv::Point2d outer = kFocus + dir * 1200.0;
  return {tip, outer + side * width * 0.5, outer - side * width * 0.5};
}

// 1: focus lines, black wedges converging on the subject and stopping short of it.
kit::Image focusLines() {
  cv::RNG rng(0x666f6375);
  Overlay o;
  for (int i = 0; i < 220; ++i) {
    const double angle = rng.uniform(0.0, 2 * CV_PI);
    const cv::Point2d tip = onEllipse(angle, 215, 290, rng.uniform(1.0, 1.45));
    o.polygon(wedge(angle, tip, rng.uniform(4.0, 16.0)), false);
  }
  return o.image();
}

// 2: speed lines, thin horizontal streaks running in from the sides across the top and
// the bottom of the page.
kit::Image speedLines() {
  cv::RNG rng(0x73706564);
  Overlay o;
  for (int i = 0; i < 260; ++i) {
    const bool top = i % 2 == 0;
    const double depth = std::pow(rng.uniform(0.0, 1.0), 1.6) * 0.3 * kPageHeight;
    const double y = top ? depth : kPageHeight - depth;
    const bool fromLeft = rng.uniform(0, 2) == 0;
    const double length = rng.uniform(140.0, 460.0), thick = rng.uniform(1.0, 4.5);
    const double edge = fromLeft ? -10 : kPageWidth + 10, tipX = fromLeft ? edge + length : edge - length;
    o.polygon({{edge, y - thick / 2}, {edge, y + thick / 2}, {tipX, y}}, false);
  }
  return o.image();
}

// 2, second layer: the panel, a black frame inside a white margin.
kit::Image panelFrame() {
  Overlay o;
  const double margin = 12, frame = 5;
  auto rect = [](double x0, double y0, double x1, double y1) {
    return std::vector<cv::Point2d>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  const double w = kPageWidth, h = kPageHeight;
  for (const auto& r : {rect(-1, -1, w + 1, margin), rect(-1, h - margin, w + 1, h + 1), rect(-1, -1, margin, h + 1),
                        rect(w - margin, -1, w + 1, h + 1)})
    o.polygon(r, true);
  const double in0 = margin, in1 = margin + frame;
  for (const auto& r : {rect(in0, in0, w - in0, in1), rect(in0, h - in1, w - in0, h - in0), rect(in0, in0, in1, h - in0),
                        rect(w - in1, in0, w - in0, h - in0)})
    o.polygon(r, false);
  return o.image();
}

// A four-pointed sparkle: long points up/down/left/right, thin waist.
std::vector<cv::Point2d> sparkle(cv::Point2d c, double r) {
  std::vector<cv::Point2d> points;
  for (int k = 0; k < 8; ++k) {
    const double angle = k * CV_PI / 4 - CV_PI / 2;
    const double radius = k % 2 == 0 ? r : r * 0.2;
    points.push_back(c + cv::Point2d(std::cos(angle), std::sin(angle)) * radius);
  }
  return points;
}

bool nearSubject(cv::Point2d p) {
  const cv::Point2d d = p - kFocus;
  return (d.x * d.x) / (230.0 * 230.0) + (d.y * d.y) / (300.0 * 300.0) < 1.0;
}

// 3: sparkles and bubbles around the edges, white with black outlines.
kit::Image sparkles() {
  cv::RNG rng(0x73706172);
  Overlay o;
  int placed = 0;
  while (placed < 46) {
    const cv::Point2d p(rng.uniform(0.0, double(kPageWidth)), rng.uniform(0.0, double(kPageHeight)));
    if (nearSubject(p)) continue;
    ++placed;
    if (placed % 3 == 0) {
      const double r = rng.uniform(5.0, 22.0);
      o.circle(p, r, true);
      o.circle(p, r, false, 2);
      o.circle(p + cv::Point2d(-r * 0.35, -r * 0.35), r * 0.18, false);
    } else {
      const double r = rng.uniform(9.0, 36.0);
      o.polygon(sparkle(p, r + 2.2), false);
      o.polygon(sparkle(p, r), true);
    }
  }
  for (int i = 0; i < 120; ++i) {
    const cv::Point2d p(rng.uniform(0.0, double(kPageWidth)), rng.uniform(0.0, double(kPageHeight)));
    if (!nearSubject(p)) o.circle(p, rng.uniform(1.0, 2.4), false);
  }
  return o.image();
}

// 4: a dot-screen tone fading down from the top (a comic sky) and up from the bottom.
kit::Image toneGradient() {
  Overlay o;
  const double spacing = 9.0;  // between dots along the 45 degree rows
  const double cell = spacing * spacing;
  for (int i = -80; i < 160; ++i)
    for (int j = -80; j < 160; ++j) {
      const cv::Point2d p((i + j) * spacing / std::sqrt(2.0), (i - j) * spacing / std::sqrt(2.0));
      if (p.x < -spacing || p.x > kPageWidth + spacing || p.y < -spacing || p.y > kPageHeight + spacing) continue;
      const double top = std::max(0.0, 1.0 - p.y / (0.42 * kPageHeight));
      const double bottom = std::max(0.0, (p.y - 0.8 * kPageHeight) / (0.2 * kPageHeight));
      const double coverage = std::max(0.6 * std::pow(top, 1.3), 0.4 * std::pow(bottom, 1.5));
      if (coverage < 0.02) continue;
      o.circle(p, std::sqrt(coverage * cell / CV_PI), false);
    }
  return o.image();
}

// 5: a black flash round the edges, cut by white rays pointing at the subject, with a
// spiky inner border.
kit::Image flash() {
  cv::RNG rng(0x666c6173);
  Overlay o;
  o.polygon({{-2, -2}, {kPageWidth + 2.0, -2}, {kPageWidth + 2.0, kPageHeight + 2.0}, {-2, kPageHeight + 2.0}}, false);
  std::vector<cv::Point2d> clear;
  const int spikes = 150;
  for (int k = 0; k < spikes; ++k) {
    const double angle = 2 * CV_PI * k / spikes;
    const double factor = k % 2 == 0 ? rng.uniform(1.3, 1.6) : rng.uniform(1.12, 1.2);
    clear.push_back(onEllipse(angle, 270, 360, factor));
  }
  // The clear middle: transparent again.
  std::vector<cv::Point> scaled;
  for (const auto& p : clear) scaled.emplace_back(int(std::lround(p.x * kOversample * 16)), int(std::lround(p.y * kOversample * 16)));
  cv::fillPoly(o.black(), std::vector<std::vector<cv::Point>>{scaled}, cv::Scalar(0), cv::LINE_AA, 4);
  for (int i = 0; i < 140; ++i) {
    const double angle = rng.uniform(0.0, 2 * CV_PI);
    const cv::Point2d tip = onEllipse(angle, 270, 360, rng.uniform(1.25, 1.7));
    o.polygon(wedge(angle, tip, rng.uniform(3.0, 12.0)), true);
  }
  // White rays only outside the clear middle.
  cv::Mat mask(o.black().size(), CV_8U, cv::Scalar(255));
  cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{scaled}, cv::Scalar(0), cv::LINE_AA, 4);
  cv::min(o.white(), mask, o.white());
  return o.image();
}

}  // namespace

std::vector<std::pair<std::string, kit::Image>> all() {
  return {{"manga.png", pageScreens()}, {"mangat1.png", focusLines()},  {"mangat2.png", speedLines()},
          {"mangat2-2.png", panelFrame()}, {"mangat3.png", sparkles()}, {"mangat4.png", toneGradient()},
          {"mangat5.png", flash()}};
}

}  // namespace manga_textures
