/*
 * Cuts the delegate's canvas into cell records and publishes them as one list, which readers copy
 * under the generator's lock. The base generator picks a unit size from the photo count.
 * RandomProcessCellAndFrame then recurses depth first, cutting each region in two along the unit
 * grid until a region holds one unit or a two-unit region absorbs a missing photo. The segment
 * generator reuses that recursion with one strip per photo, while the grid generator splits by
 * photo count at multiples of 30 points and retries thin layouts. Every choice comes from draw(),
 * so the order of draws fixes the layout a random source yields.
 */
#include "app/collage/ShufflePhotoRects.h"

#include <cmath>

ShufflePhotoRects::ShufflePhotoRects() : random_(PuzzleRandom::system()) {}

kit::Size ShufflePhotoRects::canvasSize() const {
  return delegate_ ? delegate_->getPuzzleSize() : kit::Size{};
}

// Without a delegate the count is 0, and every generator turns that into an empty list.
int ShufflePhotoRects::cellCount() const { return delegate_ ? delegate_->getPuzzlePhotoNum() : 0; }

ShufflePhotoRectPtr ShufflePhotoRects::cellOver(const kit::Rect& region) const {
  // The gap comes off both dimensions around the same centre, so a 100×80 region with gap 10 gives
  // a 90×70 cell and neighbours end one gap apart.
  return std::make_shared<ShufflePhotoRect>(
      region.center(), kit::Size{region.width() - pageWidth_, region.height() - pageWidth_},
      corner_, 0.f);
}

void ShufflePhotoRects::publish(Cells cells) {
  std::lock_guard lock(mutex_);
  photoRect_ = std::move(cells);
}

ShufflePhotoRectPtr ShufflePhotoRects::getRandomPhotoRectByIndex(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || size_t(index) >= photoRect_.size()) return nullptr;
  return photoRect_[size_t(index)];
}

std::vector<ShufflePhotoRectPtr> ShufflePhotoRects::photoRect() const {
  std::lock_guard lock(mutex_);
  // Returns a copy of the list, but the cells are shared, so an edit to a cell reaches every
  // holder.
  return photoRect_;
}

void ShufflePhotoRects::setPhotoRect(std::vector<ShufflePhotoRectPtr> cells) { publish(std::move(cells)); }

void ShufflePhotoRects::appendPhotoRect(ShufflePhotoRectPtr cell) {
  std::lock_guard lock(mutex_);
  photoRect_.push_back(std::move(cell));
}

void ShufflePhotoRects::RandomProcess() { RandomProcess(false); }

void ShufflePhotoRects::RandomProcess(bool rowsForTwo) {
  const int n = cellCount();
  const kit::Size canvas = canvasSize();
  const double W = canvas.width, H = canvas.height;
  // Reset at each shuffle; RandomProcessCellAndFrame spends it on two-unit regions.
  needUseEx_ = 0;
  int units = 0;
  switch (n) {
    case 1:
    case 2:
      // The short circuit spends no draw when rowsForTwo is set; otherwise an even draw picks rows
      // (full width, half height) and an odd one columns.
      if (rowsForTwo || draw() % 2 == 0) {
        need_width_ = W, need_height_ = H / 2;
      } else {
        need_width_ = W / 2, need_height_ = H;
      }
      units = 2;
      break;
    case 3:
    case 4:
      need_width_ = W / 2, need_height_ = H / 2, units = 4;
      break;
    case 5:
    case 6:
      // Two columns by three rows.
      need_width_ = W / 2, need_height_ = H / 3, units = 6;
      break;
    case 7:
    case 8:
    case 9:
      need_width_ = W / 3, need_height_ = H / 3, units = 9;
      break;
    case 10:
    case 11:
    case 12:
      need_width_ = W / 3, need_height_ = H / 4, units = 12;
      break;
    default:
      // The collage never holds more than twelve photos; anything else lays out nothing.
      publish({});
      return;
  }
  // Units left over let regions stay whole: 3 photos on the 4-unit grid leave 1, so one two-unit
  // region becomes a single cell.
  if (n < units) needUseEx_ = units - n;
  Cells cells;
  RandomProcessCellAndFrame(cells, kit::Rect(0, 0, W, H), units);
  publish(std::move(cells));
}

void ShufflePhotoRects::RandomProcessCellAndFrame(Cells& out, const kit::Rect& region, int units) {
  if (units <= 1) {
    out.push_back(cellOver(region));
    return;
  }
  // needcount_ is 2, so only a region of exactly two units stays whole, and only while spare units
  // remain; one photo makes the whole canvas such a region.
  if (units == needcount_ && needUseEx_ >= 1) {
    --needUseEx_;
    out.push_back(cellOver(region));
    return;
  }
  kit::Rect first, second;
  int firstUnits = 0, secondUnits = 0;
  getRandomRectSingelAndCountAndFrame1AndCount1AndFrame2AndCount2(region, units, first, firstUnits, second, secondUnits);
  if (firstUnits <= 0 || secondUnits <= 0) {
    // Only a degenerate canvas (zero-sized units) gets here: keep the region whole.
    out.push_back(cellOver(region));
    return;
  }
  // The first part is laid out before the second, so list order follows the recursion.
  RandomProcessCellAndFrame(out, first, firstUnits);
  RandomProcessCellAndFrame(out, second, secondUnits);
}

namespace {

// How many whole units of `unit` fit in `length`, forgiving rounding of the unit itself.
int unitsAlong(double length, double unit) {
  // The negated test also catches a NaN unit.
  if (!(unit > 0)) return 0;
  // Length 200 over unit 200/3 may compute as 2.9999999; the nudge keeps it at 3.
  double q = length / unit + 0.000001;
  return q > 0 ? int(q) : 0;
}

}  // namespace

void ShufflePhotoRects::getRandomRectSingelAndCountAndFrame1AndCount1AndFrame2AndCount2(const kit::Rect& region, int units, kit::Rect& first,
                                            int& firstUnits, kit::Rect& second,
                                            int& secondUnits) {
  const int cols = unitsAlong(region.width(), need_width_);
  const int rows = unitsAlong(region.height(), need_height_);
  uint32_t number = draw();
  bool horizontal;
  // With both directions open, an odd draw cuts horizontally and a fresh draw then places the cut;
  // otherwise the cut runs across the only direction with two or more units.
  if (cols >= 2 && rows >= 2) {
    horizontal = number % 2 == 1;
    number = draw();
  } else {
    horizontal = cols < 2;
  }
  const int across = horizontal ? rows : cols;
  // A one-unit direction cannot be cut, and zero counts tell the caller to keep the region whole.
  if (across < 2) {
    firstUnits = secondUnits = 0;
    return;
  }
  // j runs from 1 to across-1, so neither part is empty: across 3 gives j 1 or 2.
  const int j = 1 + int(number % uint32_t(across - 1));
  kit::Size a, b;
  if (horizontal) {
    a = {region.width(), j * need_height_};
    b = {region.width(), region.height() - j * need_height_};
  } else {
    a = {j * need_width_, region.height()};
    b = {region.width() - j * need_width_, region.height()};
  }
  // Units are shared by the lines taken: a 3×2 region of 6 units cut vertically at j 2 gives 2×6/3
  // = 4 and 2.
  const int unitsA = j * units / across;
  const int unitsB = units - unitsA;

  kit::Size firstSize = a, secondSize = b;
  firstUnits = unitsA, secondUnits = unitsB;
  if (draw() % 2 == 1) {
    firstSize = b, secondSize = a;
    firstUnits = unitsB, secondUnits = unitsA;
  }
  first = kit::Rect(region.origin, firstSize);
  second = kit::Rect(region.origin, secondSize);
  // With needRandomIndex_ off, the short circuit skips this draw and the second part always
  // follows the first; otherwise an odd draw puts the second part at the origin.
  if (needRandomIndex_ && draw() % 2 == 1) {
    if (horizontal)
      first.origin.y += secondSize.height;
    else
      first.origin.x += secondSize.width;
  } else {
    if (horizontal)
      second.origin.y += firstSize.height;
    else
      second.origin.x += firstSize.width;
  }
}

void ShufflePhotoRects::resortFromMaxToMin() {
  std::lock_guard lock(mutex_);
  auto area = [this](size_t i) {
    kit::Size s = photoRect_[i]->size();
    return s.width * s.height;
  };
  const int count = int(photoRect_.size());
  // Each position from the end takes the larger cell from every position at least two before it:
  // areas [1, 5, 9] become [9, 5, 1], and fewer than three cells never move.
  for (int i = count - 1; i >= 2; --i)
    for (int j = i - 2; j >= 0; --j)
      if (area(size_t(j)) < area(size_t(i))) std::swap(photoRect_[size_t(i)], photoRect_[size_t(j)]);
}

void ShufflePhotoRects_segment::RandomProcess() {
  // Strips never stay whole for a missing photo, and each second part follows its first, so the
  // list runs in canvas order.
  needRandomIndex_ = false;
  needUseEx_ = 0;
  const int n = cellCount();
  if (n <= 0) {
    publish({});
    return;
  }
  const kit::Size canvas = canvasSize();
  // Units are measured on the canvas grown by one gap, and the region starts half a gap outside
  // it. With width 300, gap 10 and three columns, units are 103.3 wide and the first cell spans 0
  // to 93.3.
  const double W = canvas.width + pageWidth(), H = canvas.height + pageWidth();
  const int rule = delegate() ? delegate()->getPuzzleRectRule() : PuzzleModelStyleDlegate::kFree;
  need_width_ = W, need_height_ = H;
  // Only the free rule spends a draw here.
  if (rule == PuzzleModelStyleDlegate::kColumns)
    need_width_ = W / n;
  else if (rule == PuzzleModelStyleDlegate::kRows)
    need_height_ = H / n;
  else if (draw() % 2 == 1)
    need_width_ = W / n;
  else
    need_height_ = H / n;
  Cells cells;
  RandomProcessCellAndFrame(cells, kit::Rect(-pageWidth() * 0.5, -pageWidth() * 0.5, W, H), n);
  publish(std::move(cells));
}

bool ShufflePhotoRects_grid::isAcceptable(const std::vector<ShufflePhotoRectPtr>& cells) {
  for (const auto& cell : cells) {
    const kit::Size s = cell->size();
    // The negated test also rejects NaN; 60×10 passes and 61×10 fails.
    if (!(s.width > 0 && s.height > 0 && s.width <= 6 * s.height && s.height <= 6 * s.width))
      return false;
  }
  return true;
}

void ShufflePhotoRects_grid::RandomProcess() {
  const int n = cellCount();
  const kit::Size canvas = canvasSize();
  Cells cells;
  // After four rejected tries the last layout is published anyway.
  for (int attempt = 0; attempt < 4; ++attempt) {
    cells.clear();
    gridSplit(cells, kit::Rect(0, 0, canvas.width, canvas.height), n);
    if (isAcceptable(cells)) break;
  }
  publish(std::move(cells));
}

bool ShufflePhotoRects_grid::checkAvaluable2(kit::Size size) {
  const double w = size.width, h = size.height;
  // A side can be cut when its 30 % piece is at least 30 points and stays within 1:6 of the other
  // side.
  const bool canW = 0.3 * w >= 30 && h / (0.3 * w) < 6;
  const bool canH = 0.3 * h >= 30 && w / (0.3 * h) < 6;
  if (canW && canH) return draw() % 2 == 1;
  if (canH) return true;
  if (canW) return false;
  // When neither side qualifies, the longer side is cut.
  return w < h;
}

void ShufflePhotoRects_grid::gridSplit(Cells& out, const kit::Rect& region, int count) {
  if (count <= 0) return;
  if (count == 1) {
    out.push_back(cellOver(region));
    return;
  }
  const bool cutHeight = checkAvaluable2(region.size);
  const double side = cutHeight ? region.height() : region.width();
  // Side 300 gives m from 3 to 7, so cuts fall between 90 and 210. When hi is below lo, as at side
  // 40, the cut is 30; a side under 30 leaves a negative part that isAcceptable rejects.
  const double lo = std::ceil(0.3 * side / 30), hi = std::floor(0.7 * side / 30);
  double m = lo;
  if (hi >= lo) m = lo + double(draw() % uint32_t(hi - lo + 1));
  const double cut = 30 * m;
  kit::Size a = region.size, b = region.size;
  if (cutHeight) {
    a.height = cut;
    b.height = region.height() - cut;
  } else {
    a.width = cut;
    b.width = region.width() - cut;
  }
  // Counts run from 1 to count-1 and are drawn apart from the sizes, so a 30 % part may get most
  // photos.
  const int firstCount = 1 + int(draw() % uint32_t(count - 1));
  const int secondCount = count - firstCount;
  kit::Size firstSize = a, secondSize = b;
  if (draw() % 2 == 1) std::swap(firstSize, secondSize);
  kit::Rect first(region.origin, firstSize), second(region.origin, secondSize);
  if (draw() % 2 == 1) {
    if (cutHeight)
      first.origin.y += secondSize.height;
    else
      first.origin.x += secondSize.width;
  } else {
    if (cutHeight)
      second.origin.y += firstSize.height;
    else
      second.origin.x += firstSize.width;
  }
  gridSplit(out, first, firstCount);
  gridSplit(out, second, secondCount);
}
