/*
 * Implements the recogniser base: it collects the touches it is handed, passes their phases to the
 * subclass hooks, and arbitrates state changes. setState asks the delegate and the recognisers
 * this one must wait for, may park the new state until they finish, and on taking over fails or
 * cancels the rivals sharing its touches and cancels those touches in their view. Dependants hear
 * through dependencyFinished when this one begins or reaches a final state. Timers started through
 * after are counted, so a pending one keeps the recogniser busy until resetIfIdle returns it to
 * Possible.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace kit {

GestureRecognizer::GestureRecognizer(Action action) { addTarget(nullptr, std::move(action)); }

GestureRecognizer::~GestureRecognizer() { RunLoop::main().cancelAll(this); }

void GestureRecognizer::addTarget(const void* target, Action action) {
  if (action) targets_.push_back({target, std::move(action)});
}

void GestureRecognizer::removeTarget(const void* target) {
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [&](const Target& t) { return t.target == target; }),
                 targets_.end());
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  if (!enabled) cancel();
  enabled_ = enabled;
}

void GestureRecognizer::requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other) {
  // A null recogniser or this one itself is ignored; requiring oneself to fail would wait forever.
  if (!other || other.get() == this) return;
  mustFail_.push_back(other);
  // Both links are weak, so two recognisers that depend on each other do not keep each other
  // alive.
  other->dependants_.push_back(weak_from_this());
}

bool GestureRecognizer::tracks(const Touch* touch) const {
  return std::any_of(touches_.begin(), touches_.end(),
                     [&](const TouchPtr& t) { return t.get() == touch; });
}

size_t GestureRecognizer::activeTouchCount() const {
  return size_t(std::count_if(touches_.begin(), touches_.end(), [](const TouchPtr& t) {
    return t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled;
  }));
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (touches_.empty()) return {};
  Point sum;
  for (auto& t : touches_) {
    Point p = t->locationInView(view);
    sum.x += p.x;
    sum.y += p.y;
  }
  // A plain average: touches at (0,0) and (10,20) give (5,10). Ended touches still count until
  // handleTouches erases them.
  return {sum.x / touches_.size(), sum.y / touches_.size()};
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
  return index < touches_.size() ? touches_[index]->locationInView(view) : Point{};
}

bool GestureRecognizer::isFinal() const {
  return state_ == GestureState::Ended || state_ == GestureState::Cancelled ||
         state_ == GestureState::Failed;
}

void GestureRecognizer::after(double seconds, std::function<void()> task) {
  // Counted so isBusy stays true while the timer is pending.
  ++pendingTimers_;
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  RunLoop::main().after(
      seconds,
      [weak, task = std::move(task)] {
        auto self = weak.lock();
        // The recogniser may be gone by the time the timer fires.
        if (!self) return;
        --self->pendingTimers_;
        task();
        self->resetIfIdle();
      },
      this);
}

void GestureRecognizer::holdTouchFromView(Touch& touch) {
  touch.deliverToView_ = false;
  touch.held_ = true;
}

bool GestureRecognizer::isTouchHeldFromView(const Touch& touch) { return touch.held_; }

void GestureRecognizer::releaseTouchToView(const TouchPtr& touch) {
  if (!touch->held_) return;
  touch->held_ = false;
  auto view = touch->view();
  if (!view) return;
  touch->deliverToView_ = true;
  Event e;
  e.timestamp_ = touch->timestamp_;
  e.touches_ = {touch};
  TouchPhase phase = touch->phase_;
  // The view first sees the touch as beginning, whatever phase it has reached; the real phase is
  // then restored for the events that follow.
  touch->phase_ = TouchPhase::Began;
  view->touchesBegan({touch}, e);
  touch->phase_ = phase;
}

void GestureRecognizer::handleTouches(TouchPhase phase, const TouchList& list, const Event& event) {
  if (!enabled_) return;
  TouchList mine;
  for (auto& t : list) {
    if (phase == TouchPhase::Began) {
      // The delegate can refuse a new touch; a refused touch is never tracked, so its later phases
      // are ignored too.
      if (delegate_ && !delegate_->gestureRecognizerShouldReceiveTouch(*this, *t)) continue;
      touches_.push_back(t);
      mine.push_back(t);
    } else if (tracks(t.get())) {
      mine.push_back(t);
    }
  }
  if (mine.empty()) return;
  // Keeps the recogniser alive through the hooks, whose actions may release it.
  auto keep = weak_from_this().lock();
  // A finished recogniser, or one parked waiting on a dependency, still tracks its touches but
  // runs no hooks.
  if (!isFinal() && !waitingForDependency_) {
    switch (phase) {
      case TouchPhase::Began: touchesBegan(mine, event); break;
      case TouchPhase::Moved: touchesMoved(mine, event); break;
      case TouchPhase::Ended: touchesEnded(mine, event); break;
      case TouchPhase::Cancelled: touchesCancelled(mine, event); break;
      case TouchPhase::Stationary: break;
    }
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    // An action may have cancelled or disabled the recogniser meanwhile, which already
    // let go of its touches.
    for (auto& t : mine) {
      auto it = std::find(touches_.begin(), touches_.end(), t);
      if (it != touches_.end()) touches_.erase(it);
    }
    resetIfIdle();
  }
}

void GestureRecognizer::touchesCancelled(const TouchList&, const Event&) {
  // A gesture that had begun ends Cancelled; one not yet begun fails.
  if (state_ == GestureState::Began || state_ == GestureState::Changed)
    setState(GestureState::Cancelled);
  else
    setState(GestureState::Failed);
}

void GestureRecognizer::reset() {
  state_ = GestureState::Possible;
  waitingForDependency_ = false;
  // Zeroed together with cancelling the timers, since their callbacks will no longer run to count
  // down.
  pendingTimers_ = 0;
  RunLoop::main().cancelAll(this);
}

void GestureRecognizer::resetIfIdle() {
  // A finished gesture is over once its fingers are up: a timer it still has running
  // (a long press's delay, a tap's wait for the next tap) has nothing left to decide,
  // and waiting for it would swallow the next gesture.
  if (isFinal() && touches_.empty()) reset();
  else if (state_ == GestureState::Possible && !isBusy() && !waitingForDependency_) reset();
}

void GestureRecognizer::cancel() {
  if (state_ == GestureState::Began || state_ == GestureState::Changed)
    setState(GestureState::Cancelled);
  else if (state_ == GestureState::Possible)
    setState(GestureState::Failed);
  touches_.clear();
  reset();
}

void GestureRecognizer::fireActions() {
  auto keep = weak_from_this().lock();
  auto targets = targets_;
  for (auto& t : targets) t.action(*this);
}

void GestureRecognizer::setState(GestureState next) {
  // Only leaving Possible for Began or Ended counts as starting and goes through arbitration.
  bool starting = state_ == GestureState::Possible &&
                  (next == GestureState::Began || next == GestureState::Ended);
  if (starting) {
    if (delegate_ && !delegate_->gestureRecognizerShouldBegin(*this)) next = GestureState::Failed;
    for (auto& w : mustFail_) {
      auto other = w.lock();
      // Once the outcome is Failed, the remaining dependencies are not checked.
      if (!other || next == GestureState::Failed) continue;
      // A dependency that has begun or recognised makes this one fail.
      if (other->state_ == GestureState::Began || other->state_ == GestureState::Changed ||
          other->state_ == GestureState::Ended) {
        next = GestureState::Failed;
      } else if (other->state_ == GestureState::Possible && other->isBusy()) {
        // A dependency still in play parks this state; dependencyFinished applies it later.
        waitingForDependency_ = true;
        pendingState_ = next;
      }
    }
    // Parked: state_ stays Possible and no actions run.
    if (waitingForDependency_ && next != GestureState::Failed) return;
    waitingForDependency_ = false;
  }
  state_ = next;
  auto keep = weak_from_this().lock();
  // Takeover runs before the actions, so competing recognisers are already failed or cancelled
  // when this one's action fires.
  if (starting && next != GestureState::Failed) onTakeover();
  if (next != GestureState::Possible && next != GestureState::Failed) fireActions();
  if (isFinal() || next == GestureState::Began) {
    bool recognised = next != GestureState::Failed && next != GestureState::Cancelled;
    // Dependants hear about Began and recognised Ended as well as Failed and Cancelled; the copy
    // lets a dependant's reaction change the list.
    if (isFinal() || recognised) {
      auto dependants = dependants_;
      for (auto& w : dependants)
        if (auto d = w.lock()) d->dependencyFinished(*this, recognised);
    }
  }
}

void GestureRecognizer::dependencyFinished(GestureRecognizer& other, bool recognised) {
  if (!waitingForDependency_) return;
  // The dependency recognised, so this parked gesture fails outright.
  if (recognised) {
    waitingForDependency_ = false;
    state_ = GestureState::Failed;
    resetIfIdle();
    return;
  }
  // Keeps waiting while any other dependency has not failed and is still busy.
  for (auto& w : mustFail_) {
    auto dep = w.lock();
    if (dep && dep.get() != &other && dep->state_ != GestureState::Failed && dep->isBusy()) return;
  }
  waitingForDependency_ = false;
  GestureState pending = pendingState_;
  // Replays the parked state through setState, which checks the dependencies again and may park it
  // once more.
  setState(pending);
  resetIfIdle();
}

void GestureRecognizer::onTakeover() {
  auto touches = touches_;
  for (auto& t : touches) {
    // Copied because setState on another recogniser may change these lists.
    auto others = t->recognizers_;
    for (auto& r : others) {
      if (r.get() == this || r->isFinal()) continue;
      bool together = (delegate_ && delegate_->shouldRecognizeSimultaneously(*this, *r)) ||
                      (r->delegate_ && r->delegate_->shouldRecognizeSimultaneously(*r, *this));
      if (together) continue;
      if (r->state_ == GestureState::Possible) {
        // Clearing its wait keeps that rival's parked state from being replayed later by
        // dependencyFinished.
        r->waitingForDependency_ = false;
        r->setState(GestureState::Failed);
      } else {
        r->setState(GestureState::Cancelled);
      }
    }
  }
  // Touches already held from their view, or already cancelled there, are skipped below.
  if (!cancelsTouchesInView_) return;
  for (auto& t : touches) {
    if (!t->deliverToView_) continue;
    t->deliverToView_ = false;
    auto view = t->view();
    if (!view) continue;
    Event e;
    e.timestamp_ = t->timestamp_;
    e.touches_ = {t};
    view->touchesCancelled({t}, e);
  }
}

}  // namespace kit
