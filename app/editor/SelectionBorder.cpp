/*
 * Smooths and feathers a selection byte by stamping precomputed discs of byte offsets around edge
 * pixels. Smoothing alternates extractBoarder, which marks the edge pixels of one value, with
 * diffusion, which paints that value over a disc at each mark; four passes make a closing and then
 * an opening. Feathering turns a ramp kernel into offset and value pairs and stamps them into a
 * copy with min. It reads edges from the unchanged source, so its stamps never create new edges.
 */
#include "app/editor/SelectionBorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/Check.h"

namespace paintselect {

std::vector<ptrdiff_t> generate_address_offsets(int radius, int width, int bpp) {
  std::vector<ptrdiff_t> offsets;
  for (int j = -radius; j <= radius; ++j)
    for (int i = -radius; i <= radius; ++i)
      if (i * i + j * j <= radius * radius) offsets.push_back((static_cast<ptrdiff_t>(j) * width + i) * bpp);
  return offsets;
}

void extractBoarder(const _Image& image, int channel, uint8_t value, std::vector<uint8_t>& marks) {
  const int w = image.width;
  const int h = image.height;
  // Cleared on every call, so marks never carry over from an earlier pass. The outer one-pixel
  // frame is never marked because its neighbours would fall outside the image.
  marks.assign(image.pixelCount(), 0);
  for (int y = 1; y <= h - 2; ++y) {
    for (int x = 1; x <= w - 2; ++x) {
      if (image.pixel(x, y)[channel] != value) continue;
      if (image.pixel(x - 1, y)[channel] != value || image.pixel(x + 1, y)[channel] != value ||
          image.pixel(x, y - 1)[channel] != value || image.pixel(x, y + 1)[channel] != value)
        marks[static_cast<size_t>(y) * w + x] = 1;
    }
  }
}

void diffusion(_Image& image, int channel, uint8_t value, const std::vector<uint8_t>& marks,
               const std::vector<ptrdiff_t>& offsets, int radius) {
  const int w = image.width;
  const int h = image.height;
  uint8_t* base = image.data.data() + channel;
  // Limiting centres this way keeps every disc offset inside the buffer. Edges nearer the sides
  // are left as they are.
  for (int y = radius; y < h - radius; ++y) {
    for (int x = radius; x < w - radius; ++x) {
      if (!marks[static_cast<size_t>(y) * w + x]) continue;
      uint8_t* centre = base + (static_cast<ptrdiff_t>(y) * w + x) * image.bpp;
      for (ptrdiff_t off : offsets) centre[off] = value;
    }
  }
}

void smooth_border(_Image& image, int diameter, int channel) {
  KIT_CHECK(channel >= 0 && channel < image.bpp);
  // Integer division: diameter 11 gives radius 5, and diameter 10 gives radius 5 as well.
  const int radius = diameter / 2;
  const std::vector<ptrdiff_t> offsets = generate_address_offsets(radius, image.width, image.bpp);
  std::vector<uint8_t> marks;
  // Dilate and erode the selection (closing), then erode and dilate it (opening).
  for (uint8_t value : {uint8_t{0}, uint8_t{255}, uint8_t{255}, uint8_t{0}}) {
    // All marks are taken before any painting in the pass, so discs painted in a pass never become
    // new centres within that same pass.
    extractBoarder(image, channel, value, marks);
    diffusion(image, channel, value, marks, offsets, radius);
  }
}

std::vector<int> CircleLineInBuf(int radius) {
  const int side = 2 * radius + 1;
  std::vector<int> ramp(radius + 1);
  // The ramp rises linearly from 0 at the centre to 255 at distance radius. With integer division,
  // radius 4 gives 0, 63, 127, 191, 255. At radius 0 the single entry is 255.
  for (int i = 0; i <= radius; ++i) ramp[i] = radius > 0 ? (255 * i) / radius : 255;
  std::vector<int> kernel(static_cast<size_t>(side) * side, -1);
  for (int j = -radius; j <= radius; ++j) {
    for (int i = -radius; i <= radius; ++i) {
      const double e = std::sqrt(static_cast<double>(i * i + j * j));
      // Skipping distances of radius or more keeps f + 1 at most radius, so ramp[f + 1] stays in
      // range. Example: radius 4 and e = 2.5 give f = 2 and 127 + 64 * 0.5 = 159.
      if (e >= radius) continue;
      const int f = static_cast<int>(std::floor(e));
      kernel[static_cast<size_t>(j + radius) * side + (i + radius)] =
          static_cast<int>(ramp[f] + (ramp[f + 1] - ramp[f]) * (e - f));
    }
  }
  return kernel;
}

std::vector<DiffusionEntry> generate_diffusion_adranddata(const std::vector<int>& kernel, int radius,
                                                          int width, int bpp) {
  const int side = 2 * radius + 1;
  std::vector<DiffusionEntry> entries;
  for (int j = -radius; j <= radius; ++j) {
    for (int i = -radius; i <= radius; ++i) {
      const int v = kernel[static_cast<size_t>(j + radius) * side + (i + radius)];
      // Cells holding -1 lie outside the disc and yield no entry. At radius 0 every cell is -1, so
      // the list is empty and feathering only copies.
      if (v < 0) continue;
      entries.push_back({(static_cast<ptrdiff_t>(j) * width + i) * bpp, static_cast<uint8_t>(v)});
    }
  }
  return entries;
}

void featherSelection(const uint8_t* src, uint8_t* dst, int width, int height, int bpp, int radius) {
  KIT_CHECK(bpp >= 1 && radius >= 0);
  if (width <= 0 || height <= 0) return;
  // dst starts as an exact copy; afterwards only alpha bytes near edges are lowered.
  std::memcpy(dst, src, static_cast<size_t>(width) * height * bpp);
  const int alpha = bpp - 1;
  const std::vector<DiffusionEntry> entries =
      generate_diffusion_adranddata(CircleLineInBuf(radius), radius, width, bpp);
  auto at = [&](int x, int y) { return src[(static_cast<size_t>(y) * width + x) * bpp + alpha]; };
  // A pixel 0 away from every side has no four-neighbours to test.
  const int margin = std::max(radius, 1);
  for (int y = margin; y < height - margin; ++y) {
    for (int x = margin; x < width - margin; ++x) {
      // Centres are selected pixels (alpha 0) with at least one unselected four-neighbour.
      if (at(x, y) != 0) continue;
      if (at(x - 1, y) != 255 && at(x + 1, y) != 255 && at(x, y - 1) != 255 && at(x, y + 1) != 255) continue;
      uint8_t* centre = dst + (static_cast<ptrdiff_t>(y) * width + x) * bpp + alpha;
      // min keeps the lowest value any nearby stamp gave, so overlapping discs never raise alpha.
      // Stamps read src and write dst, so the order of centres does not change the result.
      for (const DiffusionEntry& e : entries) centre[e.offset] = std::min(centre[e.offset], e.value);
    }
  }
}

}  // namespace paintselect
