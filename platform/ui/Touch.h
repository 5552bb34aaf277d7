// One finger on the screen, and the event that carries the fingers of one moment.
// A Touch object lives from the finger's touch-down to its lift (or cancel): every phase
// of that finger is delivered with the same object, so receivers may compare pointers.
#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Geometry.h"

namespace kit {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
 public:
  TouchPhase phase() const { return phase_; }
  // Taps in quick succession at about the same place: 1 for a single tap, 2 for the
  // second tap of a double tap, and so on. Fixed when the finger comes down.
  int tapCount() const { return tapCount_; }
  double timestamp() const { return timestamp_; }
  // The view the finger came down on (the hit view); null once that view is gone.
  std::shared_ptr<View> view() const { return view_.lock(); }
  Window* window() const { return window_; }
  // Where the finger is, in `view`'s coordinates (null: the window's).
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
  // Recognisers that see this touch (those on the hit view and its ancestors).
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return recognizers_;
  }
  // The shell's finger id.
  int identifier() const { return id_; }

 private:
  friend class Window;
  friend class Application;
  friend class GestureRecognizer;
  int id_ = 0;
  TouchPhase phase_ = TouchPhase::Began;
  int tapCount_ = 1;
  double timestamp_ = 0;
  Point location_, previous_;  // in window coordinates
  Point down_;                 // screen coordinates of the touch-down
  std::weak_ptr<View> view_;
  Window* window_ = nullptr;
  bool deliverToView_ = true;  // false once a recogniser took the touch from its view
  bool held_ = false;          // held back by a recogniser, not yet seen by its view
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
};

using TouchPtr = std::shared_ptr<Touch>;
using TouchList = std::vector<TouchPtr>;

// The fingers of one moment: those that changed and those that rest.
class Event {
 public:
  double timestamp() const { return timestamp_; }
  // Every finger currently down (and those ending in this event).
  const TouchList& allTouches() const { return touches_; }
  TouchList touchesForView(const View* view) const;
  TouchList touchesForWindow(const Window* window) const;

 private:
  friend class Window;
  friend class Application;
  friend class GestureRecognizer;
  double timestamp_ = 0;
  TouchList touches_;
};

}  // namespace kit
