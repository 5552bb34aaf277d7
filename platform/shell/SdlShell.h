// The desktop window showing the phone screen. It runs the main loop on the real clock,
// redraws when a view changed, and turns input into the phone's:
//   mouse button      one finger (hold Ctrl or Shift when pressing for a second finger
//                     mirrored about the screen centre: pinches)
//   + / Page Up       volume up            - / Page Down   volume down
//   H / Home          Home (background, and back)
//   R                 turn the device
//   Escape, closing   quit (through Application::terminate)
// Text input is on while a text field or text view is the first responder (the
// keyboard switches it); then typed text goes to the text handler, by default to that
// responder, Backspace deletes, Return returns, and letter keys type instead of acting
// as the device keys above.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kit {

class SdlShell {
 public:
  struct Options {
    // Window pixels per screen point relative to the screen's scale: 1 shows every
    // pixel (640 x 1136 at scale 2), 0.5 halves it for small displays; 0 picks by the
    // display's height.
    double zoom = 0;
    std::string title = "QV Camera";
    // A PNG or JPEG shown as the window's icon; empty or unreadable: the system's.
    std::string iconPath;
  };
  explicit SdlShell(Options options);
  ~SdlShell();

  // Opens the window; false (with a logged reason) when there is no display.
  bool open();
  // Runs until quit; `onQuit` runs once on the quit path, before the loop ends.
  void run(const std::function<void()>& onQuit);
  // Asks the loop to quit (from the main thread).
  void requestQuit();
  // One turn of the loop: waits up to `waitMs` for input, handles what came, runs what
  // is due on the main loop and redraws when something changed. False once quitting.
  bool step(int waitMs = 8);

  // Text input for a text field: on/off, and where typed text goes (null: the first
  // responder).
  void setTextInputEnabled(bool on);
  bool isTextInputEnabled() const;
  void setTextHandler(std::function<void(const std::string&)> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit
