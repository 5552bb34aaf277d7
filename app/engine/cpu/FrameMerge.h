// Multi-frame merge of a burst of colour records (byte 0 blue, byte 1 green, byte 2 red):
// every frame is aligned to the middle one by normalised cross-correlation of its central
// half over a +-16 pixel window, the shifted frames are summed, divided by how many of
// them covered each pixel, and a small bilateral filter finishes. The night variant first
// sets levels from the first frame's histogram.
//
// Entry points take an array of frames and their count and answer a new record (the
// caller frees it) with the first frame's stride, or null after an error line when the
// frames cannot be merged: no frames, frames of different sizes, or frames smaller than
// the 64 x 64 the alignment needs.
#pragma once

#include <functional>

#include "app/engine/cpu/ImageRecord.h"

namespace frame_merge {
// How far a frame may be shifted against the middle one, in pixels each way.
constexpr int kSearchRadius = 16;
// The smallest frame side the alignment can work on.
constexpr int kMinimumSide = 64;

// The offset (dx, dy) that moves `frame` onto `reference`: frame pixel (x, y) shows what
// the reference shows at (x + dx, y + dy). Both of one size, at least 64 x 64.
void matchOffset(const Image* reference, const Image* frame, int* dx, int* dy);

// Whether the frames can be merged (logs the reason when not).
bool framesCanMerge(Image* const* frames, int count);

// Levels found on `image` for the night merge (black and white below 0 mean automatic;
// the gamma is always worked out). The thresholds stay as found.
struct NightLevels {
  int black;
  int white;
  double gamma;
};
NightLevels getImageAutoThreshold(const Image* image, int black, int white);

// Receives rows [rowBegin, rowBegin + band.rows) of a merged picture.
using ColourBands = std::function<void(int rowBegin, const cv::Mat& band)>;
}  // namespace frame_merge

// The aligned merge of `count` frames into `dst` (W x H, 4 bytes a pixel; byte 3 left
// alone). The frames must have passed framesCanMerge.
void image_match_deblur(Image* const* frames, int count, Image* dst);

Image* multi_images_deblur(Image* const* frames, int count);
// Levels (thresholds from the first frame) applied to every frame of a burst in place,
// then the aligned merge; a lone frame is left as it is and its levels go straight into
// the merge.
Image* image_rudare_night(Image* const* frames, int count, int black, int white, double gamma);
// The same night merge handed to `take` in bands of whole rows, three bytes a pixel
// (blue, green, red), from several threads at once, instead of as a record; false when
// the frames cannot be merged.
bool image_rudare_night_bands(Image* const* frames, int count, int black, int white,
                              const frame_merge::ColourBands& take);
