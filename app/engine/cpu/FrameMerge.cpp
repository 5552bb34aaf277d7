#include "app/engine/cpu/FrameMerge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/PixelBasics.h"
#include "platform/foundation/LargeBuffer.h"
#include "platform/foundation/Log.h"

namespace {

using frame_merge::kSearchRadius;

cv::Mat greyOf(const cv::Mat& bgra) {
  cv::Mat grey;
  cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
  return grey;
}

// The middle frame's block the templates are searched in: the central half grown by the
// search radius on every side.
cv::Mat referenceBlock(const Image* reference) {
  const int w = reference->width, h = reference->height;
  const cv::Rect block(w / 4 - kSearchRadius, h / 4 - kSearchRadius, w / 2 + 2 * kSearchRadius,
                       h / 2 + 2 * kSearchRadius);
  return greyOf(matOf(*reference)(block));
}

void offsetInBlock(const cv::Mat& block, const Image* frame, int* dx, int* dy) {
  const int w = frame->width, h = frame->height;
  const cv::Mat templ = greyOf(matOf(*frame)(cv::Rect(w / 4, h / 4, w / 2, h / 2)));
  cv::Mat scores;
  cv::matchTemplate(block, templ, scores, cv::TM_CCOEFF_NORMED);
  cv::Point best;
  cv::minMaxLoc(scores, nullptr, nullptr, nullptr, &best);
  *dx = best.x - kSearchRadius;
  *dy = best.y - kSearchRadius;
}

// The histogram of the picture's grey. Each band of rows counts its own, a few rows of
// grey at a time (the grey of a pixel does not depend on its neighbours, so it is the grey
// of the whole picture), and the counts are added up.
void greyHistogram(const Image* image, int hist[256]) {
  constexpr int kRowsAtOnce = 16;
  std::mutex sum;
  cpuimg::parallelRows(image->height, [&](int rowBegin, int rowEnd) {
    int counts[256] = {};
    cv::Mat grey;
    for (int y = rowBegin; y < rowEnd; y += kRowsAtOnce) {
      cv::cvtColor(matOf(*image).rowRange(y, std::min(rowEnd, y + kRowsAtOnce)), grey, cv::COLOR_BGRA2GRAY);
      for (int r = 0; r < grey.rows; ++r) {
        const uint8_t* row = grey.ptr<uint8_t>(r);
        for (int x = 0; x < grey.cols; ++x) ++counts[row[x]];
      }
    }
    const std::lock_guard<std::mutex> lock(sum);
    for (int v = 0; v < 256; ++v) hist[v] += counts[v];
  }, 64);
}

// Where one frame lands: source indices [srcBegin, srcEnd) go to srcBegin + offset.
// A negative offset drops as many indices at the far end as at the near one; the count
// of each pixel keeps the average right all the same.
struct Span {
  int srcBegin, srcEnd, offset;
};
Span spanFor(int offset, int length) {
  if (offset >= 0) return {0, length - offset, offset};
  return {-offset, length + offset, offset};
}

// Sums of the three colour bytes and the count of frames that covered the pixel.
struct Cell {
  uint16_t sum[3];
  uint16_t count;
};

}  // namespace

namespace frame_merge {

void matchOffset(const Image* reference, const Image* frame, int* dx, int* dy) {
  offsetInBlock(referenceBlock(reference), frame, dx, dy);
}

bool framesCanMerge(Image* const* frames, int count) {
  if (!frames || count <= 0) {
    KIT_LOGE("frame merge: no frames");
    return false;
  }
  // The per-pixel sums hold 255 frames of full bytes.
  if (count > 255) {
    KIT_LOGE("frame merge: %d frames, at most 255 can be merged", count);
    return false;
  }
  const Image* first = frames[0];
  for (int k = 0; k < count; ++k) {
    const Image* f = frames[k];
    if (!f || !f->data || f->bpp != 4) {
      KIT_LOGE("frame merge: frame %d is not a colour picture", k);
      return false;
    }
    if (f->width != first->width || f->height != first->height) {
      KIT_LOGE("frame merge: frame %d is %d x %d, frame 0 is %d x %d", k, f->width, f->height, first->width,
               first->height);
      return false;
    }
  }
  if (first->width < kMinimumSide || first->height < kMinimumSide) {
    KIT_LOGE("frame merge: frames of %d x %d are smaller than %d x %d", first->width, first->height, kMinimumSide,
             kMinimumSide);
    return false;
  }
  return true;
}

NightLevels getImageAutoThreshold(const Image* image, int black, int white) {
  int hist[256] = {};
  greyHistogram(image, hist);
  const int mean = getMeanColor(hist);
  if (black < 0 || (white >= 1 && black > white)) black = getPercentile(hist, 0.001f);
  if (white < 0 || (black > 0 && black > white)) white = getPercentile(hist, 0.95f);
  double gamma = 1.0;
  if (black < mean && mean < white) {
    gamma = -0.6931472 / std::log(double(mean - black) / double(white - black));
    gamma = std::clamp(gamma, 0.1, 10.0);
  }
  return {black, white, gamma};
}

}  // namespace frame_merge

namespace {

// A three-byte picture of w x h; not yet written, so it can still be given huge pages.
cv::Mat colourPicture(int w, int h) {
  cv::Mat picture(h, w, CV_8UC3);
  kit::adviseHugePages(picture.data, picture.total() * picture.elemSize());
  return picture;
}

// The frame's colour bytes, `table` (when given) mapping each of them.
void copyColour(const Image* frame, const uint8_t* table, cv::Mat& colour) {
  const int w = colour.cols;
  cpuimg::parallelRows(colour.rows, [&](int rowBegin, int rowEnd) {
    for (int y = rowBegin; y < rowEnd; ++y) {
      const uint8_t* src = frame->data + size_t(y) * size_t(frame->stride);
      uint8_t* out = colour.ptr<uint8_t>(y);
      if (table) {
        for (int x = 0; x < w; ++x, src += 4, out += 3) {
          out[0] = table[src[0]];
          out[1] = table[src[1]];
          out[2] = table[src[2]];
        }
      } else {
        for (int x = 0; x < w; ++x, src += 4, out += 3) {
          out[0] = src[0];
          out[1] = src[1];
          out[2] = src[2];
        }
      }
    }
  }, 64);
}

// The averages of the aligned frames.
void averageInto(Image* const* frames, int count, cv::Mat& colour) {
  const int w = colour.cols, h = colour.rows;
  // One frame is its own average.
  if (count == 1) return copyColour(frames[0], nullptr, colour);
  const int middle = count / 2;
  std::vector<cv::Point> offsets(size_t(count), cv::Point(0, 0));
  const cv::Mat block = referenceBlock(frames[middle]);
  cv::parallel_for_(cv::Range(0, count), [&](const cv::Range& r) {
    cpuimg::yieldToMainThread();
    for (int k = r.start; k < r.end; ++k)
      if (k != middle) offsetInBlock(block, frames[k], &offsets[size_t(k)].x, &offsets[size_t(k)].y);
  });

  // Each row is summed in a row of cells of its own, cleared per row, so no
  // picture-sized table of sums is made (or cleared) at all.
  cpuimg::parallelRows(h, [&](int rowBegin, int rowEnd) {
    std::vector<Cell> cells(static_cast<size_t>(w));
    for (int y = rowBegin; y < rowEnd; ++y) {
      std::fill(cells.begin(), cells.end(), Cell{{0, 0, 0}, 0});
      for (int k = 0; k < count; ++k) {
        const Span cols = spanFor(offsets[size_t(k)].x, w), rows = spanFor(offsets[size_t(k)].y, h);
        if (y < rows.srcBegin + rows.offset || y >= rows.srcEnd + rows.offset) continue;
        const uint8_t* src = frames[k]->data + size_t(y - rows.offset) * size_t(frames[k]->stride) +
                             size_t(cols.srcBegin) * 4;
        Cell* cell = &cells[size_t(cols.srcBegin + cols.offset)];
        for (int x = cols.srcBegin; x < cols.srcEnd; ++x, src += 4, ++cell) {
          cell->sum[0] = uint16_t(cell->sum[0] + src[0]);
          cell->sum[1] = uint16_t(cell->sum[1] + src[1]);
          cell->sum[2] = uint16_t(cell->sum[2] + src[2]);
          ++cell->count;
        }
      }
      const Cell* cell = cells.data();
      uint8_t* out = colour.ptr<uint8_t>(y);
      for (int x = 0; x < w; ++x, ++cell, out += 3) {
        // The middle frame covers every pixel, so the count is at least 1.
        const int n = std::max<int>(cell->count, 1);
        out[0] = uint8_t(cell->sum[0] / n);
        out[1] = uint8_t(cell->sum[1] / n);
        out[2] = uint8_t(cell->sum[2] / n);
      }
    }
  });
}

// A light edge-preserving pass smooths what the averaging left of the noise. It runs on
// bands of a few rows side by side, each handed on as soon as it is smoothed: a band is a
// view into the whole picture, so its border rows are the picture's own and every band
// comes out as that part of the whole smoothed picture would; and no picture-sized copy
// with a border or smoothed picture is ever made, only small ones each thread reuses.
void smoothInBands(const cv::Mat& colour, const frame_merge::ColourBands& take) {
  constexpr int kRowsAtOnce = 16;
  cpuimg::parallelRows(colour.rows, [&](int rowBegin, int rowEnd) {
    cv::Mat band;
    for (int y = rowBegin; y < rowEnd; y += kRowsAtOnce) {
      cv::bilateralFilter(colour.rowRange(y, std::min(rowEnd, y + kRowsAtOnce)), band, 3, 11.0, 11.0);
      take(y, band);
    }
  }, 64);
}

// The merged picture, three bytes a pixel.
cv::Mat averagedColour(Image* const* frames, int count) {
  cv::Mat colour = colourPicture(frames[0]->width, frames[0]->height);
  averageInto(frames, count, colour);
  return colour;
}

// The bands into a four-byte record, byte 3 set to 255.
frame_merge::ColourBands widenInto(Image* dst) {
  return [dst](int rowBegin, const cv::Mat& band) {
    for (int r = 0; r < band.rows; ++r) {
      const uint8_t* s = band.ptr<uint8_t>(r);
      uint8_t* d = dst->data + size_t(rowBegin + r) * size_t(dst->stride);
      for (int x = 0; x < band.cols; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
      }
    }
  };
}

}  // namespace

void image_match_deblur(Image* const* frames, int count, Image* dst) {
  smoothInBands(averagedColour(frames, count), widenInto(dst));
}

Image* multi_images_deblur(Image* const* frames, int count) {
  if (!frame_merge::framesCanMerge(frames, count)) return nullptr;
  Image* dst = create_image(frames[0]->width, frames[0]->height, 4, frames[0]->stride);
  if (dst) image_match_deblur(frames, count, dst);
  return dst;
}

bool image_rudare_night_bands(Image* const* frames, int count, int black, int white,
                              const frame_merge::ColourBands& take) {
  if (!frame_merge::framesCanMerge(frames, count)) return false;
  const frame_merge::NightLevels levels = frame_merge::getImageAutoThreshold(frames[0], black, white);
  // Thresholds that meet (a picture of one tone) would turn it all white or black: such a
  // burst is merged without levels.
  if (levels.white <= levels.black) {
    smoothInBands(averagedColour(frames, count), take);
  } else if (count == 1) {
    // A lone frame takes its levels on the way into the merge.
    uint8_t table[256];
    levelTable(levels.black, levels.white, levels.gamma, table);
    cv::Mat colour = colourPicture(frames[0]->width, frames[0]->height);
    copyColour(frames[0], table, colour);
    smoothInBands(colour, take);
  } else {
    // A burst is aligned on its levelled frames.
    for (int k = 0; k < count; ++k) imageLevelRGB(frames[k], frames[k], levels.black, levels.white, levels.gamma);
    smoothInBands(averagedColour(frames, count), take);
  }
  return true;
}

Image* image_rudare_night(Image* const* frames, int count, int black, int white, double gamma) {
  (void)gamma;  // always worked out from the picture
  if (!frame_merge::framesCanMerge(frames, count)) return nullptr;
  ImagePtr dst = makeImage(frames[0]->width, frames[0]->height, 4, frames[0]->stride);
  if (!dst || !image_rudare_night_bands(frames, count, black, white, widenInto(dst.get()))) return nullptr;
  return dst.release();
}
