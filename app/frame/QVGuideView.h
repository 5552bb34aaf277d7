// A picture guide laid for a moment over live controls (its placer shows it, fades it
// out and removes it). Whatever lands on it while it can be seen, also while it fades,
// is the guide's: a tap meant to close it reaches nothing beneath, and a press on a
// button under it does what a tap on the canvas under it does, nothing.
#pragma once

#include "app/frame/QVImageView.h"

class QVGuideView : public QVImageView {
 public:
  explicit QVGuideView(const kit::Rect& frame = {});

  kit::View* hitTest(kit::Point p, const kit::Event* event) override;
  // Kept here: passed on, they would reach the views that hold the guide.
  void touchesBegan(const kit::TouchList&, const kit::Event&) override {}
  void touchesMoved(const kit::TouchList&, const kit::Event&) override {}
  void touchesEnded(const kit::TouchList&, const kit::Event&) override {}
  void touchesCancelled(const kit::TouchList&, const kit::Event&) override {}
};
