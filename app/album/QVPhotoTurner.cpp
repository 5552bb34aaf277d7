/*
 * Turns the viewer's paging view for a device orientation code, either at once or with a snapshot
 * of the shown photo flown from its old place to its new one. turn picks the path. With show and a
 * page at the current index, a zoomed page is unzoomed over kUnzoomDuration and the flight runs
 * after that; an unzoomed page flies now. Without show, turnAtOnce runs. turnShowingPicture takes
 * its snapshot before turnAtOnce rebuilds the pages, and it holds off touches until its animation
 * completes.
 */
#include "app/album/QVPhotoTurner.h"

#include <numbers>

#include "app/album/QVPhotoBaseController.h"
#include "app/album/QVTurnedFrame.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"

namespace {

using kit::AffineTransform;

constexpr double kPi = std::numbers::pi;
// How long a zoomed photo takes to unzoom before it turns.
constexpr double kUnzoomDuration = 0.2;
constexpr double kTurnDuration = 0.3;

}  // namespace

void QVPhotoTurner::turn(int orientation, bool show) {
  QVPhotoBaseController& viewer = viewer_;
  // Asking for the view loads it, so the scroll view and pages used below exist.
  if (!viewer.isViewLoaded()) viewer.view();
  // Stored before any return: the delayed turn reads asked_ when it runs, so it takes the newest
  // code.
  asked_ = orientation;
  const int index = viewer.currentIndex();
  if (show && index >= 0 && index < int(viewer.pager_.pageSlots())) {
    auto page = viewer.pager_.pageAt(index);
    if (!page) return;
    if (page->isZoomed()) {
      kit::ViewAnimation::animate(kUnzoomDuration, [page] { page->turnOffZoom(); });
      kit::RunLoop::main().after(kUnzoomDuration, [this] { turnShowingPicture(asked_); }, &viewer);
    } else {
      turnShowingPicture(orientation);
    }
    return;
  }
  turnAtOnce(orientation);
}

void QVPhotoTurner::turnShowingPicture(int orientation) {
  QVPhotoBaseController& viewer = viewer_;
  kit::Application::shared().beginIgnoringInteractionEvents();
  // Taken before turnAtOnce, so the snapshot shows the photo where it stood; its rate sizes the
  // target frame.
  const auto shot = viewer.snapshotPage(viewer.pageAt(viewer.currentIndex()), viewer.bFullScreen_);
  const auto& snapshot = shot.view;
  turnAtOnce(orientation);
  kit::Rect b = viewer.getAnimationFrameByFullScreenAndImageRate(viewer.bFullScreen_, shot.rate);
  AffineTransform turned = viewer.getFullScreenAnimationTransform();
  std::weak_ptr<kit::ViewController> weak = viewer.weak_from_this();
  kit::ViewAnimation::animate(
      kTurnDuration, 0, kit::ViewAnimationOptionAllowUserInteraction,
      [&] {
        snapshot->setTransform(turned);
        setTurnedFrame(*snapshot, b);
      },
      [weak, snapshot](bool) {
        snapshot->removeFromSuperview();
        if (auto strong = weak.lock()) static_cast<QVPhotoBaseController&>(*strong).scrollView()->setHidden(false);
        kit::Application::shared().endIgnoringInteractionEvents();
      });
}

void QVPhotoTurner::turnAtOnce(int orientation) {
  QVPhotoBaseController& viewer = viewer_;
  kit::ScrollView& scroll = *viewer.scrollView();
  switch (orientation) {
    // Codes 1..4 map to 0, -π, π/2 and -π/2; any other code keeps the transform but is still
    // recorded and reloaded.
    case 1: scroll.setTransform(AffineTransform::rotation(0)); break;
    case 2: scroll.setTransform(AffineTransform::rotation(-kPi)); break;
    case 3: scroll.setTransform(AffineTransform::rotation(kPi / 2)); break;
    case 4: scroll.setTransform(AffineTransform::rotation(-kPi / 2)); break;
    default: break;
  }
  viewer.qvOrientation_ = orientation;
  const int index = viewer.currentIndex();
  auto page = viewer.pageAt(index);
  // Only a page holding the big photo passes its image on; otherwise the reload gets an empty
  // image.
  kit::Image image = page && page->bBigPhoto() ? page->getImage() : kit::Image();
  viewer.updateDeleteBtnWithOrientationAndIndex(orientation, index);
  viewer.reloadWithIndexAndImage(index, image);
}
