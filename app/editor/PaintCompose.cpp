/*
 * Two per-pixel loops over packed 4-byte pixels, both writing opaque output: one tints each pixel
 * by its own alpha, the other mixes an effect into the photo weighted by the photo's alpha.
 */
#include "app/editor/PaintCompose.h"

namespace paintselect {

void tintSelectionBackground(const uint8_t* rgba, uint8_t* out, size_t pixelCount) {
  for (size_t i = 0; i < pixelCount; ++i, rgba += 4, out += 4) {
    const double a = rgba[3];
    out[0] = static_cast<uint8_t>(rgba[0] * a * 0.5 / 255);
    out[1] = static_cast<uint8_t>(a * rgba[1] * 0.5 / 255 + 127.5);
    out[2] = static_cast<uint8_t>(a * rgba[2] * 0.5 / 255 + 127.5);
    out[3] = 255;
  }
}

void composeEffect(const uint8_t* photoWithSelection, const uint8_t* effect, uint8_t* out, size_t pixelCount) {
  for (size_t i = 0; i < pixelCount; ++i, photoWithSelection += 4, effect += 4, out += 4) {
    // c is read before out[3] becomes 255, so out may alias the photo.
    const unsigned c = photoWithSelection[3], k = 255 - c;
    const uint8_t s0 = photoWithSelection[0], s1 = photoWithSelection[1], s2 = photoWithSelection[2];
    // c = 128, E = 200, S = 100 gives 38300 >> 8 = 149.
    out[0] = static_cast<uint8_t>((c * effect[0] + k * s0) >> 8);
    out[1] = static_cast<uint8_t>((c * effect[1] + k * s1) >> 8);
    out[2] = static_cast<uint8_t>((c * effect[2] + k * s2) >> 8);
    out[3] = 255;
  }
}

}  // namespace paintselect
