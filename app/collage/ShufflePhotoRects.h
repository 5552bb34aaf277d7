// Cell-layout generators: at every shuffle of a collage style they cut the canvas into
// one rectangle per photo (ShufflePhotoRect records, canvas points).
//
//   ShufflePhotoRects           a grid of equal units chosen by the photo count; regions
//                               of two units may stay whole to absorb a missing photo
//   ShufflePhotoRects_segment   equal strips (rows or columns) reaching the canvas edges
//   ShufflePhotoRects_grid      cuts at multiples of 30 points, cells within 1:6
//   ShufflePhotoRects_MixelOld  the unit grid, then each cell resized, tilted and shifted
//
// Generators run on the main thread; the cell list is replaced whole at each shuffle and
// read under a lock, so the collage task queue may read cells while a shuffle runs.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "app/collage/PuzzleModelStyleDlegate.h"
#include "app/collage/PuzzleRandom.h"
#include "app/collage/ShufflePhotoRect.h"

class ShufflePhotoRects {
 public:
  ShufflePhotoRects();
  virtual ~ShufflePhotoRects() = default;

  // A new layout for the delegate's canvas size and cell count (1 to 12).
  virtual void RandomProcess();
  // The unit-grid layout; with rowsForTwo one or two photos always make two rows.
  void RandomProcess(bool rowsForTwo);
  // Partly orders the cells from the largest area to the smallest (adjacent positions
  // are never compared, so two cells keep their order).
  void resortFromMaxToMin();

  // The cell at `index`; null outside the list.
  ShufflePhotoRectPtr getRandomPhotoRectByIndex(int index) const;

  std::vector<ShufflePhotoRectPtr> photoRect() const;
  void setPhotoRect(std::vector<ShufflePhotoRectPtr> cells);
  // Appends a cell after the layout (the segment style pads with empty cells).
  void appendPhotoRect(ShufflePhotoRectPtr cell);

  int pageWidth() const { return pageWidth_; }
  void setPageWidth(int gap) { pageWidth_ = gap; }
  float corner() const { return corner_; }
  void setCorner(float corner) { corner_ = corner; }
  PuzzleModelStyleDlegate* delegate() const { return delegate_; }
  void setDelegate(PuzzleModelStyleDlegate* delegate) { delegate_ = delegate; }
  void setRandomSource(std::shared_ptr<PuzzleRandom> random) { random_ = std::move(random); }

 protected:
  using Cells = std::vector<ShufflePhotoRectPtr>;

  uint32_t draw() { return random_->next(); }
  kit::Size canvasSize() const;
  int cellCount() const;
  // A cell over `region` minus the gap, with the generator's corner and no tilt.
  ShufflePhotoRectPtr cellOver(const kit::Rect& region) const;
  // Splits `region` holding `units` grid units into cells appended to `out`, depth first.
  void RandomProcessCellAndFrame(Cells& out, const kit::Rect& region, int units);
  void publish(Cells cells);

  int needUseEx_ = 0;
  double need_width_ = 0;
  double need_height_ = 0;
  int needcount_ = 2;
  bool needRandomIndex_ = true;

 private:
  // One cut of `region` along the unit grid into a first and a second part.
  void getRandomRectSingelAndCountAndFrame1AndCount1AndFrame2AndCount2(const kit::Rect& region, int units, kit::Rect& first, int& firstUnits,
                           kit::Rect& second, int& secondUnits);

  mutable std::mutex mutex_;
  Cells photoRect_;
  PuzzleModelStyleDlegate* delegate_ = nullptr;
  int pageWidth_ = 0;
  float corner_ = 0;
  std::shared_ptr<PuzzleRandom> random_;
};

// Equal strips along the delegate's split rule (0 columns, 1 rows, 2 either at random).
class ShufflePhotoRects_segment : public ShufflePhotoRects {
 public:
  void RandomProcess() override;
};

// Cuts at multiples of 30 points between 30 % and 70 % of a side; up to four tries for a
// layout whose cells are all within 1:6.
class ShufflePhotoRects_grid : public ShufflePhotoRects {
 public:
  void RandomProcess() override;
  // Whether every cell has a positive size within 1:6.
  static bool isAcceptable(const std::vector<ShufflePhotoRectPtr>& cells);

 private:
  void gridSplit(Cells& out, const kit::Rect& region, int count);
  // YES cuts the height, NO the width.
  bool checkAvaluable2(kit::Size size);
};

// Scattered photos: the unit grid, then every cell resized at random, tilted by a few
// whole degrees and shifted, and the list partly ordered by area.
class ShufflePhotoRects_MixelOld : public ShufflePhotoRects {
 public:
  void RandomProcess() override;

  static int GetNumAngles(int count);
  // One cell's new size for a layout of `count` cells, drawing from the random source
  // in a fixed order; the second form serves seven photos on the newest device family.
  kit::Size SetRandomSizeNum(kit::Size size, int count);
  kit::Size SetRandomSize2Num(kit::Size size, int count);
  // The centre shifted sideways either way and downward; `small` for seven photos on
  // the newest device family.
  kit::Point RandomMoveCenterNum(kit::Point center, int count, bool small);

 private:
  std::vector<int> MakeRandomAnglesCount(int count);
  int PopRandomAngle(std::vector<int>& pool);
  kit::Size scaleWithMinimum(kit::Size size, int percent) const;
};
