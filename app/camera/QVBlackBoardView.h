// A square-frame mask over the preview: two bands of the skin's colour 2 wait just
// outside its top and bottom edges and slide in by their own height to frame a square
// picture, or back out.
#pragma once

#include <functional>
#include <memory>

#include "app/frame/QVNotTouchView.h"

class QVView;

class QVBlackBoardView : public QVNotTouchView {
 public:
  static constexpr double kBandHeight = 53;

  // 320 × 426 from `offset`.
  explicit QVBlackBoardView(kit::Point offset);

  // Slides the bands in (square) or out in 0.2 s, then runs `doWhenFinish` if given.
  void switchSquareBoard(bool square, std::function<void()> doWhenFinish);

  QVView* topBand() const { return top_.get(); }
  QVView* bottomBand() const { return bottom_.get(); }

 private:
  std::shared_ptr<QVView> top_, bottom_;
};
