/*
 * Runs one navigation transition. transition takes a screenshot of the old screen and changes the
 * stack without animation; addAnimation then picks push, move-in or reveal. Each puts the
 * screenshot in an image view under or over the navigation view's subviews and starts one or two
 * translation animations whose delegate is this animator. animationDidStop counts them down in
 * remainCount_ and, after the last, removes the picture and ends touch ignoring. Direction 0 and 1
 * slide vertically, 2 and 3 horizontally, and other values act as 2.
 */
#include "app/frame/QVNavigationAnimation.h"

#include <cmath>

#include "app/frame/QVSkinFactory.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

QVNavigationAnimation::QVNavigationAnimation(kit::NavigationController* navigation) {
  // The navigation is held weakly; transition checks it is alive before anything else runs.
  if (navigation) qvNavigation_ = navigation->weak_from_this();
}

std::shared_ptr<QVNavigationAnimation> QVNavigationAnimation::animationWithNavigation(
    kit::NavigationController* navigation) {
  return std::make_shared<QVNavigationAnimation>(navigation);
}

// --- Geometry by direction (above 3 behaves as 2)

double QVNavigationAnimation::getFrameWidth() const { return QVSkinFactory::getFullScreenWidth(); }
double QVNavigationAnimation::getFrameHeight() const { return QVSkinFactory::getFullScreenHeight(); }

std::string QVNavigationAnimation::getKeyPath() const {
  return direction_ == 0 || direction_ == 1 ? "transform.translation.y" : "transform.translation.x";
}

// The picture's place in the navigation view before any slide: one full screen below (0), above
// (1), left (3), or right (otherwise).
kit::Rect QVNavigationAnimation::getLayerFrame() const {
  double w = getFrameWidth(), h = getFrameHeight();
  switch (direction_) {
    case 0: return {0, h, w, h};
    case 1: return {0, -h, w, h};
    case 3: return {-w, 0, w, h};
    default: return {w, 0, w, h};
  }
}

// The navigation view's starting offset, opposite to the picture's place. For example, direction 2
// on a 320-wide screen starts the view at -320, so the picture at x 320 covers the screen; sliding
// to 0 carries the picture off to the right.
double QVNavigationAnimation::getPushFromeValue() const {
  switch (direction_) {
    case 0: return -getFrameHeight();
    case 1: return getFrameHeight();
    case 3: return getFrameWidth();
    default: return -getFrameWidth();
  }
}

// --- Transitions

kit::Image QVNavigationAnimation::takeScreenshot(const kit::Image& given) const {
  if (!given.isEmpty()) return given;
  kit::Window* key = kit::Application::shared().keyWindow();
  // One pixel per point: the picture only slides away.
  return key ? kit::renderViewToImage(*key, 1) : kit::Image();
}

template <class Change>
void QVNavigationAnimation::transition(const kit::Image& screenshot, Change change) {
  auto nav = std::dynamic_pointer_cast<kit::NavigationController>(qvNavigation_.lock());
  if (!nav) return;
  kit::Image shot = takeScreenshot(screenshot);  // before the stack changes: the old screen
  change(*nav);
  addAnimation(shot);
}

void QVNavigationAnimation::pushViewControllerAndImage(kit::ViewControllerPtr controller,
                                                       const kit::Image& screenshot) {
  transition(screenshot, [&](kit::NavigationController& nav) {
    nav.pushViewController(std::move(controller), false);
  });
}

void QVNavigationAnimation::popViewController(const kit::Image& screenshot) {
  transition(screenshot, [](kit::NavigationController& nav) { nav.popViewControllerAnimated(false); });
}

void QVNavigationAnimation::popToViewControllerAndImage(const kit::ViewController* controller,
                                                        const kit::Image& screenshot) {
  transition(screenshot, [&](kit::NavigationController& nav) {
    nav.popToViewController(controller, false);
  });
}

void QVNavigationAnimation::popToRootViewControllerWithImage(const kit::Image& screenshot) {
  transition(screenshot,
             [](kit::NavigationController& nav) { nav.popToRootViewControllerAnimated(false); });
}

void QVNavigationAnimation::addAnimation(const kit::Image& screenshot) {
  if (!subLayer_.expired()) return;  // one animator serves one transition
  switch (type_) {
    case kTypePush: pushAnimation(screenshot); break;
    case kTypeMoveIn: moveInAnimation(screenshot); break;
    case kTypeReveal: revealAnimation(screenshot); break;
    default: return;  // no animation, so touches are not blocked either
  }
  // remainCount_ is set only by a started animation, so touches are blocked only then. The flag
  // prevents a second begin without a matching end.
  if (remainCount_ > 0 && !ignoringTouches_) {
    ignoringTouches_ = true;
    kit::Application::shared().beginIgnoringInteractionEvents();
  }
}

std::shared_ptr<kit::BasicAnimation> QVNavigationAnimation::makeAnimation(double from, double to) {
  auto a = kit::BasicAnimation::make(getKeyPath());
  a->fromValue = from;
  a->toValue = to;
  // The float setting taken to the microsecond (0.3f means 0.3 s, not 0.30000001 s).
  a->duration = std::round(double(duration_) * 1e6) / 1e6;
  a->removedOnCompletion = true;
  a->fillMode = kit::FillMode::Forwards;
  a->delegate = shared_from_this();
  return a;
}

void QVNavigationAnimation::makeSubLayer(const kit::Image& screenshot, bool onTop) {
  auto nav = qvNavigation_.lock();
  auto layer = std::make_shared<kit::ImageView>(getLayerFrame());
  layer->setImage(screenshot);
  // Index 0 puts the picture under every existing subview, so the new screen draws over it; onTop
  // puts it above all of them.
  kit::ViewPtr navView = nav->view();
  if (onTop) navView->addSubview(layer);
  else navView->insertSubview(layer, 0);
  subLayer_ = layer;
}

void QVNavigationAnimation::pushAnimation(const kit::Image& screenshot) {
  makeSubLayer(screenshot, false);
  remainCount_ = 1;
  qvNavigation_.lock()->view()->addAnimation(makeAnimation(getPushFromeValue(), 0));
}

void QVNavigationAnimation::moveInAnimation(const kit::Image& screenshot) {
  makeSubLayer(screenshot, false);
  // Two animations run, so cleanup waits for the second animationDidStop.
  remainCount_ = 2;
  // The picture moves against the navigation view, so the old screen stands still.
  subLayer_.lock()->addAnimation(makeAnimation(0, getPushFromeValue()));
  qvNavigation_.lock()->view()->addAnimation(makeAnimation(getPushFromeValue(), 0));
}

void QVNavigationAnimation::revealAnimation(const kit::Image& screenshot) {
  makeSubLayer(screenshot, true);
  remainCount_ = 1;
  // The picture starts over the screen, its frame offset cancelled by the start value, and slides
  // off to uncover the new screen, which stays still.
  subLayer_.lock()->addAnimation(makeAnimation(getPushFromeValue(), 0));
}

void QVNavigationAnimation::animationDidStop(kit::Animation&, bool) {
  // Stops that arrive after the count reached zero are ignored.
  if (remainCount_ <= 0) return;
  if (--remainCount_ > 0) return;
  auto keep = shared_from_this();  // the last animation may hold the last reference
  if (auto layer = subLayer_.lock()) layer->removeFromSuperview();
  subLayer_.reset();
  if (ignoringTouches_) {
    ignoringTouches_ = false;
    kit::Application::shared().endIgnoringInteractionEvents();
  }
}
