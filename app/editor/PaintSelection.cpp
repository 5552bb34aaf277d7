/*
 * Interactive selection painting on the 4-byte result image, where touchMove does nothing until
 * initialize has built a smoothed copy and a quarter-size level. Each touchMove paints the segment
 * from the last position as seeds on the coarse level, refits foreground and background colour
 * mixtures, and runs a graph cut over a disc around the segment. Settled cells take the cut's
 * answer and write targetAlpha() through alphaAt at full size. Uncertain cells get bit 4, and a
 * second full-size cut over that band decides them. Labels are 1 for unselected and 2 for
 * selected.
 */
#include "app/editor/PaintSelection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Check.h"
#include "app/editor/SelectionBorder.h"

using namespace paintselect;

namespace {

// Larger background pools are sampled down to this many colours.
constexpr int kMaxBackgroundSamples = 1200;
// Below these counts a refit is skipped and the previous model stays.
constexpr int kMinBackgroundSamples = 20;
constexpr int kMinForegroundSamples = 10;

int clampInt(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

// A fixed seed gives the same random draws on every run. The first kFgComponents tables belong to
// the foreground, the rest to the background.
PaintSelection::PaintSelection(_Image& result) : result_(result), rng_(20110523u) {
  for (int k = 0; k < kFgComponents; ++k) fgTables_[k] = tables_[k].data();
  for (int k = 0; k < kBgComponents; ++k) bgTables_[k] = tables_[kFgComponents + k].data();
}

PaintSelection::~PaintSelection() = default;

void PaintSelection::initialize() {
  KIT_CHECK(result_.bpp == 4);
  width_ = result_.width;
  height_ = result_.height;

  image_filter_gauss(result_, smoothed_);
  pyramidFactor_ = 4;
  buildPyramid(smoothed_, pyramidFactor_, coarse_);
  coarseW_ = coarse_.width;
  coarseH_ = coarse_.height;
  const size_t coarseCount = static_cast<size_t>(coarseW_) * coarseH_;

  coarseLabels_.assign(coarseCount, 1);
  fineLabels_.assign(result_.pixelCount(), 1);
  // Two cells wider and taller than the coarse grid; -1 marks a cell with no graph node.
  nodeGrid_.assign(static_cast<size_t>(coarseW_ + 2) * (coarseH_ + 2), -1);
  regionMask_.assign(coarseCount, 0);

  // A photo of one flat colour has no neighbour differences at all; any positive scale
  // keeps the smoothness weights finite there (they are equal everywhere anyway).
  beta_ = computeBeta(coarse_);
  // The negated test also catches NaN. Example: an 8 x 8 photo gives a 2 x 2 coarse level,
  // computeBeta returns 0 and beta_ becomes 1.
  if (!(beta_ > 0) || !std::isfinite(beta_)) beta_ = 1.0;

  const int nodes = static_cast<int>(coarseCount);
  graph_ = std::make_unique<FloatGraph>(nodes, 3 * nodes);
  // Stroke boxes lie inside the coarse grid, so this pool never needs more entries than it has.
  backgroundPositions_.assign(coarseCount, 0);
  neutralMixture(background_);
  neutralMixture(foreground_);
  useCoarseLevel();
  initialized_ = true;
}

// Ed, Ec and likelihood index the current level, which must match the graph being built: coarse
// for runMaxFlowInRegion, full size for extendBand.
void PaintSelection::useCoarseLevel() {
  currentLabels_ = &coarseLabels_;
  currentImage_ = &coarse_;
}

void PaintSelection::useFineLevel() {
  currentLabels_ = &fineLabels_;
  currentImage_ = &smoothed_;
}

// Stored in full-size pixels; the next touchMove draws from here.
void PaintSelection::touchBegin(int x, int y) {
  lastX_ = x;
  lastY_ = y;
}

// ---- costs ---------------------------------------------------------------------------

void PaintSelection::buildGuassTable() {
  // ln(exp(-j / 2s) / sqrt(2 pi s)) taken in its logarithmic form, which is the same
  // value without the exponential underflowing to ln(0) for far colours.
  auto fill = [](double* table, const _Gaussian& g) {
    // s acts as the variance and must be positive. Example: s = 100 gives table[0] ≈ -3.22 and
    // table[200] ≈ -4.22.
    const double s = effectiveSpread(g);
    const double norm = 0.5 * std::log(2 * std::numbers::pi * s);
    for (int j = 0; j < kTableSize; ++j) table[j] = -j / (2 * s) - norm;
  };
  for (int k = 0; k < kFgComponents; ++k) fill(tables_[k].data(), foreground_[k]);
  for (int k = 0; k < kBgComponents; ++k) fill(tables_[kFgComponents + k].data(), background_[k]);
}

// Negated best log density over the components: only the nearest component counts, and lower means
// a better fit.
double PaintSelection::likelihood(std::span<const _Gaussian> mixture, const double* const* tables,
                                  size_t p) const {
  const uint8_t* px = currentImage_->data.data() + p * 4;
  double best = -1e300;
  for (size_t k = 0; k < mixture.size(); ++k) {
    // A black pixel against a white mean (or the reverse) is 765 away: the last entry.
    const int d = std::min(colorDistance(px[0], px[1], px[2], mixture[k]), kTableSize - 1);
    best = std::max(best, tables[k][d]);
  }
  return -best;
}

double PaintSelection::Lpf(size_t p) const { return likelihood(foreground_, fgTables_.data(), p); }

double PaintSelection::Lpb(size_t p) const { return likelihood(background_, bgTables_.data(), p); }

double PaintSelection::Ed(size_t p, int side) const {
  // A seed costs 0 as label 1 and -kHard as label 2, so staying selected is cheaper by kHard
  // whatever its colour.
  if ((*currentLabels_)[p] == 2) return (1 - side) * kHard;
  return side == 2 ? Lpf(p) : Lpb(p);
}

float PaintSelection::Ec(size_t p, size_t q) const {
  const uint8_t* base = currentImage_->data.data();
  const int D = pixelDistance(base + p * 4, base + q * 4);
  // D = 0 gives 2000; D = beta_ gives 100 / 1.05 ≈ 95.
  return static_cast<float>(100.0 / (D / beta_ + 0.05));
}

// ---- colour models -------------------------------------------------------------------

void PaintSelection::updateGMMForForeground(int cx, int cy, int r) {
  const int y0 = std::max(0, cy - r - 1), y1 = std::min(coarseH_, cy + r + 1);
  // Exclusive upper bounds: cx = 10, r = 2 reads columns 7 to 12.
  const int x0 = std::max(0, cx - r - 1), x1 = std::min(coarseW_, cx + r + 1);
  samples_.clear();
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!(coarseLabels_[static_cast<size_t>(y) * coarseW_ + x] & 2)) continue;
      const uint8_t* px = coarse_.pixel(x, y);
      samples_.push_back({double(px[0]), double(px[1]), double(px[2])});
    }
  }
  // Too few selected cells keeps the previous foreground model.
  if (static_cast<int>(samples_.size()) < kMinForegroundSamples) return;
  buildGMM(samples_, foreground_, rng_);
}

void PaintSelection::updateGMMForBackgroudInRegion(const Box& box) {
  const int x0 = std::max(0, box.xMin), x1 = std::min(coarseW_, box.xMax);
  const int y0 = std::max(0, box.yMin), y1 = std::min(coarseH_, box.yMax);
  int k = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const int p = y * coarseW_ + x;
      // Unselected cells of the box form the pool.
      if (coarseLabels_[p] & 1) backgroundPositions_[k++] = p;
    }
  }
  if (k < kMinBackgroundSamples) return;
  samples_.clear();
  auto take = [&](int p) {
    const uint8_t* px = coarse_.data.data() + static_cast<size_t>(p) * 4;
    samples_.push_back({double(px[0]), double(px[1]), double(px[2])});
  };
  if (k <= kMaxBackgroundSamples) {
    for (int i = 0; i < k; ++i) take(backgroundPositions_[i]);
  } else {
    // Draws with replacement, so a position may be taken twice.
    for (int i = 0; i < kMaxBackgroundSamples; ++i) take(backgroundPositions_[rng_() % k]);
  }
  buildGMM(samples_, background_, rng_);
}

// ---- stroke step ---------------------------------------------------------------------

void PaintSelection::touchMove(int x, int y, double brushRadius, double regionRadius) {
  // Cleared first so an early return reports no changed area.
  lastChanged_ = {};
  if (!initialized_) return;
  const int factor = pyramidFactor_;
  if (coarseW_ < 1 || coarseH_ < 1) {  // too small to hold one coarse cell
    lastX_ = x;
    lastY_ = y;
    return;
  }
  useCoarseLevel();
  // Integer division: x = 13 gives cell 3.
  const int p0x = lastX_ / factor, p0y = lastY_ / factor;
  const int p1x = x / factor, p1y = y / factor;
  // brushRadius 20 gives 5 cells, brushRadius 6 gives the minimum 2.
  const int b = std::max(2, static_cast<int>(brushRadius / factor));
  const double R = regionRadius / factor + 1;

  draw_line_in_mask(coarseW_, coarseH_, coarseLabels_.data(), 2, p0x, p0y, p1x, p1y, b);
  // The mask holds only this segment's disc, the cells the cut may change.
  std::fill(regionMask_.begin(), regionMask_.end(), uint8_t{0});
  draw_line_in_mask(coarseW_, coarseH_, regionMask_.data(), 1, p0x, p0y, p1x, p1y, static_cast<int>(R));

  // After the seeds are painted, so the new ones are sampled.
  updateGMMForForeground(p1x, p1y, b);

  Box box;
  // Segment box grown by R + 1 with exclusive maxima: p0x = 5, p1x = 8, R = 11 gives columns 0 to
  // 19 on a wide enough grid.
  box.xMin = clampInt(static_cast<int>(std::min(p0x, p1x) - R - 1), 0, coarseW_);
  box.xMax = clampInt(static_cast<int>(std::max(p0x, p1x) + R + 1), 0, coarseW_);
  box.yMin = clampInt(static_cast<int>(std::min(p0y, p1y) - R - 1), 0, coarseH_);
  box.yMax = clampInt(static_cast<int>(std::max(p0y, p1y) + R + 1), 0, coarseH_);

  updateGMMForBackgroudInRegion(box);
  extendInRegion(box);
  lastX_ = x;
  lastY_ = y;
}

void PaintSelection::runMaxFlowInRegion(const Box& box) {
  // Rebuilt each time since both mixtures may have just been refitted.
  buildGuassTable();
  graph_->reset();
  std::fill(nodeGrid_.begin(), nodeGrid_.end(), -1);
  FloatGraph& g = *graph_;
  const int W = coarseW_;

  // A seed's link to the source outweighs all its edges together, so it stays on the
  // source side of every cut: it is the source itself. No node is made for it, and an
  // edge from a free pixel to it is that pixel's link to the source; an edge between
  // seeds, or from a seed to the ring of unselected pixels, crosses no cut.
  for (int y = box.yMin; y < box.yMax; ++y) {
    for (int x = box.xMin; x < box.xMax; ++x) {
      const size_t p = static_cast<size_t>(y) * W + x;
      if (regionMask_[p] != 1) continue;
      if (coarseLabels_[p] == 2) {
        gridCell(x, y) = kSeedCell;
        // Only the left and upper neighbours exist yet; right and lower ones link to this seed
        // when visited.
        for (const auto& [q, n] : {std::pair{p - 1, gridCell(x - 1, y)}, std::pair{p - W, gridCell(x, y - 1)}})
          if (n >= 0) g.add_tweights(n, Ec(p, q), 0);
        continue;
      }
      // Ed(p, 1) goes to the source and Ed(p, 2) to the sink; extendInRegion gives source-side
      // nodes label 2.
      const int32_t n = g.add_node();
      gridCell(x, y) = n;
      g.add_tweights(n, static_cast<float>(Ed(p, 1)), static_cast<float>(Ed(p, 2)));
      if (const int32_t left = gridCell(x - 1, y); left >= 0) {
        const float c = Ec(p, p - 1);
        g.add_edge(n, left, c, c);
      } else if (left == kSeedCell) {
        g.add_tweights(n, Ec(p, p - 1), 0);
      }
      if (const int32_t above = gridCell(x, y - 1); above >= 0) {
        const float c = Ec(p, p - W);
        g.add_edge(n, above, c, c);
      } else if (above == kSeedCell) {
        g.add_tweights(n, Ec(p, p - W), 0);
      }
    }
  }

  // The disc is cut against unselected pixels all around it.
  static const int kNeighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  // Kept one cell in from the grid edge so every neighbour q lies inside the grid.
  for (int y = std::max(box.yMin - 1, 1); y <= std::min(box.yMax, coarseH_ - 2); ++y) {
    for (int x = std::max(box.xMin - 1, 1); x <= std::min(box.xMax, coarseW_ - 2); ++x) {
      const size_t p = static_cast<size_t>(y) * W + x;
      const int32_t n = gridCell(x, y);
      if (regionMask_[p] != 1 || n < 0) continue;
      for (const auto& d : kNeighbours) {
        const int qx = x + d[0], qy = y + d[1];
        const size_t q = static_cast<size_t>(qy) * W + qx;
        if (regionMask_[q] == 1) continue;
        int32_t& m = gridCell(qx, qy);
        // One hard background node per outside neighbour, shared by every region cell next to it.
        if (m < 0) {
          m = g.add_node();
          g.add_tweights(m, 0, static_cast<float>(kHard));
        }
        const float c = Ec(p, q);
        g.add_edge(n, m, c, c);
      }
    }
  }
  g.maxflow();
}

void PaintSelection::extendInRegion(const Box& box) {
  runMaxFlowInRegion(box);
  FloatGraph& g = *graph_;
  const int W = coarseW_;

  // Settled pixels take the cut's answer; the rest form the band refined at full size.
  // Seeds are on the source side.
  auto sinkSide = [&](int32_t n) { return n >= 0 && g.is_sink_side(n); };
  for (int y = box.yMin; y < box.yMax; ++y) {
    for (int x = box.xMin; x < box.xMax; ++x) {
      const int32_t n = gridCell(x, y);
      if (n < 0 && n != kSeedCell) continue;
      const bool sink = sinkSide(n);
      // Cells on the box's outer frame settle only on the sink side.
      const bool inside = box.xMin < x && x < box.xMax - 1 && box.yMin < y && y < box.yMax - 1;
      bool agree = true;
      for (int j = -1; j <= 1 && agree; ++j)
        for (int i = -1; i <= 1 && agree; ++i) {
          if (!i && !j) continue;
          const int32_t m = gridCell(x + i, y + j);
          if ((m >= 0 || m == kSeedCell) && sinkSide(m) != sink) agree = false;
        }
      uint8_t& label = coarseLabels_[static_cast<size_t>(y) * W + x];
      // Example: a source-side cell on the box's first column gets bit 4 even when all neighbours
      // agree.
      if ((inside || sink) && agree) {
        if (!sink) label = 2;
      } else {
        label |= 4;
      }
    }
  }

  // Carry the coarse answer to full size; leftover columns and rows past the last whole
  // cell use that cell.
  const int f = pyramidFactor_;
  // Example: width 103, box.xMax 25: 100 < 103 < 104, so columns 100 to 102 are written from cell
  // 24.
  const int xEnd = (f * box.xMax < width_ && width_ < f * (box.xMax + 1)) ? width_ : f * box.xMax;
  const int yEnd = (f * box.yMax < height_ && height_ < f * (box.yMax + 1)) ? height_ : f * box.yMax;
  const uint8_t target = targetAlpha();
  for (int Y = f * box.yMin; Y < yEnd; ++Y) {
    const int cy = Y >= f * box.yMax ? Y / f - 1 : Y / f;
    for (int X = f * box.xMin; X < xEnd; ++X) {
      const int cx = X >= f * box.xMax ? X / f - 1 : X / f;
      const uint8_t cell = coarseLabels_[static_cast<size_t>(cy) * W + cx];
      const size_t P = static_cast<size_t>(Y) * width_ + X;
      uint8_t& alpha = alphaAt(P);
      uint8_t& fine = fineLabels_[P];
      if ((cell & 2) && alpha != target) {
        alpha = target;
        fine = 2;
      } else if ((cell & 4) && fine != 2) {
        fine |= 4;
      }
    }
  }

  // Band marks leave the coarse labels once carried to full size.
  for (int y = box.yMin; y < box.yMax; ++y)
    for (int x = box.xMin; x < box.xMax; ++x) coarseLabels_[static_cast<size_t>(y) * W + x] &= ~4;

  // extendBand's costs must read the full-size image and labels.
  useFineLevel();
  lastChanged_ = {std::max(0, f * box.xMin), std::max(0, f * box.yMin), std::min(width_, xEnd), std::min(height_, yEnd)};
  extendBand(lastChanged_.x0, lastChanged_.x1, lastChanged_.y0, lastChanged_.y1);
}

void PaintSelection::extendBand(int x0, int x1, int y0, int y1) {
  FloatGraph& g = *graph_;
  g.reset();
  // One extra column and row so cell(x1, y1) fits.
  const int tw = x1 - x0 + 1;
  const int th = y1 - y0 + 1;
  bandNodes_.assign(static_cast<size_t>(tw) * th, -1);
  auto cell = [&](int x, int y) -> int32_t& { return bandNodes_[static_cast<size_t>(y - y0) * tw + (x - x0)]; };
  const int W = width_;

  // A fresh node on every call, held to the sink by kHard.
  auto hardBackground = [&] {
    const int32_t n = g.add_node();
    g.add_tweights(n, 0, static_cast<float>(kHard));
    return n;
  };
  // Pixels next to the band but outside it are held as they are (label 1: background).
  auto bandNode = [&](int x, int y) {
    int32_t& n = cell(x, y);
    if (n >= 0) return n;
    const size_t p = static_cast<size_t>(y) * W + x;
    // Any other label, band marks and seeds included, becomes a free node with its data costs.
    if (fineLabels_[p] == 1) {
      n = hardBackground();
    } else {
      n = g.add_node();
      g.add_tweights(n, static_cast<float>(Ed(p, 1)), static_cast<float>(Ed(p, 2)));
    }
    return n;
  };

  // A pixel is near the band when one of its eight neighbours or itself is marked: the
  // marks of the three rows are joined per column first, then three columns are read.
  const int xFirst = std::max(x0, 1), xLast = std::min(x1, W - 2);
  // Columns xFirst - 1 to xLast + 1: xFirst = 1, xLast = 98 gives 100 entries.
  bandColumns_.resize(static_cast<size_t>(std::max(0, xLast - xFirst + 3)));
  for (int y = std::max(y0, 1); y <= std::min(y1, height_ - 2); ++y) {
    if (xLast < xFirst) break;
    const uint8_t* above = &fineLabels_[static_cast<size_t>(y - 1) * W + xFirst - 1];
    const uint8_t* row = above + W;
    const uint8_t* below = row + W;
    uint8_t any = 0;
    for (size_t i = 0; i < bandColumns_.size(); ++i) {
      bandColumns_[i] = static_cast<uint8_t>((above[i] | row[i] | below[i]) & 4);
      any |= bandColumns_[i];
    }
    if (!any) continue;
    for (int x = xFirst; x <= xLast; ++x) {
      const uint8_t* marks = &bandColumns_[static_cast<size_t>(x - xFirst)];
      // marks[0] is column x - 1, so this tests the 3 x 3 neighbourhood.
      if (!(marks[0] | marks[1] | marks[2])) continue;
      const size_t p = static_cast<size_t>(y) * W + x;
      const int32_t n = bandNode(x, y);
      // On the band's top row and left column the neighbour is a hard background node, so those
      // edges are cut against pixels held unselected.
      const int32_t up = y > y0 ? bandNode(x, y - 1) : hardBackground();
      const float cu = Ec(p, p - W);
      g.add_edge(n, up, cu, cu);
      const int32_t left = x > x0 ? bandNode(x - 1, y) : hardBackground();
      const float cl = Ec(p, p - 1);
      g.add_edge(n, left, cl, cl);
    }
  }
  g.maxflow();

  const uint8_t target = targetAlpha();
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const int32_t n = cell(x, y);
      // Only source-side nodes become selected.
      if (n < 0 || g.is_sink_side(n)) continue;
      const size_t P = static_cast<size_t>(y) * W + x;
      if (alphaAt(P) == target) continue;
      fineLabels_[P] = 2;
      alphaAt(P) = target;
    }
  }
}

// ---- mode, smoothing, feathering -----------------------------------------------------

void PaintSelection::setSelectionMode(int mode) {
  // Unknown modes and repeats are ignored, so labels flip only on a real change.
  if (mode != kModeAdd && mode != kModeErase) return;
  if (mode == mode_) return;
  mode_ = mode;
  reverseSelected();
}

void PaintSelection::reverseSelected() {
  // Bit 2 set gives 1, anything else 2, dropping band marks: 6 gives 1, 5 gives 2.
  for (auto* labels : {&coarseLabels_, &fineLabels_})
    for (uint8_t& l : *labels) l = (l & 2) ? 1 : 2;
}

void PaintSelection::smoothBorder(int diameter) {
  if (result_.data.empty()) return;
  smooth_border(result_, diameter, 3);
}

void PaintSelection::blurBorder(const uint8_t* src, uint8_t* dst, int width, int height, int bpp, int radius) {
  featherSelection(src, dst, width, height, bpp, radius);
}
