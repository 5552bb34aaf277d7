/*
 * Keeps a list of target-actions keyed by event bits and runs them when an event is sent, and
 * turns the raw phases of one tracked touch into those events. touchesBegan claims a touch and
 * sends touch-down; touchesMoved and touchesEnded follow only that touch, working out inside or
 * outside with a margin to send drag and touch-up events; touchesCancelled sends touch-cancel. The
 * highlighted flag follows the tracked touch, and each state setter marks the display changed and
 * calls stateDidChange only on a real change.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace kit {

void Control::addTarget(const void* target, Action action, unsigned events) {
  // A registration with no action or no event bits would never run, so it is not stored.
  if (action && events) targets_.push_back({target, std::move(action), events});
}

void Control::removeTarget(const void* target, unsigned events) {
  // Clears only the given bits: a target registered for touch down and touch up keeps touch up
  // when only touch down is removed. A null target clears the bits on every entry.
  for (auto& t : targets_)
    if (!target || t.target == target) t.events &= ~events;
  // Entries left with no bits are dropped.
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [](const Target& t) { return t.events == 0; }),
                 targets_.end());
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event) {
  // Holds the control alive while actions run, in case one releases it; shared_from_this needs the
  // control to be owned by a shared_ptr.
  auto keep = shared_from_this();
  auto targets = targets_;  // an action may add or remove targets
  for (auto& t : targets)
    if (t.events & events) t.action(*this, event);
}

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A disabled control never shows as pressed.
  if (!enabled) highlighted_ = false;
  markDisplayChanged();
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  markDisplayChanged();
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  markDisplayChanged();
  stateDidChange();
}

View* Control::hitTest(Point p, const Event* event) {
  // A disabled control takes no touches, so they reach what lies below.
  if (!enabled_) return nullptr;
  return View::hitTest(p, event);
}

bool Control::insideWithMargin(const Touch& touch) const {
  // Negative insets grow the bounds: a 100 x 44 control counts a touch as inside from -70 to 170
  // across and from -70 to 114 down.
  Rect area = bounds().insetBy(-kTrackingMargin, -kTrackingMargin);
  return area.contains(touch.locationInView(this));
}

void Control::touchesBegan(const TouchList& touches, const Event& event) {
  // Only one touch is tracked at a time; a second finger is ignored until the first one ends.
  if (tracking_ || !enabled_) return;
  const Touch& touch = *touches.front();
  // Set before beginTracking, so isTracking already reads true inside the hook.
  tracking_ = &touch;
  touchInside_ = true;
  if (!beginTracking(touch, event)) {
    tracking_ = nullptr;
    touchInside_ = false;
    return;
  }
  setHighlighted(true);
  unsigned events = ControlEventTouchDown;
  if (touch.tapCount() > 1) events |= ControlEventTouchDownRepeat;
  sendActionsForControlEvents(events, &event);
}

void Control::touchesMoved(const TouchList& touches, const Event& event) {
  auto it = std::find_if(touches.begin(), touches.end(),
                         [&](const TouchPtr& t) { return t.get() == tracking_; });
  if (it == touches.end()) return;
  const Touch& touch = **it;
  bool wasInside = touchInside_;
  // The highlight follows the finger in and out of the enlarged area.
  touchInside_ = insideWithMargin(touch);
  setHighlighted(touchInside_);
  if (!continueTracking(touch, event)) {
    tracking_ = nullptr;
    setHighlighted(false);
    return;
  }
  unsigned events = touchInside_ ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
  // Enter or exit is added only on the move that crosses the edge of the enlarged area.
  if (wasInside != touchInside_)
    events |= touchInside_ ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
  sendActionsForControlEvents(events, &event);
}

void Control::touchesEnded(const TouchList& touches, const Event& event) {
  auto it = std::find_if(touches.begin(), touches.end(),
                         [&](const TouchPtr& t) { return t.get() == tracking_; });
  if (it == touches.end()) return;
  const Touch& touch = **it;
  touchInside_ = insideWithMargin(touch);
  // Cleared before endTracking and the actions, so a handler sees the control no longer tracking.
  tracking_ = nullptr;
  endTracking(touch, event);
  setHighlighted(false);
  sendActionsForControlEvents(
      touchInside_ ? ControlEventTouchUpInside : ControlEventTouchUpOutside, &event);
  // Reset only after the actions, so they can still read isTouchInside.
  touchInside_ = false;
}

void Control::touchesCancelled(const TouchList& touches, const Event& event) {
  auto it = std::find_if(touches.begin(), touches.end(),
                         [&](const TouchPtr& t) { return t.get() == tracking_; });
  if (it == touches.end()) return;
  tracking_ = nullptr;
  touchInside_ = false;
  cancelTracking(event);
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchCancel, &event);
}

}  // namespace kit
