/*
 * Keeps the one process-wide first responder in a file-level pointer and manages hand-overs
 * between responders. To become first, a responder asks the current holder to resign while
 * gIncoming names the newcomer, so the resigning side can tell a hand-over from an end. Touch
 * handlers by default pass each call along nextResponder. Destruction clears the slot without
 * callbacks.
 */
#include "platform/ui/Responder.h"

namespace kit {

namespace {
Responder* gFirstResponder = nullptr;
Responder* gIncoming = nullptr;
}

Responder::~Responder() {
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

void Responder::touchesBegan(const TouchList& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchList& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchList& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchList& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesCancelled(t, e);
}

bool Responder::becomeFirstResponder() {
  if (gFirstResponder == this) return true;
  if (!canBecomeFirstResponder()) return false;
  if (gFirstResponder) {
    gIncoming = this;
    // gIncoming is cleared before the result is checked, so a refusal never leaves a newcomer
    // visible.
    bool resigned = gFirstResponder->resignFirstResponder();
    gIncoming = nullptr;
    if (!resigned) return false;
  }
  gFirstResponder = this;
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  if (gFirstResponder != this) return true;
  if (!canResignFirstResponder()) return false;
  gFirstResponder = nullptr;
  didResignFirstResponder();
  return true;
}

void Responder::abandonFirstResponder() {
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }
Responder* Responder::currentFirstResponder() { return gFirstResponder; }
Responder* Responder::incomingFirstResponder() { return gIncoming; }

}  // namespace kit
