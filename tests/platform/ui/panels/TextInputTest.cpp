// Text fields and text views: editing at the caret with the delegate's say, ranges in
// UTF-16 units, first responder and the keyboard notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace {

using namespace kit;

// Records every delegate call in order as a string, so a test can compare the whole sequence at
// once. "should:" entries carry the proposed range's location and length in UTF-16 units, then the
// replacement text. `allow` is what the field gets back, so setting it false makes the field
// refuse each later edit.
struct FieldLog : TextFieldDelegate {
  std::vector<std::string> calls;
  bool allow = true;
  bool shouldChangeCharactersInRange(TextField&, TextRange r, const std::string& s) override {
    calls.push_back("should:" + std::to_string(r.location) + "," + std::to_string(r.length) + ":" + s);
    return allow;
  }
  void textFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
  void textFieldDidEndEditing(TextField&) override { calls.push_back("end"); }
  bool textFieldShouldReturn(TextField&) override {
    calls.push_back("return");
    return true;
  }
};

class TextInputTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The shared keyboard is reset before the field is made, so no responder or shown state from
    // an earlier test reaches this one.
    Keyboard::shared().reset();
    field = std::make_shared<TextField>(kit::Rect(10, 100, 300, 31));
    field->setPlaceholder("Name");
    field->setDelegate(&log);
    window->addSubview(field);
    // One observer for each of the four keyboard notices. `notices` keeps their names in arrival
    // order and `lastInfo` keeps only the newest userInfo. The returned Observation objects stay
    // in `observations`, which lives as long as the fixture.
    for (const char* n : {kKeyboardWillShow, kKeyboardDidShow, kKeyboardWillHide, kKeyboardDidHide})
      observations.push_back(NotificationCenter::defaultCenter().observe(n, [this](const Notification& x) {
        notices.push_back(x.name);
        lastInfo = x.userInfo;
      }));
  }
  void TearDown() override {
    // Resigning whoever holds first responder lets the keyboard hide before the reset, so the next
    // test starts with no text taker.
    if (auto* r = Responder::currentFirstResponder()) r->resignFirstResponder();
    Keyboard::shared().reset();
    UiTest::TearDown();
  }
  std::shared_ptr<TextField> field;
  FieldLog log;
  std::vector<Observation> observations;
  std::vector<std::string> notices;
  Value lastInfo;
};

TEST_F(TextInputTest, ATapStartsEditingAndTheKeyboardShows216High) {
  // (100, 115) lies inside the field's 100–131 band. Only WillShow arrives at the tap; DidShow
  // comes after kAnimationDuration. The end frame's bottom edge is 352 + 216 = 568.
  tap({100, 115});
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(notices, std::vector<std::string>{kKeyboardWillShow});
  EXPECT_EQ(Keyboard::frameFromUserInfo(lastInfo, "frameEnd"), kit::Rect(0, 352, 320, 216));
  advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(notices.back(), kKeyboardDidShow);
  // Moving to another field keeps the keyboard up.
  auto other = std::make_shared<TextField>(kit::Rect(10, 200, 300, 31));
  window->addSubview(other);
  tap({100, 215});
  EXPECT_TRUE(other->isFirstResponder());
  // Moving between fields posts no hide/show pair, so the count stays at WillShow plus DidShow.
  EXPECT_EQ(notices.size(), 2u);
  other->resignFirstResponder();
  EXPECT_EQ(notices.back(), kKeyboardWillHide);
  EXPECT_EQ(Keyboard::frameFromUserInfo(lastInfo, "frameBegin"), kit::Rect(0, 352, 320, 216));
  // Only the first field has this delegate, which is why its begin and end are all the log holds.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_FALSE(Keyboard::typeText("x"));  // nobody takes text now
}

TEST_F(TextInputTest, AFieldFreedWhileEditingHidesTheKeyboardWithoutCallbacks) {
  int actions = 0;
  field->addTarget(this, [&](Control&, const Event*) { ++actions; }, ControlEventEditingDidEnd);
  tap({100, 115});
  ASSERT_TRUE(field->isFirstResponder());
  field->removeFromSuperview();
  // This drops the last reference while the field is first responder. The checks expect the
  // responder cleared and WillHide posted, with neither the "end" delegate call nor the
  // EditingDidEnd action.
  field.reset();  // the last owner lets go while the field has the keyboard
  EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
  EXPECT_EQ(notices.back(), kKeyboardWillHide);
  EXPECT_EQ(log.calls, std::vector<std::string>{"begin"});
  EXPECT_EQ(actions, 0);
}

TEST_F(TextInputTest, TypingReplacesTheSelectionAfterTheDelegateAgrees) {
  int changed = 0;
  field->addTarget(nullptr, [&](Control&, const Event*) { ++changed; }, ControlEventEditingChanged);
  field->setText("相机abc");
  ASSERT_TRUE(field->becomeFirstResponder());
  log.calls.clear();
  // 相 and 机 are one UTF-16 unit each, so {2,2} covers "ab". Typing "XY" leaves the caret at 2 + 2
  // = 4.
  field->setSelectedRange({2, 2});  // "ab"
  Keyboard::typeText("XY");
  EXPECT_EQ(field->text(), "相机XYc");
  EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));
  // With an empty selection at 4, the backspace proposes {3,1}. The refused "!" is then proposed
  // at {3,0}, and the text stays as it was.
  Keyboard::deleteBackward();
  EXPECT_EQ(field->text(), "相机Xc");
  log.allow = false;
  Keyboard::typeText("!");
  EXPECT_EQ(field->text(), "相机Xc");
  // Only the two applied edits fire EditingChanged; the refused one does not.
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"should:2,2:XY", "should:3,1:", "should:3,0:!"}));
  Keyboard::pressReturn();
  EXPECT_EQ(log.calls.back(), "return");
}

TEST_F(TextInputTest, RangesCountUtf16Units) {
  struct Case {
    std::string text;
    size_t units;
  };
  // Each case gives the UTF-16 length of UTF-8 text. A four-byte UTF-8 sequence counts as two
  // units, so the last case is 1 + 2 + 1.
  for (Case c : {Case{"", 0}, Case{"abc", 3}, Case{"中文", 2}, Case{"a\xF0\x9F\x98\x80" "b", 4}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf16Length(c.text), c.units);
  }
  // A backspace after a character outside the basic plane removes both of its units.
  field->setText("a\xF0\x9F\x98\x80");
  ASSERT_TRUE(field->becomeFirstResponder());
  Keyboard::deleteBackward();
  EXPECT_EQ(field->text(), "a");
  // With the caret after the two-unit character, the deletion is proposed as location 1, length 2.
  EXPECT_EQ(log.calls.back(), "should:1,2:");
}

struct ViewLog : TextViewDelegate {
  std::vector<std::string> calls;
  bool shouldChangeTextInRange(TextView&, TextRange r, const std::string& s) override {
    calls.push_back("should:" + std::to_string(r.location) + ":" + s);
    // Refuses only the exact text "!". didChange is logged only for applied edits, so the refused
    // "!" gets a "should" entry and no "did".
    return s != "!";
  }
  void textViewDidChange(TextView& v) override { calls.push_back("did:" + v.text()); }
};

TEST_F(TextInputTest, TextViewTakesLineBreaksAndReportsEachChange) {
  auto view = std::make_shared<TextView>(kit::Rect(0, 300, 320, 100));
  ViewLog vl;
  view->setDelegate(&vl);
  window->addSubview(view);
  tap({100, 350});
  ASSERT_TRUE(view->isFirstResponder());
  Keyboard::typeText("hi");
  // In a text view, return inserts "\n" at location 2 rather than ending editing.
  Keyboard::pressReturn();
  Keyboard::typeText("!");
  EXPECT_EQ(view->text(), "hi\n");
  EXPECT_EQ(vl.calls, (std::vector<std::string>{"should:0:hi", "did:hi", "should:2:\n", "did:hi\n",
                                                 "should:3:!"}));
  view->setEditable(false);
  view->resignFirstResponder();
  // Once editing is turned off, the view can no longer become first responder.
  EXPECT_FALSE(view->becomeFirstResponder());
}

}  // namespace
