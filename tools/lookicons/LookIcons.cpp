/*
 * Builds the filter-icon images from the factory catalogue: it lists one look per distinct icon
 * name, draws a synthetic still-life sample photo with OpenCV, runs each look's CPU filter on that
 * sample at picture size, and frames the result in a rounded, white-rimmed Cairo canvas. The
 * painter generator is reseeded before each look and the sample's grain uses a fixed seed, so
 * repeated runs give the same pixels. Callers draw the sample first, pass it to renderLook, then
 * pass each result to frameIcon once per scale.
 */
#include "tools/lookicons/LookIcons.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/filters/QVFilterFactorySettings.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "platform/ui/GraphicsContext.h"

namespace look_icons {

std::vector<IconLook> catalogueIcons() {
  std::vector<IconLook> icons;
  std::set<std::string> seen;
  for (const QVFilterItem& item : QVFilterFactorySettings::generateFilterArray()) {
    // Entries with no icon or with final <= 0 get no icon.
    if (item.icon.empty() || item.final <= 0) continue;
    std::string name = item.icon;
    // Strips a trailing ".png", so "a.png" becomes "a"; a bare ".png" (size 4) is kept unchanged.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    // The set keeps only the first filter for a repeated name.
    if (seen.insert(name).second) icons.push_back({name, item.final});
  }
  return icons;
}

namespace {

cv::Scalar rgb(int r, int g, int b) { return cv::Scalar(r, g, b, 255); }

// A vertical blend from `top` to `bottom` over rows [y0, y1) of `m`.
void gradient(cv::Mat& m, int y0, int y1, cv::Scalar top, cv::Scalar bottom) {
  // Rows outside the matrix are skipped, but t is still measured from y0, so a clipped blend keeps
  // its slope.
  for (int y = std::max(0, y0); y < std::min(m.rows, y1); ++y) {
    // t runs from 0 at y0 to 1 at y1 - 1; for y0 = 0 and y1 = 5 it is y / 4. The max(1, …) stops a
    // division by zero when the band is one row.
    const double t = double(y - y0) / std::max(1, y1 - y0 - 1);
    m.row(y).setTo(top * (1 - t) + bottom * t);
  }
}

}  // namespace

kit::Image drawSamplePhoto() {
  // Drawn four times larger and reduced, so that edges are soft as a lens makes them.
  constexpr int k = 4, w = 2 * kPictureWidth * 2, h = 2 * kPictureHeight * 2;
  // Final size is w × h = 228 × 200, twice the picture, so @2x renders still shrink it. Drawing
  // happens at 912 × 800; P and S take coordinates in w × h units.
  cv::Mat m(h * k, w * k, CV_8UC4);
  auto P = [](double x, double y) { return cv::Point(int(x * k), int(y * k)); };
  auto S = [](double a, double b) { return cv::Size(int(a * k), int(b * k)); };
  const int aa = cv::LINE_AA;
  // A warm wall, a window with sky and a green hill on the left, a wooden table.
  gradient(m, 0, int(h * 0.62 * k), rgb(232, 214, 186), rgb(196, 168, 132));
  cv::Mat window = m(cv::Rect(P(14, 12), P(92, 96)));
  gradient(window, 0, window.rows, rgb(92, 160, 226), rgb(200, 228, 246));
  cv::ellipse(m, P(60, 104), S(70, 30), 0, 180, 360, rgb(70, 140, 72), cv::FILLED, aa);
  cv::rectangle(m, P(14, 12), P(92, 96), rgb(250, 248, 240), 3 * k, aa);
  cv::line(m, P(53, 12), P(53, 96), rgb(250, 248, 240), 2 * k, aa);
  // The table fills everything below 62% of the height, which is where the wall gradient ends.
  cv::Mat table = m(cv::Rect(0, int(h * 0.62 * k), w * k, h * k - int(h * 0.62 * k)));
  gradient(table, 0, table.rows, rgb(150, 92, 52), rgb(92, 52, 28));
  // A blue vase with stems and three flowers.
  cv::ellipse(m, P(150, 112), S(22, 30), 0, 0, 360, rgb(40, 86, 170), cv::FILLED, aa);
  cv::rectangle(m, P(142, 70), P(158, 90), rgb(40, 86, 170), cv::FILLED, aa);
  cv::ellipse(m, P(144, 102), S(5, 16), 20, 0, 360, rgb(140, 180, 235), cv::FILLED, aa);  // highlight
  const struct {
    double x, y, r;
    cv::Scalar petal, heart;
  } flowers[] = {{128, 40, 15, rgb(226, 40, 58), rgb(250, 210, 60)},
                 {160, 28, 13, rgb(250, 200, 40), rgb(140, 70, 20)},
                 {182, 50, 12, rgb(236, 120, 190), rgb(250, 240, 200)}};
  for (const auto& f : flowers) {
    cv::line(m, P(150, 74), P(f.x, f.y), rgb(46, 120, 46), 2 * k, aa);
    for (int i = 0; i < 6; ++i) {
      const double a = i * M_PI / 3;
      cv::circle(m, P(f.x + f.r * 0.55 * std::cos(a), f.y + f.r * 0.55 * std::sin(a)), int(f.r * 0.5 * k), f.petal,
                 cv::FILLED, aa);
    }
    cv::circle(m, P(f.x, f.y), int(f.r * 0.35 * k), f.heart, cv::FILLED, aa);
  }
  cv::ellipse(m, P(118, 66), S(10, 4), -30, 0, 360, rgb(60, 150, 60), cv::FILLED, aa);  // leaf
  // An orange, a red apple and a white cup in front.
  cv::circle(m, P(74, 148), 20 * k, rgb(240, 140, 30), cv::FILLED, aa);
  cv::circle(m, P(68, 141), 5 * k, rgb(255, 200, 120), cv::FILLED, aa);
  cv::circle(m, P(104, 160), 17 * k, rgb(190, 24, 36), cv::FILLED, aa);
  cv::circle(m, P(99, 153), 4 * k, rgb(240, 130, 130), cv::FILLED, aa);
  cv::rectangle(m, P(180, 132), P(206, 166), rgb(246, 246, 242), cv::FILLED, aa);
  cv::ellipse(m, P(193, 132), S(13, 4), 0, 0, 360, rgb(120, 70, 40), cv::FILLED, aa);
  cv::ellipse(m, P(208, 148), S(7, 9), 0, -90, 90, rgb(246, 246, 242), 2 * k, aa);
  // Shadows on the table.
  cv::Mat shade = m.clone();
  cv::ellipse(shade, P(160, 144), S(30, 5), 0, 0, 360, rgb(60, 32, 16), cv::FILLED, aa);
  cv::ellipse(shade, P(90, 170), S(40, 6), 0, 0, 360, rgb(60, 32, 16), cv::FILLED, aa);
  // Shadows are drawn opaque on a copy and blended in at 40%, which darkens the table without
  // hiding it.
  cv::addWeighted(m, 0.6, shade, 0.4, 0, m);

  cv::Mat small;
  cv::resize(m, small, cv::Size(w, h), 0, 0, cv::INTER_AREA);
  // A little sensor grain, the same on every build.
  cv::Mat noise(small.size(), CV_16SC4);
  cv::RNG rng(67);
  rng.fill(noise, cv::RNG::NORMAL, 0, 3);
  // With one row per pixel, column 3 is alpha. Zeroing it keeps the alpha at 255.
  noise.reshape(1, int(noise.total())).col(3).setTo(0);
  cv::Mat grainy;
  small.convertTo(grainy, CV_16SC4);
  grainy += noise;
  grainy.convertTo(small, CV_8UC4);
  return kit::Image::fromBytes(small.data, small.cols, small.rows, small.step, kit::PixelLayout::RGBA);
}

kit::Image renderLook(int filterId, const kit::Image& sample, int scale) {
  std::shared_ptr<CPUImageFilter> operation = FilterFactory::createCPUFilter(filterId);
  if (!operation || sample.isEmpty()) return {};
  // The painted looks lay their strokes at random: one sequence for every build.
  PainterRandom::shared().seed(67);
  const kit::Image input =
      sample.upright().resized(kPictureWidth * scale, kPictureHeight * scale, kit::ResizeFilter::Area);
  kit::Image out = operation->processImageInstantly(input);
  if (out.isEmpty()) return {};
  out = out.upright();
  // A filter that returns another size is scaled back, so every icon fills the same box.
  if (out.pixelWidth() != input.pixelWidth() || out.pixelHeight() != input.pixelHeight())
    out = out.resized(input.pixelWidth(), input.pixelHeight(), kit::ResizeFilter::Area);
  return out;
}

kit::Image frameIcon(const kit::Image& picture, int scale) {
  const int w = kIconWidth * scale, h = kIconHeight * scale;
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(canvas);
  // Everything after this is drawn in points, and the surface holds the scaled pixels.
  cairo_scale(cr, scale, scale);
  {
    // The inner block destroys g before cairo_destroy releases cr.
    kit::GraphicsContext g(cr, scale);
    const kit::Rect box(kPictureX, kPictureY, kPictureWidth, kPictureHeight);
    constexpr double kCorner = 4;
    g.save();
    g.clipToRoundedRect(box, kCorner);
    g.drawImage(picture, box);
    g.restore();
    // The rim is stroked after restore, so the clip does not cut it, and it overlaps the picture
    // edge.
    g.setStrokeColor(kit::Color::white(1, 0.9));
    g.setLineWidth(1.5);
    g.strokeRoundedRect(box, kCorner);
  }
  cairo_destroy(cr);
  // Pending drawing is flushed before the pixel data is read.
  cairo_surface_flush(canvas);
  kit::Image icon = kit::Image::fromBytes(cairo_image_surface_get_data(canvas), w, h,
                                          size_t(cairo_image_surface_get_stride(canvas)),
                                          kit::PixelLayout::BGRAPremultiplied);
  cairo_surface_destroy(canvas);
  return icon;
}

}  // namespace look_icons
