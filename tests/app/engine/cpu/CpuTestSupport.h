// Small pixel fixtures for the CPU algorithm tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace cpu_test {

// width x height 4-byte pixels of uniform noise, repeatable per seed.
inline std::vector<uint8_t> randomPixels(int w, int h, int seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  cv::Mat m(h, w, CV_8UC4, px.data());
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
  return px;
}

// A soft round brush tip of (2R + 1)^2 pixels, opacity in every byte.
inline std::vector<uint8_t> roundTip(int R) {
  const int side = 2 * R + 1;
  std::vector<uint8_t> tip(static_cast<size_t>(side) * side * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double r = std::hypot(x - R, y - R) / R;
      std::fill_n(&tip[(static_cast<size_t>(y) * side + x) * 4], 4, static_cast<uint8_t>(std::clamp(255 * (1 - r), 0.0, 255.0)));
    }
  return tip;
}

}  // namespace cpu_test
