/*
 * Keeps a stack of child view controllers and shows the top one's view under a NavigationBar.
 * Every stack change goes through transition. It ends any slide still running, refreshes the bar
 * and inserts the incoming view below the bar; on screen, it also begins the appearance callbacks.
 * An animated slide holds both controllers in outgoing_ and incoming_ until the incoming slide's
 * delegate calls finishTransition, which removes the old view and ends the callbacks.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"

namespace kit {

// --- Bar

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
  // The colours are fixed, and the bar stretches with its superview's width.
  setBackgroundColor(Color::fromBytes(92, 112, 138));
  setAutoresizingMask(AutoresizingFlexibleWidth);
  title_ = std::make_shared<Label>();
  title_->setFont(Font::boldSystemFont(20));
  title_->setTextColor(Color::white());
  title_->setTextAlignment(TextAlignment::Center);
  addSubview(title_);
  back_ = std::make_shared<Button>();
  back_->setTitle("Back", ControlStateNormal);
  back_->setTitleColor(Color::white(), ControlStateNormal);
  back_->setBackgroundColor(Color::fromBytes(70, 88, 112));
  back_->setCornerRadius(5);
  back_->setHidden(true);
  addSubview(back_);
}

void NavigationBar::layoutSubviews() {
  Rect b = bounds();
  // The title leaves 80 points on each side for the back button: a 320-wide bar gives a title at x
  // 80, 160 wide, and a bar under 160 wide gives width 0.
  title_->setFrame(Rect(80, 0, std::max(0.0, b.width() - 160), b.height()));
  back_->setFrame(Rect(6, 7, 64, 30));
}

// --- Controller

NavigationController::NavigationController(ViewControllerPtr root) {
  if (root) {
    root->setParent(this);
    stack_.push_back(std::move(root));
  }
}

NavigationBar* NavigationController::navigationBar() {
  // Called only so that the view, and with it the bar built in loadView, exists before the bar is
  // returned.
  view();
  return bar_.get();
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  bar_ = std::make_shared<NavigationBar>(Rect(0, 0, v->bounds().width(), NavigationBar::kHeight));
  // The button holds only a weak reference, so it pops nothing once the controller is gone.
  std::weak_ptr<ViewController> weak = weak_from_this();
  bar_->back_->addTarget(this, [weak](Control&, const Event*) {
    if (auto self = std::dynamic_pointer_cast<NavigationController>(weak.lock()))
      self->popViewControllerAnimated(true);
  }, ControlEventTouchUpInside);
  // A hidden state set before loading takes effect here.
  bar_->setHidden(barHidden_);
  v->addSubview(bar_);
  setView(v);
  if (ViewController* top = topViewController()) {
    ViewPtr tv = top->view();
    tv->setFrame(contentFrame());
    tv->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Inserted below the bar so the bar stays drawn on top.
    v->insertSubviewBelow(tv, bar_.get());
  }
  updateBar();
}

Rect NavigationController::contentFrame() {
  Rect b = view()->bounds();
  // Example: a 480-high view with the bar shown gives y 44 and height 436.
  double top = barHidden_ ? 0 : NavigationBar::kHeight;
  return Rect(0, top, b.width(), b.height() - top);
}

bool NavigationController::onScreen() { return isViewLoaded() && isAppeared(); }

ViewController* NavigationController::visibleViewController() const {
  ViewController* top = topViewController();
  return top ? top->frontmostController() : nullptr;
}

void NavigationController::updateBar() {
  if (!bar_) return;
  ViewController* top = topViewController();
  bar_->title_->setText(top ? top->title() : "");
  // A back button shows only above the root, titled with the controller under the top, or "Back"
  // when that title is empty.
  bool back = stack_.size() > 1;
  bar_->back_->setHidden(!back);
  if (back) {
    const std::string& prev = stack_[stack_.size() - 2]->title();
    bar_->back_->setTitle(prev.empty() ? "Back" : prev, ControlStateNormal);
  }
}

void NavigationController::titleDidChange(ViewController* controller) {
  // With more than one controller, the title under the top feeds the back button, so any change
  // refreshes the bar.
  if (controller == topViewController() || stack_.size() > 1) updateBar();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  if (barHidden_ == hidden) return;
  barHidden_ = hidden;
  // Before loading, only the flag changes; loadView applies it.
  if (!isViewLoaded()) return;
  bar_->setHidden(hidden);
  if (ViewController* top = topViewController()) {
    ViewPtr tv = top->view();
    Rect target = contentFrame();
    if (animated) ViewAnimation::animate(0.2, [&] { tv->setFrame(target); });
    else tv->setFrame(target);
  }
}

void NavigationController::finishTransition() {
  if (!transitioning_) return;
  transitioning_ = false;
  // Moved out first, so the members are empty and both controllers stay alive while the callbacks
  // below run.
  ViewControllerPtr out = std::move(outgoing_), in = std::move(incoming_);
  // The old view stays when the outgoing controller is the top again, as when it is popped and
  // pushed back before its slide ends.
  if (out && out.get() != topViewController() && out->isViewLoaded()) {
    out->view()->removeAllAnimations();
    out->view()->removeFromSuperview();
  }
  if (in && in->isViewLoaded()) in->view()->removeAllAnimations();
  if (out) out->endAppearanceTransition();
  if (in) in->endAppearanceTransition();
}

void NavigationController::transition(ViewController* from, ViewControllerPtr to, bool animated,
                                      bool forward) {
  // Ending the previous slide first keeps at most one transition in flight.
  finishTransition();  // a transition still sliding ends at once
  updateBar();
  // Without a view the stack has already changed; loadView shows the new top later.
  if (!isViewLoaded() || !to) return;
  bool visible = onScreen();
  if (from == to.get()) return;
  ViewPtr container = view();
  ViewPtr tv = to->view();
  Rect frame = contentFrame();
  tv->setFrame(frame);
  tv->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  container->insertSubviewBelow(tv, bar_.get());

  // Held through shared_from_this because a pop has already removed it from the stack.
  outgoing_ = from ? from->shared_from_this() : nullptr;
  incoming_ = to;
  transitioning_ = true;
  // Appearance callbacks begin only when this controller is on screen.
  if (visible) {
    if (from) from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
  }
  if (!visible) {
    // Off screen nothing appears; the views just swap.
    outgoing_.reset();
    incoming_.reset();
    transitioning_ = false;
    if (from && from != to.get() && from->isViewLoaded()) from->view()->removeFromSuperview();
    return;
  }
  // Without animation, or with nothing to slide out, the did- callbacks come at once.
  if (!animated || !from) {
    finishTransition();
    return;
  }
  double w = frame.width();
  ViewPtr fv = from->view();
  auto slide = [&](const ViewPtr& v, double fromDx, double toDx) {
    auto a = BasicAnimation::make("position.x");
    a->fromValue = v->center().x + fromDx;
    a->toValue = v->center().x + toDx;
    a->duration = kTransitionDuration;
    a->timingFunction = TimingFunction::easeInEaseOut();
    a->blocksInteraction = true;
    return a;
  };
  // A push starts the new view one width to the right and ends the old one a width to the left; a
  // pop mirrors this. Example: with w 320, a pushed view's x runs from centre+320 to centre.
  auto in = slide(tv, forward ? w : -w, 0);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Only the end of the incoming slide finishes the transition.
  in->delegate = AnimationCallbacks::make([weak](bool) {
    if (auto self = std::dynamic_pointer_cast<NavigationController>(weak.lock())) self->finishTransition();
  });
  auto out = slide(fv, 0, forward ? -w : w);
  // The outgoing view stays at its end position until finishTransition removes its animations and
  // the view.
  out->fillMode = FillMode::Forwards;
  out->removedOnCompletion = false;
  fv->addAnimation(out, "kit.nav");
  tv->addAnimation(in, "kit.nav");
}

void NavigationController::pushViewController(ViewControllerPtr controller, bool animated) {
  // Null controllers, and controllers already on the stack, are ignored.
  if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  ViewController* from = topViewController();
  controller->setParent(this);
  stack_.push_back(controller);
  transition(from, controller, animated, true);
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() < 2) return nullptr;
  // Kept alive here once the stack no longer holds it.
  ViewControllerPtr top = stack_.back();
  stack_.pop_back();
  transition(top.get(), stack_.back(), animated, false);
  // The parent is cleared only after transition has used the controller.
  top->setParent(nullptr);
  return top;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(
    const ViewController* controller, bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(),
                         [&](const ViewControllerPtr& c) { return c.get() == controller; });
  // If the controller is not found, or is already the top, nothing is popped.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  // Only the top of the popped ones is on screen; the others just leave.
  ViewControllerPtr top = popped.back();
  transition(top.get(), stack_.back(), animated, false);
  for (auto& c : popped) c->setParent(nullptr);
  return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers,
                                              bool animated) {
  ViewController* from = topViewController();
  // keepFrom keeps the old top alive while the stack is cleared, so from stays valid through
  // transition.
  ViewControllerPtr keepFrom = from ? from->shared_from_this() : nullptr;
  for (auto& c : stack_) c->setParent(nullptr);
  stack_.clear();
  for (auto& c : controllers)
    if (c) {
      c->setParent(this);
      stack_.push_back(c);
    }
  // An empty new stack just removes the old view, with no appearance callbacks.
  if (!stack_.empty()) transition(from, stack_.back(), animated, true);
  else if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
}

void NavigationController::viewWillAppear(bool animated) {
  // The container's appearance calls are forwarded to the top controller only.
  if (ViewController* top = topViewController()) top->beginAppearanceTransition(true, animated);
}
void NavigationController::viewDidAppear(bool) {
  if (ViewController* top = topViewController()) top->endAppearanceTransition();
}
void NavigationController::viewWillDisappear(bool animated) {
  if (ViewController* top = topViewController()) top->beginAppearanceTransition(false, animated);
}
void NavigationController::viewDidDisappear(bool) {
  if (ViewController* top = topViewController()) top->endAppearanceTransition();
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(int orientation) {
  ViewController* top = topViewController();
  // With an empty stack only orientation 1 is accepted.
  return top ? top->shouldAutorotateToInterfaceOrientation(orientation) : orientation == 1;
}

unsigned NavigationController::supportedInterfaceOrientations() const {
  ViewController* top = topViewController();
  return top ? top->supportedInterfaceOrientations() : InterfaceOrientationMaskPortrait;
}

}  // namespace kit
