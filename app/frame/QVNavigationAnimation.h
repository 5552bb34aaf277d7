// Screen changes on the navigation stack shown by sliding a picture of the old screen
// against the new one. One animator serves one transition: it is made, set up and asked
// to push or pop; the stack changes at once, all touches are ignored while the slide
// runs, and the animator lets go of itself (and of the touches) when its last animation
// stops.
#pragma once

#include <memory>
#include <string>

#include "platform/media/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

class QVNavigationAnimation : public kit::AnimationDelegate,
                              public std::enable_shared_from_this<QVNavigationAnimation> {
 public:
  enum Type { kTypePush = 0, kTypeMoveIn = 1, kTypeReveal = 2 };

  // A new animator with type push, direction 2 and 0.3 s. The caller need not keep it:
  // its running animations hold it until the transition ends.
  static std::shared_ptr<QVNavigationAnimation> animationWithNavigation(
      kit::NavigationController* navigation);

  void setType(int type) { type_ = type; }
  int type() const { return type_; }
  void setDirection(int direction) { direction_ = direction; }
  int direction() const { return direction_; }
  void setDuration(float seconds) { duration_ = seconds; }
  float duration() const { return duration_; }

  // Each takes a picture of the key window when `screenshot` is empty, changes the stack
  // without the navigation controller's own slide, and starts the transition.
  void pushViewControllerAndImage(kit::ViewControllerPtr controller, const kit::Image& screenshot);
  void popViewController(const kit::Image& screenshot);
  void popToViewControllerAndImage(const kit::ViewController* controller,
                                   const kit::Image& screenshot);
  void popToRootViewControllerWithImage(const kit::Image& screenshot);

  void animationDidStop(kit::Animation& animation, bool finished) override;

  // The picture layer of the running transition (null before and after).
  kit::ImageView* subLayer() const { return subLayer_.lock().get(); }
  int remainCount() const { return remainCount_; }

  explicit QVNavigationAnimation(kit::NavigationController* navigation);

 private:
  kit::Image takeScreenshot(const kit::Image& given) const;
  template <class Change>
  void transition(const kit::Image& screenshot, Change change);
  void addAnimation(const kit::Image& screenshot);
  void pushAnimation(const kit::Image& screenshot);
  void moveInAnimation(const kit::Image& screenshot);
  void revealAnimation(const kit::Image& screenshot);
  std::shared_ptr<kit::BasicAnimation> makeAnimation(double from, double to);
  std::string getKeyPath() const;
  kit::Rect getLayerFrame() const;
  double getPushFromeValue() const;
  double getFrameWidth() const;
  double getFrameHeight() const;
  bool needSubLayerAnimation() const { return type_ == kTypeMoveIn || type_ == kTypeReveal; }
  void makeSubLayer(const kit::Image& screenshot, bool onTop);

  std::weak_ptr<kit::ViewController> qvNavigation_;
  // Held by the navigation view only: the picture's animation holds this animator, so a
  // strong hold here would keep both (and the screenshot) alive if the navigation view
  // went away before the slide ended.
  std::weak_ptr<kit::ImageView> subLayer_;
  int remainCount_ = 0;
  int type_ = kTypePush;
  int direction_ = 2;
  float duration_ = 0.3f;
  bool ignoringTouches_ = false;
};
