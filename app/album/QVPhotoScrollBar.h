// The fast-scroll bar at the right edge of a thumbnail page: a finger on it scrolls the
// grid to the same fraction of its range; its dot follows in 20-point steps.
#pragma once

#include <memory>

#include "platform/ui/View.h"

class QVImageView;

class QVPhotoScrollBarDelegate {
 public:
  virtual ~QVPhotoScrollBarDelegate() = default;
  // 0 = top of the grid, 1 = bottom.
  virtual void scrollMoveTo(double fraction) = 0;
  virtual void photoScrollBarScrollBegan() = 0;
  virtual void photoScrollBarScrollEnd() = 0;
};

class QVPhotoScrollBar : public kit::View {
 public:
  static constexpr double kTop = 12;    // the smallest finger position
  static constexpr double kStep = 20;   // the dot's step

  QVPhotoScrollBar(const kit::Rect& frame, QVPhotoScrollBarDelegate* delegate);

  void moveToY(double y);
  void moveToPosition(double fraction);
  int tail() const { return tail_; }
  QVImageView* dot() const { return dot_.get(); }
  void setDelegate(QVPhotoScrollBarDelegate* delegate) { delegate_ = delegate; }  // not owned

  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesMoved(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;
  // A drag taken away from the bar ends like a lifted finger, so the page's buttons
  // take touches again.
  void touchesCancelled(const kit::TouchList& touches, const kit::Event& event) override;

 private:
  void follow(const kit::TouchList& touches);

  std::shared_ptr<QVImageView> background_;
  std::shared_ptr<QVImageView> dot_;
  int tail_;
  QVPhotoScrollBarDelegate* delegate_;
};
