// Per-photo filter choosers: at every shuffle of a style with filters switched on they
// decide the filter id of each cell (0 = no filter).
//
//   ShufferPhotoFilter         three different ids of the list; each cell one of them
//   ShufferPhotoFilter_singel  a different id for every cell, in random order
//   ShufferPhotoFilter_One     every cell the same id, the next of the list each draw
//   ShufferPhotoFilter_Copy    the list itself: cell i gets entry i
//
// Draws run on the main thread; the answer is replaced whole and read under a lock,
// since the collage task queue reads it while applying filters.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "app/collage/PuzzleModelStyleDlegate.h"
#include "app/collage/PuzzleRandom.h"

class ShufferPhotoFilter {
 public:
  ShufferPhotoFilter();
  virtual ~ShufferPhotoFilter() = default;

  // A new draw for the delegate's cell count.
  virtual void RandomProcess();
  // The filter id of a cell; 0 outside the last answer.
  int getRandomPhotoFilterByIndex(int index) const;
  // Swaps two cells' filters so that a filter stays with its photo; nothing when either
  // index is outside the answer.
  void exChangeFilterAndSecond(int first, int second);
  void reSortFromEndToBegin();

  std::vector<int> FilterArray() const;
  PuzzleModelStyleDlegate* delegate() const { return delegate_; }
  void setDelegate(PuzzleModelStyleDlegate* delegate) { delegate_ = delegate; }
  const std::vector<int>& defaultArray() const { return defaultArray_; }
  void setDefaultArray(std::vector<int> ids) { defaultArray_ = std::move(ids); }
  void setRandomSource(std::shared_ptr<PuzzleRandom> random) { random_ = std::move(random); }

 protected:
  uint32_t draw() { return random_->next(); }
  int cellCount() const { return delegate_ ? delegate_->getPuzzlePhotoNum() : 0; }
  void publish(std::vector<int> ids);

  std::vector<int> defaultArray_;

 private:
  mutable std::mutex mutex_;
  std::vector<int> filterArray_;
  PuzzleModelStyleDlegate* delegate_ = nullptr;
  std::shared_ptr<PuzzleRandom> random_;
};

class ShufferPhotoFilter_singel : public ShufferPhotoFilter {
 public:
  void RandomProcess() override;
};

class ShufferPhotoFilter_One : public ShufferPhotoFilter {
 public:
  void RandomProcess() override;
  int filterSteps() const { return filterSteps_; }

 private:
  int filterSteps_ = 0;
};

class ShufferPhotoFilter_Copy : public ShufferPhotoFilter {
 public:
  void RandomProcess() override;
};
