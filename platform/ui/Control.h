// Base of the controls: enabled, highlighted and selected state, touch tracking, and
// target-actions sent on control events (touch down, drags, touch up inside/outside,
// value changed).
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace kit {

// The state a control shows; several bits may be set at once.
enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1 << 0,
  ControlStateDisabled = 1 << 1,
  ControlStateSelected = 1 << 2,
};

enum ControlEvents : unsigned {
  ControlEventTouchDown = 1 << 0,
  ControlEventTouchDownRepeat = 1 << 1,  // a touch-down with tap count above 1
  ControlEventTouchDragInside = 1 << 2,
  ControlEventTouchDragOutside = 1 << 3,
  ControlEventTouchDragEnter = 1 << 4,
  ControlEventTouchDragExit = 1 << 5,
  ControlEventTouchUpInside = 1 << 6,
  ControlEventTouchUpOutside = 1 << 7,
  ControlEventTouchCancel = 1 << 8,
  ControlEventValueChanged = 1 << 12,
  ControlEventEditingDidBegin = 1 << 16,
  ControlEventEditingChanged = 1 << 17,
  ControlEventEditingDidEnd = 1 << 18,
  ControlEventEditingDidEndOnExit = 1 << 19,
  ControlEventAllTouchEvents = 0x1FF,
  ControlEventAllEvents = 0xFFFFFFFF,
};

class Control : public View {
 public:
  // The action gets the control and the event that caused it (null for value changes
  // made by code).
  using Action = std::function<void(Control& sender, const Event* event)>;

  // A finger that leaves the control counts as inside until it is this far out.
  static constexpr double kTrackingMargin = 70;

  using View::View;

  // `target` identifies the action for removeTarget (may be null).
  void addTarget(const void* target, Action action, unsigned events);
  // Removes the target's actions for those events (all targets when target is null).
  void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
  // Runs the actions registered for any of `events`.
  void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  unsigned state() const;
  bool isTracking() const { return tracking_ != nullptr; }
  bool isTouchInside() const { return touchInside_; }

  // Tracking hooks, in this control's coordinates. beginTracking returning false stops
  // tracking that touch.
  virtual bool beginTracking(const Touch& touch, const Event& event) { return true; }
  virtual bool continueTracking(const Touch& touch, const Event& event) { return true; }
  virtual void endTracking(const Touch& touch, const Event& event) {}
  virtual void cancelTracking(const Event& event) {}

  View* hitTest(Point p, const Event* event) override;
  void touchesBegan(const TouchList& touches, const Event& event) override;
  void touchesMoved(const TouchList& touches, const Event& event) override;
  void touchesEnded(const TouchList& touches, const Event& event) override;
  void touchesCancelled(const TouchList& touches, const Event& event) override;

 protected:
  // Called when enabled, highlighted or selected changed.
  virtual void stateDidChange() {}

 private:
  bool insideWithMargin(const Touch& touch) const;
  struct Target {
    const void* target;
    Action action;
    unsigned events;
  };
  std::vector<Target> targets_;
  bool enabled_ = true, highlighted_ = false, selected_ = false;
  const Touch* tracking_ = nullptr;
  bool touchInside_ = false;
};

}  // namespace kit
