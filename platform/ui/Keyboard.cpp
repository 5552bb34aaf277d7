/*
 * Tracks a simulated keyboard's visibility from the begin-editing and end-editing calls of text
 * inputs. Each change posts a will-show or will-hide notice at once and the matching did- notice
 * after the animation duration, with begin and end frames in the user info. The shell's switch
 * callback hears every visibility change. The typing calls forward to the current first responder
 * when it is a TextInput.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/foundation/SystemNotifications.h"

namespace kit {

namespace {
Value rectValue(const Rect& r) {
  Value v;
  v.set("x", r.x());
  v.set("y", r.y());
  v.set("width", r.width());
  v.set("height", r.height());
  return v;
}
TextInput* firstTextInput() { return dynamic_cast<TextInput*>(Responder::currentFirstResponder()); }
}  // namespace

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

// Example: a 320×480 screen gives {0, 264, 320, 216}.
Rect Keyboard::shownFrame() {
  Rect s = Screen::main().bounds();
  return {0, s.height() - kHeight, s.width(), kHeight};
}

Rect Keyboard::frameFromUserInfo(const Value& info, const std::string& key) {
  const Value& r = info[key];
  return {r["x"].toDouble(), r["y"].toDouble(), r["width"].toDouble(), r["height"].toDouble()};
}

void Keyboard::setTextInputSwitch(std::function<void(bool)> onSwitch) {
  switch_ = std::move(onSwitch);
  // Called at once with the current state so the shell starts in step.
  if (switch_) switch_(visible_);
}

void Keyboard::post(const char* name, bool showing) {
  Rect shown = shownFrame();
  // The hidden frame sits just below the bottom edge of the screen.
  Rect hidden = shown.offsetBy(0, kHeight);
  Value info;
  // Showing runs from the hidden frame to the shown one; hiding runs the reverse.
  info.set("frameBegin", rectValue(showing ? hidden : shown));
  info.set("frameEnd", rectValue(showing ? shown : hidden));
  info.set("duration", kAnimationDuration);
  NotificationCenter::defaultCenter().post(name, this, info);
}

void Keyboard::inputBegan() {
  if (visible_) return;
  visible_ = true;
  if (switch_) switch_(true);
  post(kKeyboardWillShow, true);
  // Scheduled with this as owner so that reset can cancel it; the visible_ check drops a did-show
  // if the keyboard hid in the meantime.
  RunLoop::main().after(kAnimationDuration, [this] {
    if (visible_) post(kKeyboardDidShow, true);
  }, this);
}

void Keyboard::inputEnded() {
  // Focus moving straight to another text input keeps the keyboard up.
  if (!visible_ || dynamic_cast<TextInput*>(Responder::incomingFirstResponder())) return;
  visible_ = false;
  if (switch_) switch_(false);
  post(kKeyboardWillHide, false);
  RunLoop::main().after(kAnimationDuration, [this] {
    if (!visible_) post(kKeyboardDidHide, false);
  }, this);
}

// Posts nothing and cancels any pending did- notices.
void Keyboard::reset() {
  RunLoop::main().cancelAll(this);
  visible_ = false;
  if (switch_) switch_(false);
}

bool Keyboard::typeText(const std::string& text) {
  // With no first responder, or one that is not a TextInput, the call returns false.
  TextInput* in = firstTextInput();
  if (!in) return false;
  in->insertText(text);
  return true;
}

bool Keyboard::deleteBackward() {
  TextInput* in = firstTextInput();
  if (!in) return false;
  in->deleteBackward();
  return true;
}

bool Keyboard::pressReturn() {
  TextInput* in = firstTextInput();
  if (!in) return false;
  in->returnPressed();
  return true;
}

}  // namespace kit
