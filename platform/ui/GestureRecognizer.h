// Base of the gesture recognisers. A recogniser attached to a view sees the touches that
// begin on that view or its descendants, before the view does, and moves through states:
// discrete gestures go Possible -> Ended (recognised) or Failed; continuous ones go
// Possible -> Began -> Changed... -> Ended or Cancelled (or Failed before they begin).
// Actions run on Began, Changed, Ended (recognised) and Cancelled. When a recogniser
// begins or recognises, the other recognisers on its touches fail (unless the delegate
// lets them run together) and, with cancelsTouchesInView, the view gets
// touchesCancelled for those touches and no further phases of them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/ui/Touch.h"

namespace kit {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer;

// Optional decisions about a recogniser; every answer defaults to yes/no as named.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) {
    return true;
  }
  virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& other) {
    return false;
  }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  explicit GestureRecognizer(Action action);
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // `target` only identifies the action for removeTarget (may be null).
  void addTarget(const void* target, Action action);
  void removeTarget(const void* target);

  GestureState state() const { return state_; }
  View* view() const { return view_; }

  bool isEnabled() const { return enabled_; }
  // Disabling a recogniser in the middle of a gesture cancels it.
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
  GestureRecognizerDelegate* delegate() const { return delegate_; }
  void setDelegate(GestureRecognizerDelegate* d) { delegate_ = d; }

  // This recogniser waits until `other` fails before it recognises, and fails when
  // `other` recognises (a single tap that must not fire on a double tap).
  void requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other);

  // Centroid of the tracked touches in `view` (null: window) coordinates.
  Point locationInView(const View* view) const;
  size_t numberOfTouches() const { return touches_.size(); }
  Point locationOfTouch(size_t index, const View* view) const;

  // Ends a gesture in progress as Cancelled (continuous) or Failed (not yet recognised).
  void cancel();

  // Holding a touch back from its view for a while (a scroll view deciding whether a
  // finger drags it): a held touch reaches no view until released, and a recogniser
  // that takes it over needs to cancel nothing in the view.
  static void holdTouchFromView(Touch& touch);
  static bool isTouchHeldFromView(const Touch& touch);
  // Hands a held touch to its view now as a touch-began; its later phases follow as
  // usual.
  static void releaseTouchToView(const TouchPtr& touch);

  // --- Driven by the window (and by subclasses' timers).
  void attachTo(View* view) { view_ = view; }
  void handleTouches(TouchPhase phase, const TouchList& touches, const Event& event);
  bool tracks(const Touch* touch) const;

 protected:
  virtual void touchesBegan(const TouchList& touches, const Event& event) {}
  virtual void touchesMoved(const TouchList& touches, const Event& event) {}
  virtual void touchesEnded(const TouchList& touches, const Event& event) {}
  virtual void touchesCancelled(const TouchList& touches, const Event& event);
  // Back to Possible between gestures; subclasses clear their own state and call this.
  virtual void reset();
  // Moves to a new state: runs the actions and the arbitration described above.
  void setState(GestureState state);
  const TouchList& touches() const { return touches_; }
  // Touches still down (not ended or cancelled).
  size_t activeTouchCount() const;
  // Runs `task` after `seconds` unless the recogniser resets first.
  void after(double seconds, std::function<void()> task);

 private:
  bool isFinal() const;
  // In a gesture: tracking touches or waiting on its own timer.
  bool isBusy() const { return !touches_.empty() || pendingTimers_ > 0; }
  void fireActions();
  void onTakeover();  // began or recognised
  void resetIfIdle();
  void dependencyFinished(GestureRecognizer& other, bool recognised);

  struct Target {
    const void* target;
    Action action;
  };
  std::vector<Target> targets_;
  GestureState state_ = GestureState::Possible;
  View* view_ = nullptr;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool waitingForDependency_ = false;
  GestureState pendingState_ = GestureState::Possible;
  int pendingTimers_ = 0;
  GestureRecognizerDelegate* delegate_ = nullptr;
  TouchList touches_;
  std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
  std::vector<std::weak_ptr<GestureRecognizer>> dependants_;
};

}  // namespace kit
