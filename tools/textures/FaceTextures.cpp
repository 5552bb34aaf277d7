#include "tools/textures/FaceTextures.h"

#include <algorithm>
#include <cmath>

namespace face_textures {
namespace {

double smoothstep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A grey image: 255 inside an ellipse (centre and radii as fractions of the size),
// feathered to 0 over `feather` of the radius.
kit::Image softEllipse(int width, int height, double cx, double cy, double rx, double ry, double feather) {
  std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double dx = ((x + 0.5) / width - cx) / rx, dy = ((y + 0.5) / height - cy) / ry;
      const double v = 255 * (1 - smoothstep(1 - feather, 1, std::hypot(dx, dy)));
      uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
      p[0] = p[1] = p[2] = uint8_t(std::lround(v));
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

// Pixel k (row order, 16 x 16) holds the output levels for input level k: red lifted by
// `red` and green and blue by `rest` at mid-grey, nothing at black and white. Green and
// blue share one curve.
kit::Image flashCurve(double red, double rest) {
  std::vector<uint8_t> px(256 * 4);
  for (int k = 0; k < 256; ++k) {
    const double bump = std::sin(M_PI * k / 255.0);
    px[size_t(k) * 4 + 0] = uint8_t(std::lround(std::min(255.0, k + red * bump)));
    px[size_t(k) * 4 + 1] = px[size_t(k) * 4 + 2] = uint8_t(std::lround(std::min(255.0, k + rest * bump)));
    px[size_t(k) * 4 + 3] = 255;
  }
  return kit::Image::fromRGBA(std::move(px), 16, 16);
}

// A speed map: 128 + amplitude * wave(column) * (weight of the row), the wave a cosine over
// the width (positive at both ends, negative in the middle) squared off by a tanh of
// `sharpness`, so that the steps keep nearly one speed over each part: the middle is
// stretched (or squeezed) evenly by the full amount instead of only at its centre, which
// is what makes a small strength read on a face.
std::vector<uint8_t> speedMap(int width, int height, double amplitude, double sharpness, double (*rowWeight)(double)) {
  std::vector<uint8_t> map(size_t(width) * size_t(height));
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      const double wave = std::tanh(sharpness * std::cos(2 * M_PI * (c + 0.5) / width)) / std::tanh(sharpness);
      const double v = 128 + amplitude * wave * rowWeight((r + 0.5) / height);
      map[size_t(r) * size_t(width) + size_t(c)] = uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
    }
  return map;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// An 8-bit grey-palette bitmap (rows bottom first; the width a multiple of 4, so rows
// carry no padding).
std::vector<uint8_t> greyBitmap(const std::vector<uint8_t>& plane, int width, int height) {
  std::vector<uint8_t> out{'B', 'M'};
  const uint32_t offset = 14 + 40 + 1024;
  put32(out, offset + uint32_t(plane.size()));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, uint32_t(width));
  put32(out, uint32_t(height));
  put16(out, 1);
  put16(out, 8);
  put32(out, 0);
  put32(out, uint32_t(plane.size()));
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 256);
  put32(out, 0);
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) out.push_back(uint8_t(i));
    out.push_back(0);
  }
  for (int r = height - 1; r >= 0; --r)
    out.insert(out.end(), plane.begin() + r * width, plane.begin() + (r + 1) * width);
  return out;
}

}  // namespace

std::vector<std::pair<std::string, kit::Image>> textures() {
  return {
      // The whitened area of a face box: forehead to chin, cheek to cheek, soft edges.
      {"Face/face_mask.jpg", softEllipse(200, 250, 0.5, 0.55, 0.42, 0.44, 0.3)},
      // One eye and its lids.
      {"Face/single_eye_mask_2.jpg", softEllipse(100, 60, 0.5, 0.5, 0.45, 0.42, 0.35)},
      // The lips.
      {"Face/mouse_mask.jpg", softEllipse(120, 70, 0.5, 0.5, 0.45, 0.4, 0.35)},
      // Normal flash: a mild, slightly warm lift of the mid-tones.
      {"Face/face_flash_normal.jpg", flashCurve(26, 22)},
      // Strong flash: about twice the lift.
      {"Face/face_flash_strong.jpg", flashCurve(48, 42)},
  };
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> files() {
  // Slimming, 127 x 199 over the face box and a quarter below it: the cheeks move
  // towards the middle (slower steps on the left half, faster on the right), most along
  // the jaw line, not at all at the forehead or under the chin.
  const auto jaw = [](double t) { return std::pow(std::sin(M_PI * std::pow(t, 1.36)), 2.0); };
  std::vector<uint8_t> slim = speedMap(127, 199, -127, 2.5, jaw);
  // Eye enlarging, 64 x 64 over an eye box: faster steps at the ends and slower ones in
  // the middle magnify the eye about its centre line, fading to nothing at the box's
  // top and bottom.
  const auto lid = [](double t) { return std::pow(std::sin(M_PI * t), 2.0); };
  std::vector<uint8_t> eye = speedMap(64, 64, 127, 2.5, lid);
  return {{"distort_curve_n.raw", slim}, {"enlarge_eye_tmpl_n.bmp", greyBitmap(eye, 64, 64)}};
}

}  // namespace face_textures
