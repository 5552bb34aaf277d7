/*
 * Runs a view controller's life cycle: the view is made on first use, appearance moves through
 * will and did states, and rotation and modal screens are driven from the window and from other
 * controllers. Appearance changes go through beginAppearanceTransition then
 * endAppearanceTransition, and each call is ignored when it would not change the state. A modal
 * chain is held by shared presented_ pointers going down and raw presenting_ pointers going up;
 * presenting always starts from the top of the chain. Presenting and dismissing call begin on both
 * controllers, then end once the slide animation stops, or at once when not animated.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace kit {

ViewController::ViewController() = default;

ViewController::~ViewController() {
  // The view is released as owner only if it still names this controller, since another controller
  // may have taken it since.
  if (view_ && view_->owningResponder() == this) view_->setOwningResponder(nullptr);
  // Clears the raw back pointer so the presented controller does not point at a destroyed
  // presenter.
  if (presented_ && presented_->presenting_ == this) presented_->presenting_ = nullptr;
}

ViewPtr ViewController::view() {
  if (!view_) {
    loadView();
    // A loadView override that sets no view still gets the default, so viewDidLoad always sees a
    // view.
    if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(ViewPtr view) {
  // Same ownership check as the destructor, for the outgoing view.
  if (view_ && view_->owningResponder() == this) view_->setOwningResponder(nullptr);
  view_ = std::move(view);
  if (view_) view_->setOwningResponder(this);
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::main().bounds())); }

void ViewController::unloadViewIfHidden() {
  // Only a view that is loaded and in no window is dropped; otherwise nothing happens and
  // viewDidUnload is not called.
  if (!view_ || view_->window()) return;
  setView(nullptr);
  viewDidUnload();
}

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  if (auto* nav = navigationController()) nav->titleDidChange(this);
}

NavigationController* ViewController::navigationController() const {
  // Walks up the parents and returns the nearest navigation controller, skipping other containers
  // in between.
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
  return nullptr;
}

Responder* ViewController::nextResponder() const {
  if (view_ && view_->superview()) return view_->superview();
  return nullptr;
}

// --- Appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  transitionAnimated_ = animated;
  if (appearing) {
    // A second appear while appearing or appeared is ignored, so viewWillAppear is not sent twice.
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    appearance_ = Appearance::Appearing;
    // Loads the view before viewWillAppear runs.
    view();
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
  }
}

void ViewController::endAppearanceTransition() {
  // Does nothing unless a transition is in progress; the animated flag is the one stored by the
  // last begin call.
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(transitionAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(transitionAnimated_);
  }
}

// --- Rotation

ViewController* ViewController::frontmostController() {
  ViewController* c = this;
  while (c->presented_) c = c->presented_.get();
  return c;
}

void ViewController::rotateToInterfaceOrientation(int orientation, double duration) {
  int from = orientation_;
  // The same orientation sends no callbacks.
  if (from == orientation) return;
  willRotateToInterfaceOrientation(orientation, duration);
  orientation_ = orientation;
  // The child turns after this controller's willRotate and before its willAnimate; for 1 to 3 the
  // child runs its whole sequence, including didRotate, inside the parent's.
  if (ViewController* child = rotationChild()) child->rotateToInterfaceOrientation(orientation, duration);
  willAnimateRotationToInterfaceOrientation(orientation, duration);
  didRotateFromInterfaceOrientation(from);
}

// --- Modal screens

namespace {
// The modal slide of a view's position; `done` runs when it stops.
void slide(View& v, Point from, Point to, TimingFunction curve, std::function<void()> done) {
  auto a = BasicAnimation::make("position");
  a->fromValue = from;
  a->toValue = to;
  a->duration = ViewController::kModalDuration;
  a->timingFunction = curve;
  a->blocksInteraction = true;
  // The stop callback ignores whether the slide finished, so `done` also runs when the animation
  // is removed early.
  a->delegate = AnimationCallbacks::make([done = std::move(done)](bool) { done(); });
  v.addAnimation(a, "modal");
}
}  // namespace

void ViewController::presentViewController(std::shared_ptr<ViewController> controller,
                                           bool animated, std::function<void()> completion) {
  // A null controller or self is ignored, and so is one already presented elsewhere by the check
  // below; none of these runs the completion.
  if (!controller || controller.get() == this) return;
  // A controller that already shows one presents from the top of its chain.
  ViewController* host = frontmostController();
  if (controller->presenting_) return;
  host->presented_ = controller;
  controller->presenting_ = host;
  controller->orientation_ = host->orientation_;

  // The presenter's window is used, else the key window; with neither, the view is framed to the
  // screen but added to no window.
  Window* window = host->isViewLoaded() ? host->view_->window() : nullptr;
  if (!window) window = Application::shared().keyWindow();
  ViewPtr v = controller->view();
  Rect screen = window ? window->bounds() : Screen::main().bounds();
  v->setFrame(screen);
  if (window) window->addSubview(v);

  host->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  std::weak_ptr<ViewController> weakHost = host->weak_from_this();
  // Host and controller are held weakly, so the pending end calls do not keep them alive.
  auto finish = [weakHost, weak = std::weak_ptr<ViewController>(controller), completion] {
    if (auto h = weakHost.lock()) h->endAppearanceTransition();
    if (auto c = weak.lock()) c->endAppearanceTransition();
    if (completion) completion();
  };
  if (!animated) {
    finish();
    return;
  }
  // Starts one screen height lower; with height 480 and center y 240, the slide runs from y 720 to
  // y 240.
  slide(*v, {v->center().x, v->center().y + screen.height()}, v->center(), TimingFunction::easeOut(),
        finish);
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  // Called on the presented controller, its presenter dismisses it.
  ViewController* host = presented_ ? this : presenting_;
  // Nothing presented: the completion still runs, with no appearance calls.
  if (!host || !host->presented_) {
    if (completion) completion();
    return;
  }
  // Anything the dismissed controller presents goes with it.
  std::shared_ptr<ViewController> gone = host->presented_;
  for (ViewController* c = gone.get(); c; c = c->presented_.get())
    if (c->isViewLoaded()) c->view_->removeAllAnimations();
  host->presented_.reset();
  gone->presenting_ = nullptr;

  gone->beginAppearanceTransition(false, animated);
  host->beginAppearanceTransition(true, animated);
  std::weak_ptr<ViewController> weakHost = host->weak_from_this();
  // Holds `gone` strongly, so the dismissed chain lives until its views are removed at the end of
  // the slide.
  auto finish = [weakHost, gone, completion] {
    for (ViewController* c = gone.get(); c; c = c->presented_.get())
      if (c->isViewLoaded()) c->view_->removeFromSuperview();
    gone->endAppearanceTransition();
    if (auto h = weakHost.lock()) h->endAppearanceTransition();
    if (completion) completion();
  };
  // An unloaded view has nothing to slide, so it finishes at once.
  if (!animated || !gone->isViewLoaded()) {
    finish();
    return;
  }
  ViewPtr v = gone->view_;
  double height = v->bounds().height();
  // The model moves off screen at once; the presentation slides there.
  Point shown = v->center();
  // With height 480 and center y 240, the model jumps to y 720 while the presentation slides there
  // from 240.
  v->setCenter({shown.x, shown.y + height});
  slide(*v, shown, v->center(), TimingFunction::easeIn(), finish);
}

}  // namespace kit
