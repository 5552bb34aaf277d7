// Typing into a text field through the desktop window: real key presses sent to the X
// display reach the SDL window, become text input and land in the first responder.
// The cases run only on a display of their own (the CTest entry kit_ui_typing_under_xvfb
// starts one and runs them one after the other): on a shared display another window,
// this program's other case included, can take the keyboard focus from the field.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Files.h"
#include "platform/shell/DeviceKeys.h"
#include "platform/shell/SdlShell.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/typing/FakeKeys.h"
#include "tests/platform/ui/views/UiTestSupport.h"
#include "tests/support/Waits.h"

namespace {

using namespace kit;

class TypingWindowTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Keyboard::shared().reset();
    DeviceKeys::reset();
  }
  void TearDown() override {
    if (auto* r = Responder::currentFirstResponder()) r->resignFirstResponder();
    shell.reset();
    Keyboard::shared().reset();
    UiTest::TearDown();
  }
  // Turns the shell's loop (real time) until the predicate holds or the time is up.
  [[nodiscard]] bool pumpUntil(const std::function<bool()>& done) {
    return kit_test::roundsUntil(done, [this] { shell->step(10); });
  }
  std::unique_ptr<SdlShell> shell;
  kit_test::FakeKeys keys;
};

TEST_F(TypingWindowTest, TypedTextReachesTheFocusedTextField) {
  bool required = std::getenv("QV_REQUIRE_DISPLAY") != nullptr;
  if (!required) GTEST_SKIP() << "runs on a display of its own: kit_ui_typing_under_xvfb";
  if (!std::getenv("DISPLAY")) {
    if (required) FAIL() << "no DISPLAY under the virtual display wrapper";
    GTEST_SKIP() << "no display";
  }
  if (!keys.open()) {
    if (required) FAIL() << "display without the XTest extension";
    GTEST_SKIP() << "no XTest on this display";
  }
  shell = std::make_unique<SdlShell>(SdlShell::Options{1, "typing test", ""});
  if (!shell->open()) {
    if (required) FAIL() << "SDL window not opened";
    GTEST_SKIP() << "SDL window not opened";
  }
  auto field = std::make_shared<TextField>(kit::Rect(10, 100, 300, 31));
  window->addSubview(field);
  EXPECT_FALSE(shell->isTextInputEnabled());
  tap({100, 115});  // the finger makes it the first responder: text input comes on
  ASSERT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(shell->isTextInputEnabled());
  // The window, once mapped, takes the focus, with the pointer inside it.
  ASSERT_TRUE(pumpUntil([&] { return keys.windowShown("typing test"); })) << "the window was never shown";
  keys.movePointerToScreenCenter();
  keys.focusWindow("typing test");
  shell->step(50);

  for (const char* k : {"q", "v", "r", "1"}) keys.key(k);
  EXPECT_TRUE(pumpUntil([&] { return field->text() == "qvr1"; })) << field->text();
  // Letters type while editing: "r" did not turn the device.
  EXPECT_EQ(DeviceKeys::orientation(), 1);
  keys.key("BackSpace");
  EXPECT_TRUE(pumpUntil([&] { return field->text() == "qvr"; })) << field->text();

  field->resignFirstResponder();
  EXPECT_FALSE(shell->isTextInputEnabled());
}

TEST_F(TypingWindowTest, TheWindowShowsTheProgramsIcon) {
  bool required = std::getenv("QV_REQUIRE_DISPLAY") != nullptr;
  if (!required) GTEST_SKIP() << "runs on a display of its own: kit_ui_typing_under_xvfb";
  if (!std::getenv("DISPLAY") || !keys.open()) {
    if (required) FAIL() << "no usable display under the virtual display wrapper";
    GTEST_SKIP() << "no display";
  }
  SdlShell::Options options{1, "icon test", ""};
  options.iconPath = kit::Paths::resources() + "/Icon@2x.png";
  shell = std::make_unique<SdlShell>(options);
  if (!shell->open()) {
    if (required) FAIL() << "SDL window not opened";
    GTEST_SKIP() << "SDL window not opened";
  }
  std::pair<long, long> size;
  EXPECT_TRUE(pumpUntil([&] { return (size = keys.windowIconSize("icon test")).first > 0; }));
  EXPECT_EQ(size, (std::pair<long, long>{114, 114}));
}

}  // namespace
