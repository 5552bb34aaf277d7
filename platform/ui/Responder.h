// The responder chain: a touch a view does not handle goes to its next responder (the
// superview, then the window, then the application). Default handlers pass it on.
#pragma once

#include "platform/ui/Touch.h"

namespace kit {

class Responder {
 public:
  virtual ~Responder();
  Responder() = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  virtual Responder* nextResponder() const { return nullptr; }

  virtual void touchesBegan(const TouchList& touches, const Event& event);
  virtual void touchesMoved(const TouchList& touches, const Event& event);
  virtual void touchesEnded(const TouchList& touches, const Event& event);
  virtual void touchesCancelled(const TouchList& touches, const Event& event);

  // Keyboard focus: at most one responder of the process is first.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  static Responder* currentFirstResponder();
  // While the first responder changes hands: the one about to become first (null at
  // other times), so the one resigning can tell a hand-over from an end.
  static Responder* incomingFirstResponder();

 protected:
  // After this responder became / stopped being the first responder.
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
  // Gives up the first-responder slot without any callback: for destructors, where the
  // object can no longer take part in delegate calls or actions.
  void abandonFirstResponder();
};

}  // namespace kit
