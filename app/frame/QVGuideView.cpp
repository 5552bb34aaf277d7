#include "app/frame/QVGuideView.h"

QVGuideView::QVGuideView(const kit::Rect& frame) : QVImageView(frame) { setUserInteractionEnabled(true); }

kit::View* QVGuideView::hitTest(kit::Point p, const kit::Event* event) {
  // A fade puts alpha 0 into the model as it is set up and marks the guide as animating;
  // either would let touches through while the guide is still on the screen, so what
  // counts is what is shown.
  if (isHidden() || !isUserInteractionEnabled() || presentationState().alpha < 0.01) return nullptr;
  return pointInside(p, event) ? this : nullptr;
}
