// Counting, the text posted, the "#" and "@" insertions and the follow-us flag.
#include <gtest/gtest.h>

#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "tests/app/share/compose/ComposeFixture.h"

using namespace compose_test;
using Counting = TestPublish::Counting;

namespace {

// Concatenates s n times. n of 0 or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

// Counts the ScriptedSender objects alive. SetUp zeroes it and the lifetime test expects 0 at the
// end.
int ScriptedSender::live = 0;

// The remaining count is limit minus textLength for each counting rule.
TEST_F(ComposeTest, CountingRules) {
  const auto grey = kit::Color::fromBytes(160, 160, 160);
  struct Case {
    const char* name;
    Counting counting;
    int limit;
    std::string text;
    int left;
  } cases[] = {
      {"ascii half: 280 letters", Counting::AsciiHalf, 140, repeat("a", 280), 0},
      {"ascii half: 140.5 rounds up", Counting::AsciiHalf, 140, repeat("a", 281), -1},
      {"ascii half: emoji is two units", Counting::AsciiHalf, 140, "😀", 138},
      {"ascii half: Chinese counts 1", Counting::AsciiHalf, 140, "中文a", 137},
      {"three-byte whole: 3.5 rounds up", Counting::ThreeByteWhole, 140, "中文字a", 136},
      {"three-byte whole: emoji halves", Counting::ThreeByteWhole, 140, "😀", 139},
      {"three-byte whole: two-byte letters", Counting::ThreeByteWhole, 140, "éé", 139},
      {"utf-16: 200 Chinese", Counting::Utf16, 200, repeat("中", 200), 0},
      {"utf-16: 201 Chinese", Counting::Utf16, 200, repeat("中", 201), -1},
      {"utf-16: emoji is two units", Counting::Utf16, 200, "😀", 198},
      {"empty text", Counting::Utf16, 140, "", 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = make();
    s->counting = c.counting;
    s->limit = c.limit;
    open(s);
    type(c.text);
    EXPECT_EQ(counter(), std::to_string(c.left));
    // Publishing is allowed only at 0 or more remaining.
    EXPECT_EQ(publishEnabled(), c.left >= 0);
    // Over the limit the counter is a fixed grey. Otherwise it uses skin colour 12.
    EXPECT_EQ(screen->textNumber()->textColor(), c.left < 0 ? grey : *QVSkinFactory::getColor(12));
    if (c.left == -1) {  // back under the limit
      // In each -1 case, one deletion brings the count to exactly 0.
      kit::Keyboard::deleteBackward();
      EXPECT_EQ(counter(), "0");
      EXPECT_TRUE(publishEnabled());
    }
    screen->viewCancel();
    advance(0.5);
  }
}

// A skin change repaints the counter's background but keeps the over-limit grey.
TEST_F(ComposeTest, CounterKeepsItsGreyThroughASkinChange) {
  open();
  type(repeat("x", 141));
  useSkin(1);
  // advance(0) lets the skin change take effect before the colours are read.
  advance(0);
  EXPECT_EQ(screen->textNumber()->textColor(), kit::Color::fromBytes(160, 160, 160));
  EXPECT_EQ(screen->textNumber()->backgroundColor(), *QVSkinFactory::getColor(11));
  kit::Keyboard::deleteBackward();
  EXPECT_EQ(screen->textNumber()->textColor(), *QVSkinFactory::getColor(12));
}

// The tag is added only when the text, a space and the tag together fit.
TEST_F(ComposeTest, TextPostedWithOrWithoutTheTag) {
  // "#来自Vistrel#" is 11 UTF-16 units.
  struct Case {
    const char* name;
    bool publishTag;
    std::string text;
    std::string posted;
  } cases[] = {
      {"text and tag reach the limit", true, repeat("x", 129), repeat("x", 129)},
      {"one under the limit", true, repeat("x", 128), repeat("x", 128) + " #来自Vistrel#"},
      {"empty text", true, "", " #来自Vistrel#"},
      {"test builds", false, "hi", "hi QV Test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Bundle::setInfoValueForTesting("PublishTag", kit::Value(c.publishTag));
    open();
    type(c.text);
    EXPECT_EQ(screen->sendText(), c.posted);
    screen->viewCancel();
    advance(0.5);
  }
}

TEST_F(ComposeTest, BaseCountsTheTextItIsGiven) {
  // The default counting measures its argument, not the editor, so the tag is judged
  // by its own length.
  auto base = std::make_shared<SharePublishBase>();
  EXPECT_EQ(base->textLength("#来自Vistrel#"), 11);
  EXPECT_EQ(base->textLength(""), 0);
}

// The preset fills the editor with the cursor after it: 3 characters leave 137.
TEST_F(ComposeTest, PresetTextCursorAtTheEnd) {
  auto s = make();
  s->preset = "好照片";
  open(s);
  EXPECT_TRUE(screen->textView()->isFirstResponder());
  EXPECT_EQ(screen->textView()->text(), "好照片");
  EXPECT_EQ(screen->textView()->selectedRange(), (kit::TextRange{3, 0}));
  EXPECT_EQ(counter(), "137");
  EXPECT_EQ(screen->btnCancel()->labelText(), "取消");
  EXPECT_EQ(screen->btnPublish()->labelText(), "分享");
}

// Inserts "##" and mentions at the cursor.
TEST_F(ComposeTest, TopicAndMentionsAtTheCursor) {
  open();
  type("开心a");
  screen->textView()->setSelectedRange({2, 0});
  screen->btnTopic()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  // "##" goes in at position 2, and the cursor lands between the two marks at 3, leaving 135.
  EXPECT_EQ(screen->textView()->text(), "开心##a");
  EXPECT_EQ(screen->textView()->selectedRange(), (kit::TextRange{3, 0}));
  EXPECT_EQ(counter(), "135");
  type("周末");
  EXPECT_EQ(screen->textView()->text(), "开心#周末#a");

  screen->textView()->setSelectedRange({0, 0});
  screen->shareFriendNameDidPicker("@anna @bo ", nullptr);
  EXPECT_EQ(screen->textView()->text(), "@anna @bo 开心#周末#a");
  // Mentions go in at the cursor without moving it. Their 10 characters bring the total to 17,
  // leaving 123.
  EXPECT_EQ(screen->textView()->selectedRange(), (kit::TextRange{0, 0}));
  EXPECT_EQ(counter(), std::to_string(140 - 17));
  // An empty pick changes nothing.
  screen->shareFriendNameDidPicker("", nullptr);
  EXPECT_EQ(screen->textView()->text(), "@anna @bo 开心#周末#a");
}

// Statuses 0 and 1 show a ticked flag (tag 2), status 3 shows an unticked one (tag 1), and status
// 2 hides the flag with tag 3.
TEST_F(ComposeTest, FollowFlagByAttentionStatus) {
  struct Case {
    int status;
    bool shown;
    int tag;
    const char* picture;
  } cases[] = {
      {0, true, 2, "share_addfriend_flag_enable.png"},
      {1, true, 2, "share_addfriend_flag_enable.png"},
      {2, false, 3, nullptr},
      {3, true, 1, "share_addfriend_flag_disenable.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto s = make();
    s->attentionStatus = c.status;
    open(s);
    EXPECT_EQ(!screen->btnAtten()->isHidden(), c.shown);
    EXPECT_EQ(!screen->textAtten()->isHidden(), c.shown);
    EXPECT_EQ(screen->btnAtten()->tag(), c.tag);
    if (c.picture) {
      EXPECT_EQ(screen->btnAtten()->normalName(), c.picture);
    }
    screen->viewCancel();
    advance(0.5);
  }
}

TEST_F(ComposeTest, FollowFlagToggles) {
  auto s = make();
  s->attentionStatus = 0;
  open(s);
  // Each tap flips the tag between 2 and 1 and swaps the picture.
  screen->btnAtten()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  EXPECT_EQ(screen->btnAtten()->tag(), 1);
  EXPECT_EQ(screen->btnAtten()->normalName(), "share_addfriend_flag_disenable.png");
  screen->btnAtten()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  EXPECT_EQ(screen->btnAtten()->tag(), 2);
  EXPECT_EQ(screen->btnAtten()->normalName(), "share_addfriend_flag_enable.png");
  // saveAttenStatus runs after each flip: 3 while unticked, then 1.
  EXPECT_EQ(s->savedAttention, (std::vector<int>{3, 1}));

  // Already following: the hidden flag does nothing.
  screen->viewCancel();
  advance(0.5);
  auto following = make();
  following->attentionStatus = 2;
  open(following);
  // With status 2 the press leaves tag 3 and saves nothing.
  screen->btnAttenPress();
  EXPECT_EQ(screen->btnAtten()->tag(), 3);
  EXPECT_TRUE(following->savedAttention.empty());
}
