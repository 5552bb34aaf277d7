// A key window on a fresh application, and helpers that play fingers into it.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnv.h"

namespace kit_test {

// Fixture for touch tests. Each test gets the shared application reset and a 320 by 568 window
// that is made key and visible, and the helpers below feed it touches through that application.
class UiTest : public KitTest {
 protected:
  // The application is reset before the window is built, so the window is made key on a new
  // application rather than one left over from an earlier test.
  void SetUp() override {
    KitTest::SetUp();
    kit::Application::resetShared();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }
  // Undoes SetUp in reverse order: the window is released first, then the shared application is
  // reset.
  void TearDown() override {
    window.reset();
    kit::Application::resetShared();
    KitTest::TearDown();
  }
  // Sends a list holding this one touch, so every event these helpers produce carries exactly one
  // finger.
  void finger(int id, kit::TouchPhase phase, kit::Point p) {
    kit::Application::shared().sendTouches({{id, phase, p}});
  }
  void down(kit::Point p, int id = 1) { finger(id, kit::TouchPhase::Began, p); }
  void move(kit::Point p, int id = 1) { finger(id, kit::TouchPhase::Moved, p); }
  void up(kit::Point p, int id = 1) { finger(id, kit::TouchPhase::Ended, p); }
  // Sends Began and then Ended at the same point with finger 1, with no Moved in between.
  void tap(kit::Point p) {
    down(p);
    up(p);
  }

  std::shared_ptr<kit::Window> window;
};

// A view that records the touch calls it gets.
class RecordingView : public kit::View {
 public:
  using View::View;
  // One entry for each touch callback, in the order the callbacks arrive.
  struct Call {
    char phase;  // 'b', 'm', 'e', 'c'
    // Number of touches in the list the callback received.
    size_t count;
    // Tap count of the first touch in that list.
    int tapCount;
  };
  std::vector<Call> calls;
  bool passUp = false;  // hand the touches on to the next responder as well

  // While passUp is false, the base View is never called, so the touches go no further up the
  // responder chain.
  void touchesBegan(const kit::TouchList& t, const kit::Event& e) override {
    record('b', t);
    if (passUp) View::touchesBegan(t, e);
  }
  void touchesMoved(const kit::TouchList& t, const kit::Event& e) override {
    record('m', t);
    if (passUp) View::touchesMoved(t, e);
  }
  void touchesEnded(const kit::TouchList& t, const kit::Event& e) override {
    record('e', t);
    if (passUp) View::touchesEnded(t, e);
  }
  void touchesCancelled(const kit::TouchList& t, const kit::Event& e) override {
    record('c', t);
    if (passUp) View::touchesCancelled(t, e);
  }
  // Joins the phase letters in call order; a tap through the fixture gives "be".
  std::string phases() const {
    std::string s;
    for (auto& c : calls) s += c.phase;
    return s;
  }

 private:
  // Takes the tap count from t.front(), so the list must hold at least one touch.
  void record(char phase, const kit::TouchList& t) {
    calls.push_back({phase, t.size(), t.front()->tapCount()});
  }
};

}  // namespace kit_test
