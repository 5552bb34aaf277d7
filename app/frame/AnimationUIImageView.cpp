/*
 * Runs the save flight. savePhotoAnimationToRectAfterDelay either starts it at once or schedules
 * startFlight on the main run loop, keyed to this view. startFlight groups a move along a curve
 * with a shrink to a tenth and relays the group's start and stop to the delegate.
 */
#include "app/frame/AnimationUIImageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"

AnimationUIImageView::AnimationUIImageView(const kit::Rect& frame, const kit::Image& image)
    : kit::ImageView(frame) {
  setImage(image);
}

// Cancels a delayed start that is still queued for this view, so it cannot run after destruction.
AnimationUIImageView::~AnimationUIImageView() { kit::RunLoop::main().cancelAll(this); }

void AnimationUIImageView::savePhotoAnimationToRectAfterDelay(const kit::Rect& start,
                                                              const kit::Rect& target,
                                                              double delay) {
  if (delay <= 0) {
    startFlight(start, target);
    return;
  }
  // Captured weakly: if the view is gone when the delay ends, no flight starts.
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::RunLoop::main().after(
      delay,
      [weak, start, target] {
        if (auto self = std::static_pointer_cast<AnimationUIImageView>(weak.lock()))
          self->startFlight(start, target);
      },
      this);
}

void AnimationUIImageView::startFlight(const kit::Rect& start, const kit::Rect& target) {
  // Example: a start centre of (0,100) and a target rect whose origin is (200,0) give a control
  // point of ((200+0)/2, 100+(100-0)/2) = (100,150). The control uses the target's origin, not its
  // centre.
  kit::Point p0 = start.center(), p2 = target.center();
  // The control point bows the path away from the target.
  kit::Point control{(target.x() + p0.x) / 2, p0.y + (p0.y - target.y()) / 2};
  kit::Path path;
  path.moveTo(p0);
  path.addQuadCurveTo(control, p2);
  auto move = kit::KeyframeAnimation::make("position");
  move->path = path;
  auto shrink = kit::BasicAnimation::make("transform");
  shrink->fromValue = kit::AffineTransform::identity();
  shrink->toValue = kit::AffineTransform::scale(0.1, 0.1);

  auto group = kit::AnimationGroup::make();
  group->animations = {move, shrink};
  group->duration = kFlightDuration;
  group->timingFunction = kit::TimingFunction::easeInEaseOut();
  group->repeatCount = 1;
  group->removedOnCompletion = true;
  // The view is the flight's delegate; the relay holds it weakly so that a flight does
  // not keep a discarded view alive.
  std::weak_ptr<kit::View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<AnimationUIImageView>(weak.lock()); };
  group->delegate = kit::AnimationCallbacks::make(
      [self](bool) {
        // The finished flag is ignored, so a flight cut short reports the same stop as a completed
        // one.
        if (auto v = self(); v && v->delegate_) v->delegate_->saveAnimationDidStop();
      },
      [self] {
        if (auto v = self(); v && v->delegate_) v->delegate_->saveAnimationDidStart();
      });
  addAnimation(group);
}

// Removing the group is how a flight in progress ends early; the stop relay above still fires for
// it.
void AnimationUIImageView::removeAnimotion() { removeAllAnimations(); }
