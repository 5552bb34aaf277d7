/*
 * Builds two bands as subviews. The top band sits just above the view, from y = −53 to 0, and the
 * bottom band starts at its lower edge, y = 426. Their transforms are animated so each band moves
 * 53 inward for a square frame, or back out.
 */
#include "app/camera/QVBlackBoardView.h"

#include "app/frame/QVView.h"
#include "platform/ui/ViewAnimation.h"

namespace {
constexpr int kBandColor = 2;
}  // namespace

QVBlackBoardView::QVBlackBoardView(kit::Point offset) : QVNotTouchView({offset.x, offset.y, 320, 426}) {
  top_ = std::make_shared<QVView>(kit::Rect(0, -kBandHeight, 320, kBandHeight));
  bottom_ = std::make_shared<QVView>(kit::Rect(0, 426, 320, kBandHeight));
  for (auto& band : {top_, bottom_}) {
    band->setBackGroundColorStyle(kBandColor);
    addSubview(band);
  }
}

void QVBlackBoardView::switchSquareBoard(bool square, std::function<void()> doWhenFinish) {
  auto top = top_, bottom = bottom_;
  kit::ViewAnimation::animate(
      0.2, 0, kit::ViewAnimationOptionCurveEaseIn,
      [top, bottom, square] {
        // These are absolute translations, not added to the current transform, so repeating a call
        // with the same flag leaves the bands where they are.
        top->setTransform(kit::AffineTransform::translation(0, square ? kBandHeight : 0));
        bottom->setTransform(kit::AffineTransform::translation(0, square ? -kBandHeight : 0));
      },
      [finish = std::move(doWhenFinish)](bool) {
        if (finish) finish();
      });
}
