// The program's application object: while the camera asks to keep the screen awake, it
// keeps it awake until 120 s have passed without a touch that began or ended (a finger
// that only moves does not count).
#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

class QVApplication : public kit::Application {
 public:
  static constexpr double kKeepAwakeInterval = 120.0;

  ~QVApplication() override;

  // YES: screen sleep off and the 120 s window starts; NO: the window ends.
  void setIdleTimerDisabled(bool disabled) override;
  // Passes the event on, then restarts the window on a touch that began or ended.
  void sendEvent(const kit::Event& event) override;
  void resetIdleTimer();
  // The window ran out: the screen may sleep again (until the next touch).
  void idleTimerExceeded();
  void releaseTimer();

  double idleTimeElapsed() const { return idleTimeElapsed_; }
  bool hasIdleTimer() const { return idleTimer_ != nullptr; }

 private:
  void allowSleep(bool disabled) { kit::Application::setIdleTimerDisabled(disabled); }

  std::shared_ptr<kit::Timer> idleTimer_;
  double idleTimeElapsed_ = 0;
};
