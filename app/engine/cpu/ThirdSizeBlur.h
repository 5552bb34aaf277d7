// The soft third-size copy that the wet-ink look reads beside the full frame: every third
// pixel of every third row, smoothed by a five-tap box along rows and then along columns.
#pragma once

#include <cstdint>
#include <vector>

struct ThirdSizeBlur {
  int width = 0;   // source width / 3
  int height = 0;  // source height / 3
  std::vector<uint8_t> rgba;  // width x height RGBA pixels, alpha 255
};

// `rgba` holds width x height RGBA pixels in tight rows. The grid is (width / 3) x
// (height / 3). Row pass: grid pixel (i, j) averages source row 3i at columns 3c for
// c = j - 2 .. j + 2, c clamped to the grid width. Column pass, in place from the top
// (rows already smoothed feed the rows below): the five grid rows i - 2 .. i + 2, clamped.
// Colour sums are divided by 5 and truncated. A source narrower or lower than 3 pixels
// gives a grid with no pixels (and the other side still divided by 3).
ThirdSizeBlur thirdSizeBlur(const uint8_t* rgba, int width, int height);
