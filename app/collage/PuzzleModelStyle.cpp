/*
 * Collage style models. PuzzleModelStyle keeps the canvas size, a photo order, a colour paper and
 * optional rect and filter choosers, and its RandomProcess redraws them in a fixed order.
 * PuzzleModelStyleSegment fits the canvas to the first photo and alternates two strip layouts.
 * PuzzleModelStyleSplite stacks photos at their own aspect in one or two columns.
 * PuzzleModelStyleDIYBase uses a photo as paper and draws frame names per cell, and
 * PuzzleModelStyleDIYResource takes its paper from named resources. The photo order, content size,
 * split type and frames are read and written under mutex_.
 */
#include "app/collage/PuzzleModelStyle.h"

#include <algorithm>

#include "app/collage/PuzzleDeviceFacts.h"
#include "app/frame/DIYUIImageUtils.h"
#include "app/collage/PuzzlePaperColor.h"

namespace {

constexpr double kCanvasWidth = 320;
constexpr double kBarHeight = 54;
// A photo taller than this many widths (or the reverse) is laid out in strips along its
// long side only.
constexpr double kStripAspect = 1.775;

}  // namespace

// ---- PuzzleModelStyle ----

PuzzleModelStyle::PuzzleModelStyle() : random_(PuzzleRandom::system()) {}

PuzzleModelStyle::~PuzzleModelStyle() {
  // The generator and the chooser may outlive the model in someone else's hands.
  if (rects_ && rects_->delegate() == this) rects_->setDelegate(nullptr);
  if (photoFilter_ && photoFilter_->delegate() == this) photoFilter_->setDelegate(nullptr);
}

void PuzzleModelStyle::initWithIndexAndImageFactoryAndIsSingel(int count, PuzzleImageFactory* store,
                                                               bool singel) {
  useFiltering_ = false;
  clolorStyle_ = -1;
  useforangel_ = singel;
  imageFactory_ = store;
  // A 568-point screen gives a 320x514 canvas.
  const double height = PuzzleDeviceFacts::fullScreenHeight() - kBarHeight;
  puzzleSize_ = {kCanvasWidth, height};
  puzzleFrame_ = kit::Rect(0, 0, kCanvasWidth, height);
  // selfInit runs after the canvas size and store are set, because the segment model reads both.
  // It runs before the order is built because it sets photoNum_.
  selfInit(count);
  std::vector<int> order;
  // The identity order 0 to photoNum_-1 is kept as the default and also published as the current
  // order.
  for (int i = 0; i < photoNum_; ++i) order.push_back(i);
  defaultphotoArray_ = order;
  publishPhotoArray(std::move(order));
}

void PuzzleModelStyle::selfInit(int count) {
  photoNum_ = count;
  paper_ = std::make_shared<ShuffleStylePaper>();
  paper_->setPaper_tyle(ShuffleStylePaper::kColor);
}

void PuzzleModelStyle::initFilterRandom() {
  if (photoFilter_) photoFilter_->RandomProcess();
}

void PuzzleModelStyle::setUseFilterDefault(bool on) {
  useFilterDefault_ = on;
  useFiltering_ = on;
}

void PuzzleModelStyle::setRandomSource(std::shared_ptr<PuzzleRandom> random) {
  random_ = random;
  if (rects_) rects_->setRandomSource(random);
  if (photoFilter_) photoFilter_->setRandomSource(random);
}

void PuzzleModelStyle::publishPhotoArray(std::vector<int> order) {
  std::lock_guard lock(mutex_);
  photoArray_ = std::move(order);
}

std::vector<int> PuzzleModelStyle::photoArray() const {
  std::lock_guard lock(mutex_);
  return photoArray_;
}

kit::Color PuzzleModelStyle::colorForCode(int code) const {
  return colorResolver_ ? colorResolver_(code) : puzzlePaperColor(code);
}

// The rect chooser goes first, then the photo order, then the paper; filters are redrawn only
// while filtering is on.
void PuzzleModelStyle::RandomProcess() {
  if (rects_) rects_->RandomProcess();
  RandomPhotoIndex();
  RandomProcessPaper();
  if (useFiltering_ && photoFilter_) photoFilter_->RandomProcess();
}

void PuzzleModelStyle::RandomPhotoIndex() {
  if (useforangel_) return;
  std::vector<int> order = defaultphotoArray_;
  // A Fisher–Yates shuffle that starts from the default order each call, so it never builds on an
  // earlier shuffle; draw() % (k + 1) picks a partner in 0..k.
  for (int k = int(order.size()) - 1; k >= 1; --k)
    std::swap(order[size_t(k)], order[draw() % uint32_t(k + 1)]);
  publishPhotoArray(std::move(order));
}

void PuzzleModelStyle::RandomPhotoToDefault() {
  if (useforangel_) return;
  publishPhotoArray(defaultphotoArray_);
}

void PuzzleModelStyle::RandomProcessPaper() {
  if (paper_->paper_tyle() != ShuffleStylePaper::kColor) return;
  // The counter starts at -1, so the first call takes colour 0; with three colours, calls give 0,
  // 1, 2, 0. With no colours the counter still advances but the paper keeps its colour.
  clolorStyle_ += 1;
  const int c = colorCount();
  if (c == 0) return;
  clolorStyle_ %= c;
  paper_->setPaper_color(colorForCode(colorArray_[size_t(clolorStyle_)]));
}

ShufflePhotoRectPtr PuzzleModelStyle::getRandomPhotoRectByIndex(int index) {
  return rects_ ? rects_->getRandomPhotoRectByIndex(index) : nullptr;
}

int PuzzleModelStyle::getRandomPhotoIndexByIndex(int index) {
  // Single-photo styles and indices outside the cell count answer photo 0; under the lock, an
  // order shorter than the count also answers 0.
  if (useforangel_ || index < 0 || index >= photoNum_) return 0;
  std::lock_guard lock(mutex_);
  return size_t(index) < photoArray_.size() ? photoArray_[size_t(index)] : 0;
}

int PuzzleModelStyle::getRandomPhotoFilterByIndex(int index) {
  if (!useFiltering_ || !photoFilter_) return 0;
  return photoFilter_->getRandomPhotoFilterByIndex(index);
}

void PuzzleModelStyle::exChangeFilterAndSecond(int first, int second) {
  if (photoFilter_) photoFilter_->exChangeFilterAndSecond(first, second);
}

void PuzzleModelStyle::exChangPhotoIndexAndSecond(int first, int second) {
  std::lock_guard lock(mutex_);
  const int count = int(photoArray_.size());
  if (first < 0 || second < 0 || first >= count || second >= count) return;
  std::swap(photoArray_[size_t(first)], photoArray_[size_t(second)]);
}

// ---- PuzzleModelStyleSegment ----

void PuzzleModelStyleSegment::selfInit(int count) {
  PuzzleModelStyle::selfInit(count);
  // Each seed starts at -1 so that its first step lands on 0.
  paperclolorStyle_ = -1;
  rectseed_ = -1;
  filterseed_ = -1;
  maxphotoNum_ = count;
  XPhotoNum_ = YPhotoNum_ = 7;
  needRandomRectSeed_ = true;

  // Fit the canvas to the photo's aspect inside the full canvas.
  double w = puzzleSize_.width, h = puzzleSize_.height;
  // On a 320x514 canvas, a 600x1800 photo halves to 300x900. Since 320/300 exceeds 514/900, the
  // width shrinks to 300 x 514/900, about 171. That is under 514/1.775, about 290, so the layout
  // is fixed to seed 0. Equal ratios or a missing photo leave the canvas as it is.
  kit::Size photo = imageFactory_ ? imageFactory_->getPhotoImageSize(0) : kit::Size{};
  const double pw = photo.width / 2, ph = photo.height / 2;
  if (pw > 0 && ph > 0 && w / pw != h / ph) {
    if (w / pw > h / ph)
      w = pw * (h / ph);
    else
      h = ph * (w / pw);
  }
  if (w < h) {
    if (w < h / kStripAspect) {
      rectseed_ = 0;
      needRandomRectSeed_ = false;
    }
  } else if (h < w * kStripAspect) {
    rectseed_ = 1;
    needRandomRectSeed_ = false;
  }
  puzzleSize_ = {w, h};
}

void PuzzleModelStyleSegment::RandomProcess() {
  // The cell count must be set before the base redraw, and the padding and filter order come after
  // it.
  RandomProcessSelf();
  PuzzleModelStyle::RandomProcess();
  RandomProcessSelfEnd();
}

void PuzzleModelStyleSegment::RandomProcessSelf() {
  // Unless the canvas shape fixed it, the seed alternates 0, 1, 0 and so on; seed 1 takes
  // XPhotoNum_ cells and seed 0 takes YPhotoNum_.
  if (needRandomRectSeed_) rectseed_ = (rectseed_ + 1) % 2;
  photoNum_ = rectseed_ != 0 ? XPhotoNum_ : YPhotoNum_;
}

void PuzzleModelStyleSegment::RandomProcessPaper() {
  if (paper_->paper_tyle() != ShuffleStylePaper::kColor) return;
  paperclolorStyle_ += 1;
  const int c = colorCount();
  if (c == 0) return;
  const int m = colorSteps();
  // Each colour is held for colorSteps() calls: with two colours and three steps, the counter runs
  // 0 to 5 and picks colours 0, 0, 0, 1, 1, 1.
  paperclolorStyle_ %= c * m;
  paper_->setPaper_color(colorForCode(colorArray_[size_t(paperclolorStyle_ / m)]));
}

void PuzzleModelStyleSegment::RandomProcessSelfEnd() {
  // Adds one empty rect for each cell from photoNum_ up to maxphotoNum_ - 1, and none when the
  // layout already uses the maximum.
  if (rects_)
    for (int i = photoNum_; i < maxphotoNum_; ++i)
      rects_->appendPhotoRect(std::make_shared<ShufflePhotoRect>());
  RandomFilter();
}

void PuzzleModelStyleSegment::RandomFilter() {
  filterseed_ += 1;
  const int b = colorCount() * colorSteps();
  if (b == 0) return;
  // The seed cycles over twice the colour period, and in the second half every call reverses the
  // filter order; with period 3, the reversals happen on seeds 3, 4 and 5.
  filterseed_ %= 2 * b;
  if (filterseed_ / b == 1 && photoFilter_) photoFilter_->reSortFromEndToBegin();
}

// ---- PuzzleModelStyleSplite ----

kit::Size PuzzleModelStyleSplite::getContentSize() {
  std::lock_guard lock(mutex_);
  return contentViewSize_;
}

int PuzzleModelStyleSplite::getContentSyle() { return spliteType(); }

int PuzzleModelStyleSplite::spliteType() const {
  std::lock_guard lock(mutex_);
  return spliteType_;
}

void PuzzleModelStyleSplite::RandomProcess() {
  int type;
  {
    std::lock_guard lock(mutex_);
    type = spliteType_ = (spliteType_ + 1) % 2;
  }
  // Type 1 uses a shuffled order and two columns; type 0 uses the default order and one column.
  if (type == 1)
    RandomPhotoIndex();
  else
    RandomPhotoToDefault();
  resizeEveryPicSize();
  const int c = colorCount();
  if (paper_->paper_tyle() == ShuffleStylePaper::kColor && c > 0) {
    // Each colour serves one one-column and one two-column layout.
    paperclolorStyle_ = (paperclolorStyle_ + 1) % (2 * c);
    paper_->setPaper_color(colorForCode(colorArray_[size_t(paperclolorStyle_ / 2)]));
  }
}

void PuzzleModelStyleSplite::resizeEveryPicSize() {
  if (spliteType() == 0)
    RandomProcess1Colum();
  else
    RandomProcess2Colum();
}

int PuzzleModelStyleSplite::cellHeight(int index, double width) {
  const int photoIndex = getRandomPhotoIndexByIndex(index);
  const kit::Size photo = imageFactory_ ? imageFactory_->getPhotoImageSize(photoIndex) : kit::Size{};
  if (!(photo.width > 0)) return 0;  // no photo: a cell of no height
  // The width is scaled by the photo's aspect, taken from half its size, and truncated: an 800x600
  // photo at width 310 gives 232.
  return int(width / (photo.width / 2) * (photo.height / 2));
}

void PuzzleModelStyleSplite::RandomProcess1Colum() {
  // Cells stack with half a gap above and below each. With gap 10, the width is 310 and the centre
  // x is 160. A first cell 232 high is centred at y 121 and the next starts at 242; the final y is
  // the content height.
  const int P = gap(), half = P / 2;
  const double w = kCanvasWidth - P;
  int y = 0;
  std::vector<ShufflePhotoRectPtr> cells;
  for (int i = 0; i < photoNum_; ++i) {
    const int hi = cellHeight(i, w);
    cells.push_back(std::make_shared<ShufflePhotoRect>(
        kit::Point{w / 2 + half, y + half + hi / 2.0}, kit::Size{w, double(hi)},
        rects_ ? rects_->corner() : 0.f, 0.f));
    y = y + half + hi + half;
  }
  if (rects_) rects_->setPhotoRect(std::move(cells));
  std::lock_guard lock(mutex_);
  contentViewSize_ = {kCanvasWidth, double(y)};
}

void PuzzleModelStyleSplite::RandomProcess2Colum() {
  const int P = gap(), half = P / 2;
  const double w = kCanvasWidth / 2 - P;
  int L = 0, R = 0;
  ShufflePhotoRectPtr lastLeft, lastRight;
  std::vector<ShufflePhotoRectPtr> cells;
  for (int i = 0; i < photoNum_; ++i) {
    const int hi = cellHeight(i, w);
    // Each photo goes to the shorter column, the left one on ties; right cells are shifted by half
    // the canvas width.
    const bool left = L <= R;
    int& column = left ? L : R;
    auto cell = std::make_shared<ShufflePhotoRect>(
        kit::Point{w / 2 + (left ? 0 : kCanvasWidth / 2) + half, column + half + hi / 2.0},
        kit::Size{w, double(hi)}, rects_ ? rects_->corner() : 0.f, 0.f);
    column = column + half + hi + half;
    (left ? lastLeft : lastRight) = cell;
    cells.push_back(std::move(cell));
  }
  // Close the shorter column: its last cell grows down to the other column's bottom.
  auto grow = [](const ShufflePhotoRectPtr& cell, int by) {
    // The height grows by `by` and the centre moves by the integer `by / 2`, so the top stays
    // where it was to within a point.
    if (!cell || by <= 0) return;
    kit::Size s = cell->size();
    cell->setSize({s.width, s.height + by});
    kit::Point c = cell->center();
    cell->setCenter({c.x, c.y + by / 2});
  };
  if (L < R)
    grow(lastLeft, R - L);
  else
    grow(lastRight, L - R);
  if (rects_) rects_->setPhotoRect(std::move(cells));
  std::lock_guard lock(mutex_);
  contentViewSize_ = {kCanvasWidth, double(std::max(L, R))};
}

void PuzzleModelStyleSplite::exChangPhotoIndexAndSecond(int first, int second) {
  PuzzleModelStyle::exChangPhotoIndexAndSecond(first, second);
  if (!rects_ || first == second) return;
  ShufflePhotoRectPtr upper = rects_->getRandomPhotoRectByIndex(std::min(first, second));
  ShufflePhotoRectPtr lower = rects_->getRandomPhotoRectByIndex(std::max(first, second));
  if (!upper || !lower) return;
  const kit::Size upperOld = upper->size(), lowerOld = lower->size();
  // The pair is restacked from the upper cell's top with swapped heights and unchanged x. Heights
  // 100 and 200 from top 5 with gap 10 give an upper centre of 105 and a lower centre of 5 + 200 +
  // 10 + 50 = 265.
  const double top = upper->center().y - upperOld.height / 2;
  upper->setSize(lowerOld);
  lower->setSize(upperOld);
  upper->setCenter({upper->center().x, top + lowerOld.height / 2});
  lower->setCenter({lower->center().x, top + lowerOld.height + gap() + upperOld.height / 2});
}

// ---- PuzzleModelStyleDIYBase ----

void PuzzleModelStyleDIYBase::selfInit(int count) {
  // Sets its own fields instead of calling the base, leaving the paper kind for randomPaper to
  // set.
  photoNum_ = count;
  paper_ = std::make_shared<ShuffleStylePaper>();
  std::lock_guard lock(mutex_);
  frameArray_.clear();
  styleFrame_ = std::make_shared<ShufflePhotoFrame>();
  styleFrame_->setFrame_tyle(ShufflePhotoFrame::kImage);
}

void PuzzleModelStyleDIYBase::RandomProcess() {
  // The base redraw comes first, then the picture paper, one frame per cell and the main frame
  // name.
  PuzzleModelStyle::RandomProcess();
  randomPaper();
  RandomFrames();
  randomFrame();
}

kit::Size PuzzleModelStyleDIYBase::paperLayoutSize(const kit::Image& image) const {
  // The picture scaled to cover the canvas at its own aspect.
  return DIYUIImageUtils::getImageLayoutWithSize(kit::Rect({0, 0}, puzzleSize_), image.size()).size;
}

void PuzzleModelStyleDIYBase::randomPaper() {
  paper_->setPaper_tyle(ShuffleStylePaper::kImage);
  int index = 0;
  // A random photo of the collage becomes the paper. Single-photo styles use photo 0, and a model
  // without a store reads the process-wide one.
  if (!useforangel_ && photoNum_ > 0) index = int(draw() % uint32_t(photoNum_.load()));
  PuzzleImageFactory& store = imageFactory_ ? *imageFactory_ : PuzzleImageFactory::getInstance();
  kit::Image image = store.getUIImageByIndex(index);
  paper_->setPaper_image(image);
  paper_->setResultsize(paperLayoutSize(image));
  paper_->setPaper_filterId(paperFilterId_);
}

void PuzzleModelStyleDIYBase::RandomFrames() {
  std::vector<ShufflePhotoFramePtr> frames;
  // Names are drawn independently, so cells may share a frame, and with no default names the
  // frames carry none. The list is built outside the lock and swapped in whole.
  for (int i = 0; i < photoNum_; ++i) {
    auto frame = std::make_shared<ShufflePhotoFrame>();
    frame->setFrame_tyle(ShufflePhotoFrame::kImage);
    if (!defaultFrameArray_.empty())
      frame->setFrameName(defaultFrameArray_[draw() % defaultFrameArray_.size()]);
    frames.push_back(std::move(frame));
  }
  std::lock_guard lock(mutex_);
  frameArray_ = std::move(frames);
}

void PuzzleModelStyleDIYBase::randomFrame() {
  std::lock_guard lock(mutex_);
  if (styleFrameArray_.empty()) {
    // Without main-frame names the style has no main frame from now on.
    styleFrame_.reset();
    return;
  }
  // Once styleFrame_ has been reset it stays null here; only selfInit makes a new one.
  const std::string& name = styleFrameArray_[draw() % styleFrameArray_.size()];
  if (styleFrame_) styleFrame_->setFrameName(name);
}

std::vector<ShufflePhotoFramePtr> PuzzleModelStyleDIYBase::frameArray() const {
  std::lock_guard lock(mutex_);
  return frameArray_;
}

ShufflePhotoFramePtr PuzzleModelStyleDIYBase::getRandomPhotoFrameByIndex(int index) {
  std::lock_guard lock(mutex_);
  // An index outside the list answers null.
  if (index < 0 || size_t(index) >= frameArray_.size()) return nullptr;
  return frameArray_[size_t(index)];
}

ShufflePhotoFramePtr PuzzleModelStyleDIYBase::getRandomStyleFrame() {
  std::lock_guard lock(mutex_);
  return styleFrame_;
}

// ---- PuzzleModelStyleDIYResource ----

void PuzzleModelStyleDIYResource::randomPaper() {
  paper_->setPaper_tyle(ShuffleStylePaper::kImage);
  if (paperArray_.empty()) return;  // the paper keeps its previous picture
  const std::string& name = paperArray_[draw() % paperArray_.size()];
  // Without a loader the paper gets an empty picture. Filter id 0 sends the paper down the frame
  // view's unfiltered path.
  kit::Image image = paperLoader_ ? paperLoader_(name) : kit::Image{};
  paper_->setPaper_image(image);
  paper_->setResultsize(paperLayoutSize(image));
  paper_->setPaper_filterId(0);
}
