// The collage tool bar (buttons, highlight switches, presses by real touches) and the
// collage tip banner (one at a time, texts, the photo limit in the text).
#include <string>
#include <vector>

#include "app/collage/screens/QVPuzzleTips.h"
#include "app/frame/QVLabel.h"
#include "tests/app/collage/screens/CollageScreenFixture.h"

using namespace collage_screen_test;

namespace {

// Records the callback name with the button's tag, so one vector checks both which callback fired
// and with which button.
struct RecordingBar : QVPuzzleToolbarDelegate {
  std::vector<std::string> calls;
  void btnCancelPressed(QVButton& b) override { record("cancel", b); }
  void btnStylePressed(QVButton& b) override { record("style", b); }
  void btnShufflePressed(QVButton& b) override { record("shuffle", b); }
  void btnFilterPressed(QVButton& b) override { record("filter", b); }
  void btnOkPressed(QVButton& b) override { record("ok", b); }
  void record(const char* name, QVButton& b) { calls.push_back(std::string(name) + std::to_string(b.tag())); }
};

class CollageToolbarTest : public CollageScreenTest {
 protected:
  void SetUp() override {
    CollageScreenTest::SetUp();
    // 54 points high at y 514, ending at 568, the bottom of the tall screen.
    bar = std::make_shared<QVPuzzleToolbar>(kit::Rect(0, 514, 320, 54));
    bar->setDelegate(&recorder);
    window->addSubview(bar);
  }
  // A finger on the middle of a button.
  void touch(QVButton* button) {
    const kit::Rect f = button->frame();
    // Button frames are in bar coordinates. Adding the bar's 514 gives window y; x needs nothing
    // because the bar starts at 0.
    tapAt({f.x() + f.width() / 2, 514 + f.y() + f.height() / 2});
  }
  std::shared_ptr<QVPuzzleToolbar> bar;
  RecordingBar recorder;
};

TEST_F(CollageToolbarTest, ButtonsSitWhereTheyShouldWithTheirPictures) {
  struct Row {
    QVButton* button;
    int tag;
    double x;
    const char* normal;
    const char* highlight;
    const char* disable;
  };
  // Five 50-point buttons at y 2. Cancel has no disabled picture.
  const Row rows[] = {
      {bar->btnCancel(), 0, 10, "cross_normal.png", "cross_highlight.png", nullptr},
      {bar->btnStyle(), 1, 73, "puzzle_style_normal.png", "puzzle_style_pressed.png", "puzzle_style_disable.png"},
      {bar->btnShuffle(), 2, 135, "puzzle_shuffle_normal.png", "puzzle_shuffle_pressed.png",
       "puzzle_shuffle_disable.png"},
      {bar->btnFilter(), 3, 197, "puzzle_filter_normal.png", "puzzle_filter_pressed.png", "puzzle_filter_disable.png"},
      {bar->btnOk(), 4, 260, "tick_normal.png", "tick_highlight.png", "tick_disable.png"},
  };
  EXPECT_TRUE(bar->isUserInteractionEnabled());
  EXPECT_EQ(bar->name(), std::optional<std::string>("bottom_background.png"));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.normal);
    EXPECT_EQ(r.button->tag(), r.tag);
    EXPECT_EQ(r.button->frame(), kit::Rect(r.x, 2, 50, 50));
    EXPECT_EQ(r.button->normalName(), std::optional<std::string>(r.normal));
    EXPECT_EQ(r.button->highlightName(), std::optional<std::string>(r.highlight));
    EXPECT_EQ(r.button->disableName(), r.disable ? std::optional<std::string>(r.disable) : std::nullopt);
    // Every picture the bar names is in the bundle, in both skins.
    for (const char* name : {r.normal, r.highlight, r.disable})
      if (name) {
        EXPECT_FALSE(QVSkinFactory::getResourceDefaultImage(name).isEmpty()) << name;
        // The second skin's pictures carry a "pink_" prefix.
        EXPECT_FALSE(QVSkinFactory::getResourceDefaultImage(std::string("pink_") + name).isEmpty()) << name;
      }
  }
  for (const char* name : {"puzzle_addphoto.png", "puzzle_removephoto.png"}) {
    EXPECT_FALSE(QVSkinFactory::getResourceDefaultImage(name).isEmpty()) << name;
    EXPECT_FALSE(QVSkinFactory::getResourceDefaultImage(std::string("pink_") + name).isEmpty()) << name;
  }
}

TEST_F(CollageToolbarTest, HighlightSwitchShowsThePressedPictureInBothStates) {
  // Turning highlight on makes the pressed picture the normal one as well.
  bar->setStyleButtonHighlight(true);
  bar->setFilterButtonHighlight(true);
  EXPECT_EQ(bar->btnStyle()->normalName(), std::optional<std::string>("puzzle_style_pressed.png"));
  EXPECT_EQ(bar->btnStyle()->highlightName(), std::optional<std::string>("puzzle_style_pressed.png"));
  EXPECT_EQ(bar->btnFilter()->normalName(), std::optional<std::string>("puzzle_filter_pressed.png"));
  bar->setFilterButtonHighlight(false);
  EXPECT_EQ(bar->btnFilter()->normalName(), std::optional<std::string>("puzzle_filter_normal.png"));
  // Turning it off restores the normal picture and keeps pressed as the highlight picture.
  EXPECT_EQ(bar->btnFilter()->highlightName(), std::optional<std::string>("puzzle_filter_pressed.png"));
  EXPECT_TRUE(bar->styleButtonHighlight());
  EXPECT_FALSE(bar->filterButtonHighlight());
}

TEST_F(CollageToolbarTest, TouchesReachTheDelegateExceptOnDisabledButtons) {
  for (QVButton* b : {bar->btnCancel(), bar->btnStyle(), bar->btnShuffle(), bar->btnFilter(), bar->btnOk()})
    touch(b);
  // Touches reach the delegate in tag order 0–4.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"cancel0", "style1", "shuffle2", "filter3", "ok4"}));

  recorder.calls.clear();
  for (QVButton* b : {bar->btnShuffle(), bar->btnFilter(), bar->btnOk()}) {
    b->setEnabled(false);
    touch(b);
    // A disabled button is ignored even when buttonPressed is called directly.
    bar->buttonPressed(*b);  // nor when called by hand
  }
  EXPECT_TRUE(recorder.calls.empty());
  // A button of another tag reports nothing.
  QVButton stray;
  stray.setTag(7);
  // Only tags 0–4 map to callbacks.
  bar->buttonPressed(stray);
  EXPECT_TRUE(recorder.calls.empty());
}

class CollageTipsTest : public CollageScreenTest {
 protected:
  std::shared_ptr<QVPuzzleTips> show(int type) {
    auto tip = std::make_shared<QVPuzzleTips>();
    // Each tip is placed with offset {0, 45}.
    tip->initWithTypeAndOffset(type, {0, 45});
    window->addSubview(tip);
    return tip;
  }
};

TEST_F(CollageTipsTest, ANewTipRemovesTheOneShownAndStays) {
  auto ratio = show(QVPuzzleTips::kBadAspect);
  EXPECT_EQ(ratio->description(), "照片比例超出限制");
  advance(1.0);
  auto limit = show(QVPuzzleTips::kTooMany);
  // Showing a new tip takes the previous one off the window.
  EXPECT_EQ(ratio->superview(), nullptr);
  EXPECT_EQ(limit->superview(), window.get());
  EXPECT_EQ(limit->imageView()->name(), std::optional<std::string>("common_tips.png"));
  advance(1.5);
  EXPECT_EQ(limit->superview(), window.get()) << "the new tip keeps its own two seconds";
  advance(0.6);
  // Shown at t = 1.0, the second tip is still up at 2.5 and gone by 3.1, so it gets its own timer
  // of about two seconds.
  EXPECT_EQ(limit->superview(), nullptr);
}

TEST_F(CollageTipsTest, TextsAndThePhotoLimit) {
  EXPECT_EQ(show(QVPuzzleTips::kSinglePhoto)->description(), "单张也可以拼图哦，亲！");
  // An unknown type gives an empty text.
  EXPECT_EQ(show(7)->description(), "");
  useMachine("iPhone3,1");  // device type 11
  // The limit in the text follows the device: 12 on iPhone3,1, 8 on iPod4,1.
  EXPECT_EQ(show(QVPuzzleTips::kTooMany)->description(), "最多选择12张图片");
  useMachine("iPod4,1");
  EXPECT_EQ(show(QVPuzzleTips::kTooMany)->description(), "最多选择8张图片");
}

}  // namespace
