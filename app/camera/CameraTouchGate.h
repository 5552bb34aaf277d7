// The camera page's hold on the application's touch gate: at most one level, begun and
// ended in pairs however often the shot's steps ask. Main thread only.
#pragma once

#include "platform/ui/Application.h"

class CameraTouchGate {
 public:
  CameraTouchGate() = default;
  CameraTouchGate(const CameraTouchGate&) = delete;
  CameraTouchGate& operator=(const CameraTouchGate&) = delete;
  ~CameraTouchGate() { end(); }

  void begin() {
    if (held_) return;
    held_ = true;
    kit::Application::shared().beginIgnoringInteractionEvents();
  }
  void end() {
    if (!held_) return;
    held_ = false;
    kit::Application::shared().endIgnoringInteractionEvents();
  }
  bool held() const { return held_; }

 private:
  bool held_ = false;
};
