/*
 * Keeps the screen awake while keep-awake is on, re-arming a one-shot main run-loop timer on each
 * touch that begins or ends. When the timer fires, the screen may sleep. An interval above zero
 * marks keep-awake as on.
 */
#include "app/root/QVApplication.h"

#include "platform/ui/Touch.h"

QVApplication::~QVApplication() { releaseTimer(); }

void QVApplication::setIdleTimerDisabled(bool disabled) {
  allowSleep(disabled);
  releaseTimer();
  if (disabled) {
    idleTimeElapsed_ = kKeepAwakeInterval;
    resetIdleTimer();
  } else {
    idleTimeElapsed_ = 0;
  }
}

void QVApplication::sendEvent(const kit::Event& event) {
  kit::Application::sendEvent(event);
  // With a zero interval, keep-awake is off and touches are not timed. Only the first touch's
  // phase is checked.
  if (idleTimeElapsed_ <= 0 || event.allTouches().empty()) return;
  kit::TouchPhase phase = event.allTouches().front()->phase();
  if (phase == kit::TouchPhase::Began || phase == kit::TouchPhase::Ended) resetIdleTimer();
}

void QVApplication::resetIdleTimer() {
  releaseTimer();
  idleTimer_ = kit::RunLoop::main().schedule(idleTimeElapsed_, false, [this] { idleTimerExceeded(); });
  allowSleep(true);
}

void QVApplication::idleTimerExceeded() {
  // The interval stays: the next touch that begins or ends keeps the screen awake again.
  idleTimer_.reset();
  allowSleep(false);
}

void QVApplication::releaseTimer() {
  if (idleTimer_) idleTimer_->invalidate();
  idleTimer_.reset();
}
