// Alerts and action sheets: button order, the click and dismiss calls, and a dismissal
// in code that sends no click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/SystemOpener.h"
#include "platform/ui/AlertView.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace {

using namespace kit;

struct PanelLog : ModalPanelDelegate {
  // Calls arrive as "click:i", then "will:i", then "did:i", and tag holds the tag of the panel
  // that was clicked.
  std::vector<std::string> calls;
  int tag = -1;
  void clickedButtonAtIndex(ModalPanel& p, int i) override {
    calls.push_back("click:" + std::to_string(i));
    tag = p.tag();
  }
  void willDismissWithButtonIndex(ModalPanel&, int i) override { calls.push_back("will:" + std::to_string(i)); }
  void didDismissWithButtonIndex(ModalPanel&, int i) override { calls.push_back("did:" + std::to_string(i)); }
};

class AlertTest : public kit_test::UiTest {
 protected:
  void TearDown() override {
    // Any panel still showing is dismissed without animation, so it cannot cover the window in the
    // next test.
    for (auto& p : ModalPanel::visiblePanels()) p->dismissWithClickedButtonIndex(-1, false);
    UiTest::TearDown();
  }
  // The middle of a button on the screen.
  Point centerOf(ModalPanel& panel, int index) {
    // Both the main window and the button's own window are laid out first, so the button's
    // position is current before it is converted.
    window->layoutIfNeeded();
    Button* b = panel.buttonAtIndex(index);
    b->window()->layoutIfNeeded();
    // A null target converts the button's middle into the coordinates that tap uses.
    return b->convertPointToView(b->bounds().center(), nullptr);
  }
  PanelLog log;
};

TEST_F(AlertTest, TappedButtonIsClickedThenTheAlertGoes) {
  auto alert = AlertView::make("标题", "Message", &log, "取消", {"OK", "More"});
  alert->setTag(7);
  // Cancel takes index 0 and the other buttons follow from 1, which makes three buttons in all.
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  EXPECT_EQ(alert->numberOfButtons(), 3);
  EXPECT_EQ(alert->buttonTitleAtIndex(2), "More");
  alert->show();
  EXPECT_TRUE(alert->isVisible());
  std::weak_ptr<AlertView> weak = alert;
  Point ok = centerOf(*alert, 1);
  // After the test drops its pointer, the weak pointer shows the alert being released only once
  // its dismissal is over.
  alert.reset();  // shown alerts are kept by the platform
  advance(0.3);
  // The alert's window takes every touch, even outside the box.
  auto under = std::make_shared<kit_test::RecordingView>(kit::Rect(0, 0, 320, 568));
  window->addSubview(under);
  // A tap outside the alert box still does not reach the view underneath.
  tap({5, 5});
  EXPECT_TRUE(under->calls.empty());
  tap(ok);
  // The click and the will-dismiss call come at once, while the did-dismiss call waits for the
  // fade.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"click:1", "will:1"}));
  EXPECT_EQ(log.tag, 7);
  advance(ModalPanel::kFadeDuration + 0.01);
  EXPECT_EQ(log.calls.back(), "did:1");
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(window->isKeyWindow());
  tap({5, 5});
  // With the alert gone, the window is key again and the view underneath gets the tap's phases.
  EXPECT_EQ(under->phases(), "be");
}

TEST_F(AlertTest, DismissedInCodeSendsNoClick) {
  auto alert = AlertView::make("t", "m", &log, "Cancel", {"OK"});
  alert->show();
  alert->dismissWithClickedButtonIndex(1, false);
  // A dismissal in code sends will and did, but no click.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"will:1", "did:1"}));
  EXPECT_FALSE(alert->isVisible());
  // A second dismissal of a panel that is already gone sends no calls.
  alert->dismissWithClickedButtonIndex(0, false);  // already gone: nothing
  EXPECT_EQ(log.calls.size(), 2u);
  EXPECT_TRUE(ModalPanel::visiblePanels().empty());
}

TEST_F(AlertTest, TwoButtonsStandSideBySideCancelLeft) {
  auto alert = AlertView::make("t", "m", &log, "Cancel", {"OK"});
  alert->show();
  // With two buttons, cancel (index 0) sits left of OK on the same row.
  EXPECT_LT(centerOf(*alert, 0).x, centerOf(*alert, 1).x);
  EXPECT_EQ(centerOf(*alert, 0).y, centerOf(*alert, 1).y);
}

TEST_F(AlertTest, ActionSheetOrdersDestructiveOthersCancelAndReportsItsButton) {
  auto sheet = ActionSheet::make("Share", &log, "Cancel", "Delete", {"Save", "Send"});
  // The destructive button comes first at 0, the others at 1 and 2, and cancel last at 3.
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Save");
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  sheet->showInView(window.get());
  advance(0.5);
  // It sits at the bottom of the screen.
  EXPECT_EQ(sheet->frame().maxY(), 568);
  // Index 2 is "Send", and its click, will and did calls all arrive within the following second.
  tap(centerOf(*sheet, 2));
  advance(1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"click:2", "will:2", "did:2"}));
}

}  // namespace

// A web address the desktop cannot open: the user is told in an alert showing it, both
// when there is no opener program and when the opener finds no browser (exit 3).
class NoOpenerTest : public AlertTest {
 protected:
  void TearDown() override {
    // Resetting the opener program keeps later tests from using the one set here.
    SystemOpener::setProgramForTesting("");
    AlertTest::TearDown();
  }
  std::shared_ptr<AlertView> shownAlert() {
    // Returns the first visible panel that is an AlertView, or nullptr when there is none.
    for (auto& p : ModalPanel::visiblePanels())
      if (auto a = std::dynamic_pointer_cast<AlertView>(p)) return a;
    return nullptr;
  }
};

TEST_F(NoOpenerTest, AnAddressNothingOpensIsShownToTheUser) {
  SystemOpener::setProgramForTesting("qv-no-such-opener");
  // When the opener program cannot be run, openURL fails and the alert showing the address is
  // already up when the call returns.
  EXPECT_FALSE(SystemOpener::openURL("https://example.com/rate"));
  auto alert = shownAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_NE(alert->message().find("https://example.com/rate"), std::string::npos) << alert->message();
  alert->dismissWithClickedButtonIndex(0, false);

  std::string script = dirs().file("opener.sh");
  // The script is written with mode 0700 so it can be run as the opener, and its only action is to
  // exit with status 3.
  ASSERT_TRUE(kit::writeFileAtomic(script, "#!/bin/sh\nexit 3\n", 0700));
  SystemOpener::setProgramForTesting(script);
  // openURL reports success because the program started; the alert comes only later, after the
  // program exits with 3.
  EXPECT_TRUE(SystemOpener::openURL("https://example.com/site"));  // started
  // The run loop is turned until an alert appears, with a limit on the wait.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shownAlert() != nullptr; }, 30));
  EXPECT_NE(shownAlert()->message().find("https://example.com/site"), std::string::npos);
}
