// The per-pixel formulas of the background effects: the tinted picture shown under a
// selection while painting, and the blend of an effect image with the photo through the
// feathered selection. RGBA buffers, 4 bytes per pixel, no row padding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace paintselect {

// The picture seen through the selection while painting: half brightness, channels 1
// and 2 lifted by half the range (a cool tint), opaque. With colour c0..c2 and alpha a:
//   (trunc(c0·a·0.5/255), trunc(a·c1·0.5/255 + 127.5), trunc(a·c2·0.5/255 + 127.5), 255).
void tintSelectionBackground(const uint8_t* rgba, uint8_t* out, size_t pixelCount);

// out = (c·E + (255 − c)·S) >> 8 per colour channel, alpha 255, where S and c are the
// colour and alpha of `photoWithSelection` (alpha 0 keeps the photo, 255 takes the
// effect) and E the colour of `effect`. `out` may be either input.
void composeEffect(const uint8_t* photoWithSelection, const uint8_t* effect, uint8_t* out, size_t pixelCount);

}  // namespace paintselect
