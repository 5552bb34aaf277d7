// An image view that flies its picture along a bowed path into a target rectangle while
// shrinking it to a tenth, telling its delegate when the flight starts and when it ends
// (also when it is removed early). Used to send a saved photo into the album button.
#pragma once

#include <memory>

#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"

class AnimationUIImageViewDelegate {
 public:
  virtual ~AnimationUIImageViewDelegate() = default;
  virtual void saveAnimationDidStop() = 0;
  virtual void saveAnimationDidStart() = 0;
};

class AnimationUIImageView : public kit::ImageView {
 public:
  static constexpr double kFlightDuration = 0.42;

  AnimationUIImageView(const kit::Rect& frame, const kit::Image& image);
  ~AnimationUIImageView() override;

  // Builds the flight from the centre of `start` to the centre of `target` and starts
  // it after `delay` seconds (at once when the delay is 0 or less).
  void savePhotoAnimationToRectAfterDelay(const kit::Rect& start, const kit::Rect& target,
                                          double delay);
  // Removes every animation of the view; a flight in progress ends with
  // saveAnimationDidStop.
  void removeAnimotion();

  AnimationUIImageViewDelegate* delegate() const { return delegate_; }
  void setDelegate(AnimationUIImageViewDelegate* delegate) { delegate_ = delegate; }

 private:
  void startFlight(const kit::Rect& start, const kit::Rect& target);
  AnimationUIImageViewDelegate* delegate_ = nullptr;  // not owned
};
