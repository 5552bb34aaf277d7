// Edge smoothing and feathering of a selection held in one byte channel of a pixel
// buffer (0 = selected, 255 = not selected). Both only stamp discs around edge pixels,
// so their cost follows the length of the selection's edge, not the image area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/editor/PaintImage.h"

namespace paintselect {

// Byte offsets of the disc i^2 + j^2 <= radius^2 in an image of the given row width and
// bytes per pixel.
std::vector<ptrdiff_t> generate_address_offsets(int radius, int width, int bpp);

// Marks (1) every pixel off the outer frame whose channel equals `value` while one of its
// four neighbours differs; other marks are 0. `marks` is resized to the pixel count.
void extractBoarder(const _Image& image, int channel, uint8_t value, std::vector<uint8_t>& marks);

// Writes `value` into the channel over the disc around every marked pixel at least
// `radius` away from each image side.
void diffusion(_Image& image, int channel, uint8_t value, const std::vector<uint8_t>& marks,
               const std::vector<ptrdiff_t>& offsets, int radius);

// Closing then opening of the selection (value 0) with the disc of radius diameter / 2:
// removes specks, holes and jags narrower than the disc.
void smooth_border(_Image& image, int diameter, int channel);

// The feathering kernel on a (2r + 1)^2 grid, row-major from (-r, -r): the ramp value
// interpolated at the distance to the centre, or -1 where the distance is r or more.
std::vector<int> CircleLineInBuf(int radius);

struct DiffusionEntry {
  ptrdiff_t offset;  // bytes from the stamp centre
  uint8_t value;
};

// The kernel's entries as byte offsets for an image of the given row width and bpp.
std::vector<DiffusionEntry> generate_diffusion_adranddata(const std::vector<int>& kernel, int radius,
                                                          int width, int bpp);

// Copies src to dst, then lets the alpha (last byte of each pixel) of the unselected
// side of every edge rise from 0 to 255 over `radius` pixels.
void featherSelection(const uint8_t* src, uint8_t* dst, int width, int height, int bpp, int radius);

}  // namespace paintselect
