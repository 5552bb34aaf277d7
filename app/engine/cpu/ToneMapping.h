// Local tone mapping of colour records (byte 0 blue, byte 1 green, byte 2 red): each
// level is lifted where its blurred surroundings are dark and lowered where they are
// bright, the more the further the surroundings are from the middle grey, then local
// contrast is restored against a finer blur. One variant works on the colour bytes, the
// other on the value channel (with a light saturation boost after). Also the HDR
// entry points over bursts and the test whether a picture needs tone mapping.
#pragma once

#include <array>
#include <memory>

#include "app/engine/cpu/ImageRecord.h"

namespace tone_mapping {
// 256 x 256 entries, index (level << 8) | blurred grey.
using Table = std::array<unsigned char, 256 * 256>;
// The table for a power; built once per power and shared (safe from any thread).
std::shared_ptr<const Table> tableForPower(float power);
// x clamped to 0..255, for x in -512..767.
unsigned char clampByte(int x);
// The grey plane the tone mapping compares against: (38 b0 + 15 b1 + 75 b2) >> 7.
unsigned char greyOf(const unsigned char* pixel);
}  // namespace tone_mapping

// Both need 4-byte records of one size; dst may not be src.
void image_filter_hdr(const Image* src, Image* dst, float power, float sigma);
void image_filter_hdr_hsv(const Image* src, Image* dst, float power, float sigma);
// Whether the picture is dark, or both very bright and very dark in places.
bool is_hdr(const Image* image);

// New records the caller frees, or null (logged) when the frames cannot be merged.
// One frame is tone-mapped directly; more are merged first.
Image* image_hdr(Image* const* frames, int count);
Image* image_hdr_hsv(Image* const* frames, int count);
Image* image_autocontrast(const Image* image);
