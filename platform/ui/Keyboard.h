// The on-screen keyboard stand-in: it "shows" while a text field or text view is the
// first responder (posting the keyboard notices with a fixed frame 216 points high at
// the bottom of the screen) and routes typed text to that responder. The shell switches
// its text input on and off through the switch and feeds what is typed to typeText.
#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/foundation/Geometry.h"

namespace kit {

// What a responder that takes typed text answers.
class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual void insertText(const std::string& text) = 0;
  virtual void deleteBackward() = 0;
  virtual void returnPressed() = 0;
};

class Keyboard {
 public:
  static constexpr double kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;

  static Keyboard& shared();
  bool isVisible() const { return visible_; }
  // Where the keyboard stands when shown, in screen points.
  static Rect shownFrame();
  // A rectangle of the notices' user info ("frameBegin" / "frameEnd").
  static Rect frameFromUserInfo(const Value& userInfo, const std::string& key);

  // The shell's text input switch (called with the new state).
  void setTextInputSwitch(std::function<void(bool on)> onSwitch);
  // Typed input for the first responder; false when it takes no text.
  static bool typeText(const std::string& text);
  static bool deleteBackward();
  static bool pressReturn();

  // Text inputs report their editing here.
  void inputBegan();
  void inputEnded();
  void reset();  // hidden, no notices (tests)

 private:
  Keyboard() = default;
  void post(const char* name, bool showing);
  bool visible_ = false;
  std::function<void(bool)> switch_;
};

}  // namespace kit
