#include "app/engine/face/FaceAlgorithm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/PixelBasics.h"
#include "platform/foundation/Log.h"

namespace {

// A table of 256 levels through knots at 0, 32, ..., 224, 255, straight between them.
constexpr std::array<unsigned char, 256> throughKnots(const std::array<int, 9>& y) {
  std::array<unsigned char, 256> out{};
  const int x[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
  for (int v = 0; v < 256; ++v) {
    int i = std::min(7, v / 32);
    const int span = x[i + 1] - x[i];
    out[size_t(v)] = static_cast<unsigned char>((y[size_t(i)] * (x[i + 1] - v) + y[size_t(i) + 1] * (v - x[i]) + span / 2) / span);
  }
  return out;
}

// Concave brightening: the shadows lift most, white stays white.
constexpr std::array<unsigned char, 256> kWhiten = throughKnots({0, 52, 102, 147, 184, 212, 231, 244, 255});

// The warm curve: red raised, green near the identity, blue lowered (rows 0, 64, 128,
// 192, 255 as (0,0,0), (74,65,50), (150,130,103), (202,192,180), (255,255,255)).
constexpr std::array<unsigned char, 256 * 3> warmCurve() {
  const std::array<std::array<int, 9>, 3> knots = {{{0, 38, 74, 113, 150, 177, 202, 229, 255},
                                                    {0, 33, 65, 97, 130, 161, 192, 224, 255},
                                                    {0, 24, 50, 76, 103, 141, 180, 218, 255}}};
  std::array<unsigned char, 256 * 3> out{};
  for (size_t n = 0; n < 3; ++n) {
    const auto column = throughKnots(knots[n]);
    for (size_t v = 0; v < 256; ++v) out[3 * v + n] = column[v];
  }
  return out;
}
constexpr std::array<unsigned char, 256 * 3> kWarm = warmCurve();

// The process-wide slots and the lock that guards them.
struct FaceState {
  std::mutex lock;
  std::array<ImagePtr, kFaceMaskSlots> masks;
  std::optional<std::array<unsigned char, 768>> flashA, flashB;
  // The cached white-skin mask and what it was built for.
  struct SkinMask {
    int width = 0, height = 0;  // picture size
    _Rect face{};
    int u = 0, v = 0;
    std::vector<unsigned char> mask;  // face.width x maskHeight
    int maskHeight = 0;
  };
  std::optional<SkinMask> skinMask;
  // The speed maps resampled to the sizes last asked for (they follow the face's boxes,
  // which stay the same from one render of a photo to the next).
  struct SpeedPlane {
    const Image* mask = nullptr;
    int width = 0, height = 0, columns = 0;
    std::vector<unsigned char> plane;
  };
  std::vector<SpeedPlane> speedPlanes;
  // The eyes' rows as they were before the pass across, kept between renders.
  std::vector<unsigned char> eyeRows;
};

FaceState& state() {
  static FaceState s;
  return s;
}

unsigned char clampByte(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

// The rectangle cut to the picture (width or height 0 when nothing is left).
_Rect clipped(_Rect r, int width, int height) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + std::max(r.width, 0), width), y1 = std::min(r.y + std::max(r.height, 0), height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// One line of a warp. `at(i)` is the address of the line's pixel i, `speed(i)` the map
// value at output pixel i, `bytes` how many bytes of a pixel are written.
template <class Src, class Dst, class Speed, class Delta>
void warpLine(int n, Src srcAt, Dst dstAt, Speed speed, Delta delta, int bytes) {
  if (n <= 0) return;
  int p = 0, f = 0;
  auto put = [&](int i) {
    // Reads past the line's end stay on its last pixel.
    const unsigned char* a = srcAt(std::min(p, n - 1));
    const unsigned char* b = srcAt(std::min(p + 1, n - 1));
    unsigned char* d = dstAt(i);
    for (int k = 0; k < bytes; ++k) d[k] = static_cast<unsigned char>((b[k] * f + a[k] * (128 - f)) >> 7);
  };
  for (int i = 0; i < n - 1; ++i) {
    put(i);
    const int t = std::max(0, f + 128 + delta(speed(i)));
    if (t >= 128) {
      p += t / 128;
      f = t % 128;
    } else {
      f = t;
    }
  }
  put(n - 1);
}

// `src` holds the picture's rows from `srcFirstRow` on (all of them by default).
void morphX(const unsigned char* src, unsigned char* dst, int width, int height, const ImageHeader& map, _Rect rect,
            double s, int srcFirstRow = 0) {
  if (!src || !dst || !map.data || map.width <= 0 || map.height <= 0) return;
  const _Rect area = clipped({rect.x, rect.y, map.width, map.height}, width, height);
  if (area.width <= 0 || area.height <= 0) return;
  const long long k = static_cast<long long>(s * 65536.0);
  // Each line reads and writes its own row only: bands of rows side by side.
  cpuimg::parallelRows(area.height, [&](int begin, int end) {
    for (int y = area.y + begin; y < area.y + end; ++y) {
      const unsigned char* mapRow = map.data + static_cast<size_t>(y - rect.y) * map.width;
      const int mapOffset = area.x - rect.x;
      const size_t row = static_cast<size_t>(y) * width;
      warpLine(
          area.width, [&](int i) { return src + (row - static_cast<size_t>(srcFirstRow) * width + area.x + i) * 4; },
          [&](int i) { return dst + (row + area.x + i) * 4; }, [&](int i) { return mapRow[mapOffset + i]; },
          [&](int m) { return static_cast<int>(((m - 128) * k) >> 16); }, 3);
    }
  });
}

void morphY(const unsigned char* src, unsigned char* dst, int width, int height, const ImageHeader& map, _Rect rect,
            double s) {
  if (!src || !dst || !map.data || map.width <= 0 || map.height <= 0) return;
  const _Rect area = clipped(rect, width, height);
  if (area.width <= 0 || area.height <= 0) return;
  // Only the columns the map has rows for; each line reads and writes its own column.
  const int columns = std::min(area.width, std::max(0, rect.x + map.height - area.x));
  cpuimg::parallelRows(columns, [&](int begin, int end) {
    for (int x = area.x + begin; x < area.x + end; ++x) {
      const unsigned char* mapRow = map.data + static_cast<size_t>(x - rect.x) * map.width;
      const int mapOffset = area.y - rect.y;
      warpLine(
          area.height, [&](int i) { return src + (static_cast<size_t>(area.y + i) * width + x) * 4; },
          [&](int i) { return dst + (static_cast<size_t>(area.y + i) * width + x) * 4; },
          [&](int i) { return mapOffset + i < map.width ? mapRow[mapOffset + i] : 128; },
          [&](int m) { return static_cast<int>(std::trunc((m - 128) * s + 128)) - 128; }, 4);
    }
  });
}

// A one-byte plane of w x h, all 128 (no warp), with `mask` resampled into its first
// `columns` columns; made once for each size and kept with the last few.
ImageHeader speedPlane(const Image* mask, int w, int h, int columns) {
  auto& planes = state().speedPlanes;
  auto found = std::find_if(planes.begin(), planes.end(), [&](const FaceState::SpeedPlane& p) {
    return p.mask == mask && p.width == w && p.height == h && p.columns == columns;
  });
  if (found == planes.end()) {
    constexpr size_t kKept = 4;
    if (planes.size() >= kKept) planes.erase(planes.begin());
    FaceState::SpeedPlane made{mask, w, h, columns, std::vector<unsigned char>(static_cast<size_t>(w) * h, 128)};
    ImageHeader header{made.plane.data(), w, h, 1};
    if (columns > 0) sketch_to(mask, &header, 0, 0, columns, h, 0);
    planes.push_back(std::move(made));
    found = planes.end() - 1;
  }
  return ImageHeader{found->plane.data(), w, h, 1};
}

void enlarge_eye2(const unsigned char* src, unsigned char* dst, int width, int height, _Rect left, _Rect right,
                  double s) {
  const Image* mask = state().masks[kEyeSpeedMap].get();
  const int w = left.width, h = left.height;
  if (!mask || w < 3 || h < 3) return;
  const ImageHeader planeA = speedPlane(mask, w, h, w - 1);
  const ImageHeader planeB = speedPlane(mask, h, w, h - 1);
  morphY(src, dst, width, height, planeB, {left.x, left.y, w, h}, s);
  morphY(src, dst, width, height, planeB, {right.x, right.y, w, h}, s);
  // The rows of both eyes as they are now, for the pass across (not the whole picture).
  const int top = std::clamp(std::min(left.y, right.y), 0, height);
  const int bottom = std::clamp(std::max(left.y, right.y) + h, top, height);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  std::vector<unsigned char>& copy = state().eyeRows;
  copy.assign(dst + top * rowBytes, dst + bottom * rowBytes);
  // Across as much as down: an eye enlarged one way only looks stretched, not bigger.
  morphX(copy.data(), dst, width, height, planeA, {left.x, left.y, w, h}, s, top);
  morphX(copy.data(), dst, width, height, planeA, {right.x, right.y, w, h}, s, top);
}

// Where the slimming warps: the face box from a tenth down, a quarter taller.
_Rect slimRect(_Rect face) {
  return {face.x, face.y + face.height / 10, face.width - 1, face.height + face.height / 4 - 1};
}

void slim_face(const unsigned char* src, unsigned char* dst, int width, int height, _Rect face, double s,
               int maskFlag) {
  const Image* mask = state().masks[maskFlag == 0 ? kSlimSpeedMap : kAltSlimSpeedMap].get();
  const int w = face.width - 1, h = face.height + face.height / 4 - 1;
  if (!mask || w < 2 || h < 2) return;
  morphX(src, dst, width, height, speedPlane(mask, w, h, w), slimRect(face), s);
}

void face_flash(unsigned char* px, int width, int height, const std::array<unsigned char, 768>& table,
                double strength) {
  const int a = static_cast<int>(strength * 256);
  // Byte 1 follows column 2 and byte 2 column 1: the tables are laid out that way.
  const int column[3] = {0, 2, 1};
  // Each byte's new value depends on that byte alone: one lookup table a channel.
  unsigned char lut[3][256];
  for (int j = 0; j < 3; ++j)
    for (int v = 0; v < 256; ++v)
      lut[j][v] = clampByte(v + (((table[size_t(v) * 3 + size_t(column[j])] - v) * a) >> 8));
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width, n = static_cast<size_t>(end) * width; i < n; ++i) {
      unsigned char* p = px + i * 4;
      p[0] = lut[0][p[0]];
      p[1] = lut[1][p[1]];
      p[2] = lut[2][p[2]];
    }
  }, 64);
}

void global_whiten_face(unsigned char* px, int width, int height, double amount) {
  const int a = static_cast<int>(amount * 256);
  unsigned char lut[256];
  for (int v = 0; v < 256; ++v) lut[v] = clampByte(v + (((kWhiten[size_t(v)] - v) * a) >> 8));
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    unsigned char* p = px + i * 4;
    p[0] = lut[p[0]];
    p[1] = lut[p[1]];
    p[2] = lut[p[2]];
  }
}

int pixelU(const unsigned char* p) { return 128 - ((38 * p[0]) >> 8) - ((74 * p[1]) >> 8) + ((112 * p[2]) >> 8); }
int pixelV(const unsigned char* p) { return 128 + ((112 * p[0]) >> 8) - ((94 * p[1]) >> 8) - ((18 * p[2]) >> 8); }

// Average chroma of the skin pixels of the region; false with 9 or fewer of them.
bool fnGetAverageUV(const unsigned char* px, int width, int height, _Rect region, int* u, int* v) {
  const _Rect r = clipped(region, width, height);
  long long su = 0, sv = 0, count = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      const unsigned char* p = px + (static_cast<size_t>(y) * width + x) * 4;
      if (!is_skin(p)) continue;
      su += pixelU(p), sv += pixelV(p), ++count;
    }
  if (count <= 9) return false;
  *u = static_cast<int>(su / count);
  *v = static_cast<int>(sv / count);
  return true;
}

// 255 cos(pi/2 d / 25) for the chroma distance d = |(i, j)| below 25: how skin-like a
// pixel is by its distance from the face's average chroma.
const std::array<std::array<unsigned char, 25>, 25>& build_UV_map() {
  static const auto map = [] {
    std::array<std::array<unsigned char, 25>, 25> m{};
    for (int i = 0; i < 25; ++i)
      for (int j = 0; j < 25; ++j) {
        const double d = std::sqrt(double(i * i + j * j));
        m[size_t(i)][size_t(j)] = d < 25 ? static_cast<unsigned char>(255 * std::cos(M_PI / 2 * d / 25)) : 0;
      }
    return m;
  }();
  return map;
}

// The face-shape mask (slot 0) at the face's width, times the skin likelihood of the
// pixels under it, smoothed by a 7 x 7 box. Empty when there is no face-shape mask.
std::vector<unsigned char> fnBuildOnlyWhiteSkinMask(const unsigned char* px, int width, int height, _Rect maskRect,
                                                    int u, int v, int* maskHeight) {
  const Image* shape = state().masks[kFaceShapeMask].get();
  const int w = maskRect.width;
  if (!shape || w < 7) return {};
  const int h = static_cast<int>(static_cast<long long>(w) * shape->height / shape->width);
  if (h < 7) return {};
  std::vector<unsigned char> mask(static_cast<size_t>(w) * h, 0);
  ImageHeader header{mask.data(), w, h, 1};
  sketch_to(shape, &header, 0, 0, w, h, 0);

  const auto& uvMap = build_UV_map();
  std::vector<unsigned char> skin(mask.size(), 0);
  const int rows = std::min(maskRect.height, h);
  // Every step below makes a row from rows of the step before: each runs in bands of rows
  // side by side. The 7-tap boxes keep a running sum (the same integer sums).
  cpuimg::parallelRows(rows, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      const int y = maskRect.y + r;
      if (y < 0 || y >= height) continue;
      for (int c = 0; c < w; ++c) {
        const int x = maskRect.x + c;
        if (x < 0 || x >= width) continue;
        const unsigned char* p = px + (static_cast<size_t>(y) * width + x) * 4;
        const int du = std::abs(pixelU(p) - u), dv = std::abs(pixelV(p) - v);
        if (du <= 24 && dv <= 24) skin[size_t(r) * w + c] = uvMap[size_t(du)][size_t(dv)];
      }
    }
  });
  // 7-tap box along the rows (edge columns keep their values), then along the columns
  // (edge rows keep theirs).
  std::vector<unsigned char> rowsSmoothed = skin;
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      const unsigned char* in = &skin[size_t(r) * w];
      unsigned char* out = &rowsSmoothed[size_t(r) * w];
      int sum = 0;
      for (int k = 0; k < 6; ++k) sum += in[k];
      for (int c = 3; c < w - 3; ++c) {
        sum += in[c + 3];
        out[c] = static_cast<unsigned char>(sum / 7);
        sum -= in[c - 3];
      }
    }
  });
  cpuimg::parallelRows(h - 6, [&](int begin, int end) {
    std::vector<int> sums(size_t(w), 0);
    const int first = begin + 3;
    for (int k = -3; k < 3; ++k) {
      const unsigned char* in = &rowsSmoothed[size_t(first + k) * w];
      for (int c = 0; c < w; ++c) sums[size_t(c)] += in[c];
    }
    for (int r = first; r < end + 3; ++r) {
      const unsigned char* add = &rowsSmoothed[size_t(r + 3) * w];
      const unsigned char* drop = &rowsSmoothed[size_t(r - 3) * w];
      unsigned char* out = &skin[size_t(r) * w];
      for (int c = 0; c < w; ++c) {
        const int sum = sums[size_t(c)] + add[c];
        out[c] = static_cast<unsigned char>(sum / 7);
        sums[size_t(c)] = sum - drop[c];
      }
    }
  });
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (size_t i = size_t(begin) * w; i < size_t(end) * w; ++i)
      mask[i] = static_cast<unsigned char>((mask[i] * skin[i]) >> 8);
  });
  *maskHeight = h;
  return mask;
}

void just_whiten_face(unsigned char* px, int width, int height, _Rect face, _Rect left, _Rect right, double a,
                      double c) {
  FaceState& s = state();
  if (face.width <= 0 || face.height <= 0) return;
  const _Rect region = left.height != 0 && right.height != 0
                           ? _Rect{left.x, left.y + left.height, right.x + right.width - left.x, left.height}
                           : face;
  int u = 0, v = 0;
  if (!fnGetAverageUV(px, width, height, region, &u, &v)) return;
  const _Rect maskRect{face.x, face.y - face.height / 5, face.width, face.height};

  // The mask belongs to this picture, this face and this skin colour.
  auto& cached = s.skinMask;
  if (!cached || cached->width != width || cached->height != height || cached->face.x != face.x ||
      cached->face.y != face.y || cached->face.width != face.width || cached->face.height != face.height ||
      cached->u != u || cached->v != v) {
    FaceState::SkinMask made;
    made.width = width, made.height = height, made.face = face, made.u = u, made.v = v;
    made.mask = fnBuildOnlyWhiteSkinMask(px, width, height, maskRect, u, v, &made.maskHeight);
    if (made.mask.empty()) return;
    cached = std::move(made);
  }
  const std::vector<unsigned char>& mask = cached->mask;
  const int w = maskRect.width, h = cached->maskHeight;
  // Amounts beyond 0..1 would overflow the 16-bit blend weights.
  const int t = std::clamp(static_cast<int>(a * 255), 0, 255);
  const int k = std::clamp(static_cast<int>(std::fabs(c - 0.5) * 255 * (c <= 0.5 ? 0.42 : 1.5)), 0, 255);
  const unsigned char* table = s.flashA ? s.flashA->data() : nullptr;
  // Rows of the picture the mask covers, in bands side by side (a pixel's new value
  // depends on that pixel alone).
  const int firstRow = std::max(0, -maskRect.y), endRow = std::min(h, height - maskRect.y);
  cpuimg::parallelRows(endRow - firstRow, [&](int begin, int end) {
  for (int r = firstRow + begin; r < firstRow + end; ++r) {
    const int y = maskRect.y + r;
    for (int col = 0; col < w; ++col) {
      const int x = maskRect.x + col;
      if (x < 0 || x >= width) continue;
      const int o = mask[size_t(r) * w + col];
      if (o == 0) continue;
      unsigned char* p = px + (static_cast<size_t>(y) * width + x) * 4;
      if (table) {
        for (int j = 0; j < 3; ++j) {
          const long long value = p[j];
          p[j] = clampByte(static_cast<int>((table[size_t(value) * 3 + size_t(j)] * o * t + value * (65536 - o * t)) >> 16));
        }
      }
      if (c <= 0.5) {
        const int target[3] = {170, 80, 40};
        for (int j = 0; j < 3; ++j)
          p[j] = clampByte(((target[j] - p[j]) * o * k + p[j] * 65536) >> 16);
      } else {
        p[2] = clampByte(std::min(255, (20 * k * o + p[2] * 65536) >> 16));
      }
    }
  }
  });
}

}  // namespace

const std::array<unsigned char, 256> kWhitenCurve = kWhiten;
const std::array<unsigned char, 256 * 3> warm_curve = kWarm;

void fnMorphingImageX(const unsigned char* src, unsigned char* dst, int width, int height, const ImageHeader& map,
                      _Rect rect, double strength) {
  morphX(src, dst, width, height, map, rect, strength);
}

void fnMorphingImageY(const unsigned char* src, unsigned char* dst, int width, int height, const ImageHeader& map,
                      _Rect rect, double strength) {
  morphY(src, dst, width, height, map, rect, strength);
}

void Java_com_quorvane_face_Algorithm_nativeSetFaceFlash(const unsigned char* bytes, size_t length) {
  FaceState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!bytes || length < kFaceFlashBytes) {
    KIT_LOGE("face flash: %zu bytes given, %zu needed", length, kFaceFlashBytes);
    return;
  }
  if (s.flashA && s.flashB) return;
  s.flashA.emplace();
  s.flashB.emplace();
  std::memcpy(s.flashA->data(), bytes, 768);
  std::memcpy(s.flashB->data(), bytes + 768, 768);
}

const Image* Java_com_quorvane_face_Algorithm_nativeSetMask(const unsigned char* bytes, int width, int height,
                                                          int type) {
  FaceState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!bytes || width <= 0 || height <= 0) return nullptr;
  if (std::all_of(s.masks.begin(), s.masks.end(), [](const ImagePtr& m) { return m != nullptr; })) return nullptr;
  const int slot = type == 0 || type == 1 || type == 3 || type == 4 || type == 5 ? type : kMouthMask;
  ImagePtr mask = makeImage(width, height, 1, width);
  if (!mask) return nullptr;
  std::memcpy(mask->data, bytes, static_cast<size_t>(width) * height);
  // A replaced mask is freed: nobody holds it across calls (every use is under the lock).
  s.speedPlanes.clear();
  s.masks[size_t(slot)] = std::move(mask);
  return s.masks[size_t(slot)].get();
}

void Java_com_quorvane_face_Algorithm_nativeEnlargeEye2(const unsigned char* src, unsigned char* dst, int width,
                                                      int height, _Rect leftEye, _Rect rightEye, double strength) {
  std::lock_guard<std::mutex> hold(state().lock);
  if (!src || !dst || width <= 0 || height <= 0) return;
  enlarge_eye2(src, dst, width, height, leftEye, rightEye, strength);
}

void Java_com_quorvane_face_Algorithm_nativeSlimFace(const unsigned char* src, unsigned char* dst, int width,
                                                   int height, _Rect face, double strength, int maskFlag) {
  std::lock_guard<std::mutex> hold(state().lock);
  if (!src || !dst || width <= 0 || height <= 0) return;
  slim_face(src, dst, width, height, face, strength, maskFlag);
}

void Java_com_quorvane_face_Algorithm_nativeFaceFlash(unsigned char* pixels, int width, int height, int mode,
                                                    double strength) {
  FaceState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!pixels || mode == 0 || width <= 0 || height <= 0) return;
  const auto& table = mode == 1 ? s.flashA : s.flashB;
  if (!table) return;
  face_flash(pixels, width, height, *table, strength);
}

void face_algorithm_global_whiten(unsigned char* pixels, int width, int height, double amount) {
  std::lock_guard<std::mutex> hold(state().lock);
  if (!pixels || width <= 0 || height <= 0) return;
  global_whiten_face(pixels, width, height, amount);
}

void face_algorithm_just_whiten_face(unsigned char* pixels, int width, int height, _Rect face, _Rect leftEye,
                                     _Rect rightEye, _Rect /*mouth*/, double whiten, double skinColour) {
  std::lock_guard<std::mutex> hold(state().lock);
  if (!pixels || width <= 0 || height <= 0) return;
  just_whiten_face(pixels, width, height, face, leftEye, rightEye, whiten, skinColour);
}

_Rect face_algorithm_reach(int width, int height, _Rect face, _Rect leftEye, _Rect rightEye) {
  FaceState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  if (face.width <= 0 || face.height <= 0) return clipped({0, 0, width, height}, width, height);
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  auto add = [&](_Rect r) {
    const _Rect c = clipped(r, width, height);
    if (c.width <= 0 || c.height <= 0) return;
    x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x + c.width), y1 = std::max(y1, c.y + c.height);
  };
  // The skin mask's rows: the face's width scaled as the face-shape mask.
  if (const Image* shape = s.masks[kFaceShapeMask].get(); shape && shape->width > 0)
    add({face.x, face.y - face.height / 5, face.width,
         static_cast<int>(static_cast<long long>(face.width) * shape->height / shape->width)});
  // Both eyes take the left eye's size.
  add({leftEye.x, leftEye.y, leftEye.width, leftEye.height});
  add({rightEye.x, rightEye.y, leftEye.width, leftEye.height});
  add(slimRect(face));
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

void face_destroy_mask_image() {
  FaceState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.skinMask.reset();
}

void face_algorithm_image_temperature(unsigned char* pixels, int width, int height, double value) {
  std::lock_guard<std::mutex> hold(state().lock);
  if (!pixels || width <= 0 || height <= 0) return;
  if (value < 0) {
    // Cooling: the blue byte lifted by 20 |value|.
    const double lift = std::fabs(value) * 20;
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
      unsigned char* p = pixels + i * 4 + 2;
      *p = static_cast<unsigned char>(std::min(255.0, std::trunc(*p + lift)));
    }
  } else {
    ImageHeader header{pixels, width, height, 4};
    apply_curve_to_image(&header, kWarm.data(), value);
  }
}

void face_reset_all_for_testing() {
  FaceState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  for (auto& m : s.masks) m.reset();
  s.speedPlanes.clear();
  s.flashA.reset();
  s.flashB.reset();
  s.skinMask.reset();
}
