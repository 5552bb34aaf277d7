// Draws the texture images of the looks (canvas weave, watercolour and rice paper,
// tone curves and colour grades, brush tips, seal, old-photo lookup, light leak, rain and
// film layers) and writes them into <out>/Filter and <out>/Filter/Brush in the scrambled
// storage form. With a stamp path, touches it after everything was written.
//
// Usage: qv_texture_gen OUTPUT_ROOT [STAMP]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/gpu/ScrambledTexture.h"
#include "tools/textures/FaceTextures.h"
#include "tools/textures/LookTextures.h"
#include "tools/textures/MangaTextures.h"
#include "platform/foundation/Files.h"

namespace {

cv::RNG rng(0x51564354);  // fixed: the build writes the same bytes every time

// Grey level plane (CV_32F, 0..255) to an opaque RGBA image.
kit::Image greyImage(const cv::Mat& grey) {
  cv::Mat g8, rgba;
  grey.convertTo(g8, CV_8U);
  cv::cvtColor(g8, rgba, cv::COLOR_GRAY2RGBA);
  return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA);
}

kit::Image rgbImage(const cv::Mat& rgb8) {
  cv::Mat rgba;
  cv::cvtColor(rgb8, rgba, cv::COLOR_RGB2RGBA);
  return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA);
}

cv::Mat noise(int w, int h, double sigma, double blur) {
  cv::Mat n(h, w, CV_32F);
  rng.fill(n, cv::RNG::NORMAL, 0, sigma);
  if (blur > 0) cv::GaussianBlur(n, n, cv::Size(), blur, blur, cv::BORDER_REFLECT);
  return n;
}

// Criss-cross threads of a primed canvas.
cv::Mat canvasWeave() {
  const int size = 256;
  cv::Mat m(size, size, CV_32F);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float warp = 0.5f + 0.5f * std::sin(x * 2 * static_cast<float>(M_PI) / 4.0f);
      float weft = 0.5f + 0.5f * std::sin(y * 2 * static_cast<float>(M_PI) / 4.0f);
      bool over = ((x / 4) + (y / 4)) % 2 == 0;
      m.at<float>(y, x) = 255 - 55 * (over ? warp * (1 - weft) : weft * (1 - warp));
    }
  m += noise(size, size, 6, 0.8);
  return cv::min(cv::max(m, 0), 255);
}

// Cold-pressed paper: soft blotches and grain, mostly near white.
cv::Mat watercolourPaper() {
  const int size = 256;
  cv::Mat m(size, size, CV_32F, cv::Scalar(238));
  m += noise(size, size, 60, 6) + noise(size, size, 10, 1);
  return cv::min(cv::max(m, 150), 255);
}

// Rice paper: near white with long fibres.
cv::Mat ricePaper() {
  const int size = 512;
  cv::Mat m(size, size, CV_32F, cv::Scalar(246));
  m += noise(size, size, 20, 3);
  for (int i = 0; i < 500; ++i) {
    cv::Point a(rng.uniform(0, size), rng.uniform(0, size));
    double angle = rng.uniform(0.0, M_PI);
    int length = rng.uniform(10, 60);
    cv::Point b(a.x + static_cast<int>(length * std::cos(angle)), a.y + static_cast<int>(length * std::sin(angle)));
    cv::line(m, a, b, cv::Scalar(rng.uniform(215, 240)), 1, cv::LINE_AA);
  }
  return cv::min(cv::max(m, 190), 255);
}

// Tone curve in the second byte of the first 256 pixels: a gentle S that deepens ink.
kit::Image toneCurve() {
  cv::Mat rgba(4, 256, CV_8UC4);
  for (int i = 0; i < 256; ++i) {
    double t = i / 255.0;
    double s = t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    uint8_t v = static_cast<uint8_t>(std::lround(255 * (0.6 * s + 0.4 * t)));
    for (int y = 0; y < 4; ++y) rgba.at<cv::Vec4b>(y, i) = cv::Vec4b(v, v, v, 255);
  }
  return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA);
}

// A brush tip: opacity in every colour byte, elongated and streaked by bristles.
cv::Mat brushTip(int size, double aspect, double bristles, double softness) {
  cv::Mat m(size, size, CV_32F);
  cv::Mat streaks = noise(size, 1, 1.0, 0);
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double dx = (x - c) / c, dy = (y - c) / (c * aspect);
      double r = std::sqrt(dx * dx + dy * dy);
      double body = std::clamp((1 - r) / softness, 0.0, 1.0);
      double streak = 1 - bristles * std::fabs(streaks.at<float>(0, x)) * 0.5;
      m.at<float>(y, x) = static_cast<float>(255 * body * std::clamp(streak, 0.0, 1.0));
    }
  return m;
}

// A red seal on white, drawn large and smooth so that it stays clean at any size: a
// square of vermilion with rounded corners, a carved inner border and two characters cut
// in white with round-ended strokes, the colour a little uneven and worn pale in a few
// soft patches, as a stone seal prints.
kit::Image seal() {
  const int size = 512;
  cv::RNG own(0x5345414c);
  cv::Mat plate(size, size, CV_8U, cv::Scalar(0));  // 255 where the seal prints red
  auto roundedSquare = [&](int inset, int radius, int value) {
    const int lo = inset + radius, hi = size - 1 - inset - radius;
    cv::rectangle(plate, cv::Point(inset, lo), cv::Point(size - 1 - inset, hi), cv::Scalar(value), cv::FILLED, cv::LINE_AA);
    cv::rectangle(plate, cv::Point(lo, inset), cv::Point(hi, size - 1 - inset), cv::Scalar(value), cv::FILLED, cv::LINE_AA);
    for (const cv::Point& c : {cv::Point(lo, lo), cv::Point(hi, lo), cv::Point(lo, hi), cv::Point(hi, hi)})
      cv::circle(plate, c, radius, cv::Scalar(value), cv::FILLED, cv::LINE_AA);
  };
  roundedSquare(24, 28, 255);
  roundedSquare(52, 16, 0);
  roundedSquare(64, 8, 255);
  const cv::Scalar carve(0);
  const int stroke = 22;
  auto cut = [&](int x0, int y0, int x1, int y1) {
    cv::line(plate, cv::Point(x0, y0), cv::Point(x1, y1), carve, stroke, cv::LINE_AA);
  };
  // Left column: three bars on an upright stroke.
  cut(110, 130, 230, 130);
  cut(120, 256, 220, 256);
  cut(104, 382, 236, 382);
  cut(170, 130, 170, 382);
  // Right column: a box over a cross.
  cut(290, 120, 400, 120);
  cut(290, 120, 290, 230);
  cut(400, 120, 400, 230);
  cut(290, 230, 400, 230);
  cut(282, 320, 408, 320);
  cut(345, 270, 345, 392);
  // Wear: soft pale patches where the stone did not print, and uneven colour.
  cv::Mat wear(size, size, CV_32F), tint(size, size, CV_32F);
  own.fill(wear, cv::RNG::NORMAL, 0, 1);
  own.fill(tint, cv::RNG::NORMAL, 0, 1);
  cv::GaussianBlur(wear, wear, cv::Size(), 9, 9, cv::BORDER_REFLECT);
  cv::GaussianBlur(tint, tint, cv::Size(), 4, 4, cv::BORDER_REFLECT);
  double lo = 0, hi = 0;
  cv::minMaxLoc(wear, &lo, &hi);
  cv::Mat m(size, size, CV_8UC3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double w = (wear.at<float>(y, x) - lo) / (hi - lo);
      const double pale = std::clamp((w - 0.78) / 0.12, 0.0, 1.0);
      const double ink = plate.at<uint8_t>(y, x) / 255.0 * (1 - 0.85 * pale) * (0.92 + 0.5 * tint.at<float>(y, x));
      const double a = std::clamp(ink, 0.0, 1.0);
      m.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uint8_t>(255 - a * (255 - 196)),
                                        cv::saturate_cast<uint8_t>(255 - a * (255 - 36)),
                                        cv::saturate_cast<uint8_t>(255 - a * (255 - 32)));
    }
  // The textures drawn after the seal keep their bytes: an earlier seal took 360 draws
  // from the shared generator.
  for (int i = 0; i < 120; ++i) (void)rng.uniform(8, 120), (void)rng.uniform(8, 120), (void)rng.uniform(1, 3);
  return rgbImage(m);
}

// 256 x 256 grading image whose middle row is a faded warm ramp (pixel byte order of the
// looks' records: blue, green, red in memory, so the image is written as RGB here).
kit::Image oldPhotoLookup() {
  cv::Mat m(256, 256, CV_8UC3);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      double t = x / 255.0;
      double r = 30 + 215 * std::pow(t, 0.85), g = 22 + 200 * std::pow(t, 1.0), b = 18 + 150 * std::pow(t, 1.25);
      double fade = 1 - std::fabs(y - 128) / 512.0;
      m.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uint8_t>(r * fade), cv::saturate_cast<uint8_t>(g * fade),
                                        cv::saturate_cast<uint8_t>(b * fade));
    }
  return rgbImage(m);
}

bool write(const std::string& root, const std::string& name, const kit::Image& image) {
  std::string error;
  std::vector<uint8_t> bytes = scrambled_texture::encode(image, &error);
  const std::string path = kit::joinPath(root, name);
  const std::string folder = path.substr(0, path.rfind('/'));
  if (bytes.empty() || !kit::makeDirectories(folder) || !kit::writeFileAtomic(path, bytes, 0644)) {
    std::fprintf(stderr, "qv_texture_gen: cannot write %s %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: qv_texture_gen OUTPUT_ROOT [STAMP]\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = true;
  ok &= write(root, "Filter/Canvas.png", greyImage(canvasWeave()));
  ok &= write(root, "Filter/watercolour.png", greyImage(watercolourPaper()));
  ok &= write(root, "Filter/paper.png", greyImage(ricePaper()));
  ok &= write(root, "Filter/contrastTexture.png", toneCurve());
  ok &= write(root, "Filter/InkBrush.png", greyImage(brushTip(64, 1.0, 0.3, 0.35)));
  ok &= write(root, "Filter/seal.png", seal());
  ok &= write(root, "Filter/cengjing.bmp", oldPhotoLookup());
  // Oil brushes: set 0 for the single-pass look, set 1 for the two-pass look.
  const double aspects[4] = {0.35, 0.5, 0.7, 0.9};
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < 4; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "Filter/Brush/brush%d%d.png", set, i);
      ok &= write(root, name, greyImage(brushTip(64, aspects[i], set ? 0.6 : 0.4, set ? 0.25 : 0.4)));
    }
  for (const auto& [name, image] : look_textures::all()) ok &= write(root, "Filter/" + name, image);
  for (const auto& [name, image] : manga_textures::all()) ok &= write(root, "Filter/" + name, image);
  for (const auto& [name, image] : face_textures::textures()) ok &= write(root, "Filter/" + name, image);
  for (const auto& [name, bytes] : face_textures::files()) {
    if (!kit::writeFileAtomic(kit::joinPath(root, name), bytes, 0644)) {
      std::fprintf(stderr, "qv_texture_gen: cannot write %s\n", name.c_str());
      ok = false;
    }
  }
  if (ok && argc == 3) ok &= kit::writeFileAtomic(argv[2], std::string("ok\n"), 0644);
  return ok ? 0 : 1;
}
