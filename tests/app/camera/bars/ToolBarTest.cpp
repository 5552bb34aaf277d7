// The tool bar's dispatch, the exclusive group strip and mode bar with their delayed
// completions, the send-back layout, the button masks, the shutter's images, and the
// mode bar's selection.
#include <gmock/gmock.h>

#include "app/camera/CameraModeBar.h"
#include "app/camera/QVBlackBoardView.h"
#include "app/frame/QVView.h"
#include "app/frame/QVNotifyButton.h"
#include "app/base/Recorder.h"
#include "tests/app/camera/bars/CameraBarsTestSupport.h"

using ::testing::ElementsAre;

namespace {

// Each test gets a tool bar at y = 568 - 54 = 514, the bottom 54 points of the window. A
// FakeCameraPage is its delegate and records the operations by name.
class ToolBarTest : public CameraBarsTest {
 protected:
  void SetUp() override {
    CameraBarsTest::SetUp();
    bar = std::make_shared<QVCameraToolBar>(kit::Point{0, 568 - 54});
    bar->setDelegate(&page);
    window->addSubview(bar);
  }
  // Pressed and highlighted looks are checked by which named asset the button holds for its normal
  // state.
  static bool showsNormal(QVButton* b, const std::string& name) {
    return shows(b->imageForState(kit::ControlStateNormal), name);
  }
  std::shared_ptr<QVCameraToolBar> bar;
  FakeCameraPage page;
};

TEST_F(ToolBarTest, EachButtonReachesItsDelegateOperation) {
  // In the default layout the mode button exists but is hidden, and no back button is built.
  EXPECT_TRUE(bar->btnMode()->isHidden());
  EXPECT_EQ(bar->btnBack(), nullptr);
  tapView(*bar->btnAlbum());
  tapView(*bar->btnPhoto());
  tapView(*bar->btnSetting());
  EXPECT_THAT(page.calls, ElementsAre("album", "photo", "setting"));
  EXPECT_EQ(bar->btnSetting()->pushStyle(), 0);
  EXPECT_TRUE(showsNormal(bar->btnPhoto(), "cam_photo_normal.png"));
}

TEST_F(ToolBarTest, GroupButtonWaitsForTheDelegatesCompletion) {
  // Recorder 61 is shared statistics, so the test compares against the count it read first rather
  // than a fixed number.
  int before = Statistics::instance().getStatRecorderByID(61)->count;
  tapView(*bar->btnGroup());
  EXPECT_TRUE(bar->groupPressed());
  // While the delegate's completion is pending the group button is disabled, so the tap below
  // reaches no delegate.
  EXPECT_FALSE(bar->btnGroup()->isEnabled());
  EXPECT_EQ(Statistics::instance().getStatRecorderByID(61)->count, before + 1);
  tapView(*bar->btnGroup());  // disabled: nothing
  EXPECT_THAT(page.calls, ElementsAre("group"));
  // finishAll runs the stored completions. Only then is the button enabled again and given its
  // pressed image.
  page.finishAll();
  EXPECT_TRUE(bar->btnGroup()->isEnabled());
  EXPECT_TRUE(showsNormal(bar->btnGroup(), "group_pressed.png"));

  tapView(*bar->btnGroup());
  EXPECT_FALSE(bar->groupPressed());
  page.finishAll();
  EXPECT_TRUE(showsNormal(bar->btnGroup(), "group_normal.png"));
  // Closing the strip goes through the delegate as well, yet leaves recorder 61 where the opening
  // put it.
  EXPECT_EQ(Statistics::instance().getStatRecorderByID(61)->count, before + 1);  // closing is not counted
}

TEST_F(ToolBarTest, GroupStripAndModeBarExcludeEachOther) {
  // Opening the mode bar directly; after its completion modePressed reads true and the button
  // shows its pressed image.
  bar->setModePressed(true);
  page.finishAll();
  ASSERT_TRUE(bar->modePressed());
  EXPECT_TRUE(showsNormal(bar->btnMode(), "mode_pressed.png"));

  bar->setGroupPressed(true);
  // Opening the group strip while the mode bar is open first closes the mode bar through the
  // delegate. So the calls read mode (open), mode (close), group (open).
  EXPECT_THAT(page.calls, ElementsAre("mode", "mode", "group"));
  EXPECT_FALSE(bar->modePressed());
  EXPECT_TRUE(bar->groupPressed());
  page.finishAll();

  // Setting a state that is already held makes no delegate call.
  bar->setGroupPressed(true);  // already open: nothing
  EXPECT_EQ(page.calls.size(), 3u);
  // The reverse case: opening the mode bar closes the group strip first, adding "group" and then
  // "mode".
  bar->setModePressed(true);
  EXPECT_THAT(page.calls, ElementsAre("mode", "mode", "group", "group", "mode"));
  EXPECT_FALSE(bar->groupPressed());
  EXPECT_TRUE(bar->modePressed());
  bar->setModePressed(true);
  EXPECT_EQ(page.calls.size(), 5u);
}

TEST_F(ToolBarTest, SendBackLayoutAndItsEnd) {
  // The send-back layout builds the back button, hides album and setting, and moves the group
  // button from x 210 to x 260.
  bar->setOtherApp(true);
  ASSERT_NE(bar->btnBack(), nullptr);
  EXPECT_TRUE(bar->otherApp());
  EXPECT_TRUE(bar->btnAlbum()->isHidden());
  EXPECT_TRUE(bar->btnSetting()->isHidden());
  EXPECT_FALSE(bar->btnBack()->isHidden());
  EXPECT_EQ(bar->btnGroup()->frame(), kit::Rect(260, 2, 50, 50));
  EXPECT_EQ(bar->btnBack()->frame(), kit::Rect(10, 3, 50, 50));
  tapView(*bar->btnBack());
  EXPECT_THAT(page.calls, ElementsAre("back"));
  QVButton* back = bar->btnBack();
  // A second true keeps the same back button object, so the window never holds two of them.
  bar->setOtherApp(true);  // one back button only
  EXPECT_EQ(bar->btnBack(), back);

  // Turning it off destroys the back button: the accessor returns null and no subview keeps the
  // kBack tag.
  bar->setOtherApp(false);
  EXPECT_EQ(bar->btnBack(), nullptr);
  EXPECT_FALSE(bar->btnAlbum()->isHidden());
  EXPECT_FALSE(bar->btnSetting()->isHidden());
  EXPECT_EQ(bar->btnGroup()->frame(), kit::Rect(210, 2, 50, 50));
  for (auto& v : bar->subviews()) EXPECT_NE(v->tag(), QVCameraToolBar::kBack);
}

TEST_F(ToolBarTest, MasksReachOnlyTheirButtons) {
  bar->setButtonEnabled(45, false);  // the countdown lock: all but the shutter
  EXPECT_FALSE(bar->btnAlbum()->isUserInteractionEnabled());
  EXPECT_FALSE(bar->btnGroup()->isUserInteractionEnabled());
  EXPECT_FALSE(bar->btnSetting()->isUserInteractionEnabled());
  EXPECT_FALSE(bar->btnMode()->isUserInteractionEnabled());
  EXPECT_TRUE(bar->btnPhoto()->isUserInteractionEnabled());
  // A button with user interaction off takes no tap, so no delegate hears it.
  tapView(*bar->btnAlbum());
  EXPECT_TRUE(page.calls.empty());

  bar->setButtonAlpha(QVCameraToolBar::kGroup, 0.5);
  EXPECT_EQ(bar->btnGroup()->alpha(), 0.5);
  EXPECT_EQ(bar->btnAlbum()->alpha(), 1.0);
  // The mask may name a button that is not built; kBack is included here with no back button, and
  // only the photo button is hidden.
  bar->setButtonHidden(QVCameraToolBar::kPhoto | QVCameraToolBar::kBack, true);
  EXPECT_TRUE(bar->btnPhoto()->isHidden());

  // The mask names album and group, yet only the album takes its highlight image; the group keeps
  // group_normal.
  bar->setButtonHighlight(QVCameraToolBar::kAlbum | QVCameraToolBar::kGroup, true);
  EXPECT_TRUE(showsNormal(bar->btnAlbum(), "cam_album_highlight.png"));
  EXPECT_TRUE(showsNormal(bar->btnGroup(), "group_normal.png"));
  bar->setButtonHighlight(QVCameraToolBar::kAlbum, false);
  EXPECT_TRUE(showsNormal(bar->btnAlbum(), "cam_album_normal.png"));
  bar->highlightPhotoBtn(true);
  EXPECT_TRUE(showsNormal(bar->btnPhoto(), "cam_photo_highlight.png"));
}

TEST_F(ToolBarTest, SteadinessDurationPicksTheShutterImage) {
  const struct {
    double seconds;
    const char* image;
  } cases[] = {{-1, "cam_antishaking_1.png"}, {0.49, "cam_antishaking_1.png"},
               {0.5, "cam_antishaking_2.png"}, {1.2, "cam_antishaking_3.png"},
               {2.99, "cam_antishaking_6.png"}, {3.0, "cam_antishaking_6.png"}};
  for (auto& c : cases) {
    bar->setAntiShakeStableDuration(c.seconds);
    EXPECT_TRUE(showsNormal(bar->btnPhoto(), c.image)) << c.seconds;
  }
  // Turning anti-shake mode off brings back the ordinary shutter image.
  bar->setAntiShakeMode(false);
  EXPECT_TRUE(showsNormal(bar->btnPhoto(), "cam_photo_normal.png"));
}

// FakeModePage records each mode the mode bar reports, in order.
class FakeModePage : public CameraModeBarDelegate {
 public:
  std::vector<int> modes;
  void modeSelected(int mode) override { modes.push_back(mode); }
};

TEST_F(ToolBarTest, ModeBarSelectsOneModeAndSlides) {
  FakeModePage modePage;
  // The 54-point mode bar sits just above the tool bar, at 568 - 108.
  auto modes = std::make_shared<CameraModeBar>(kit::Rect(0, 568 - 108, 320, 54), &modePage);
  window->addSubview(modes);
  // The bar starts in mode 1 with that button disabled. Its container is translated down by its
  // own 54 points, out of sight.
  EXPECT_EQ(modes->getCameraMode(), 1);
  EXPECT_FALSE(modes->button(1)->isEnabled());
  EXPECT_EQ(modes->container()->transform(), kit::AffineTransform::translation(0, 54));

  bool opened = false;
  // Opening animates the container back to identity, and the completion has run by 0.3 s.
  modes->switchModeBar(true, [&] { opened = true; });
  advance(0.3);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(modes->container()->transform().isIdentity());

  tapView(*modes->button(3));
  EXPECT_EQ(modes->getCameraMode(), 3);
  EXPECT_TRUE(modes->button(1)->isEnabled());
  // Selecting a mode enables the previous button and disables the new one.
  EXPECT_FALSE(modes->button(3)->isEnabled());
  EXPECT_TRUE(shows(modes->button(4)->imageForState(kit::ControlStateNormal),
                    "mode_night_normal.png"));
  // Mode 7 has no button, yet it is stored and the delegate still hears it after 3.
  modes->selectModeAndFrame(7, {});
  EXPECT_EQ(modes->getCameraMode(), 7);
  EXPECT_FALSE(modes->button(3)->isEnabled());  // an unknown mode changes no button
  EXPECT_THAT(modePage.modes, ElementsAre(3, 7));
}

TEST_F(ToolBarTest, SquareBoardSlidesItsBandsInAndOut) {
  // The top band, 53 tall, starts just above the board at y -53, and the bottom band starts at y
  // 426.
  auto board = std::make_shared<QVBlackBoardView>(kit::Point{0, 0});
  window->addSubview(board);
  EXPECT_EQ(board->topBand()->frame(), kit::Rect(0, -53, 320, 53));
  EXPECT_EQ(board->bottomBand()->frame(), kit::Rect(0, 426, 320, 53));
  EXPECT_EQ(board->topBand()->backGroundStyle(), 2);
  int finished = 0;
  // Opening slides the top band to y 0 and the bottom band up by 53 to y 373. The completion runs
  // once within 0.25 s.
  board->switchSquareBoard(true, [&] { ++finished; });
  advance(0.25);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(board->topBand()->frame().origin.y, 0);
  EXPECT_EQ(board->bottomBand()->frame().origin.y, 426 - 53);
  // Closing accepts a null completion and puts the top band back at y -53.
  board->switchSquareBoard(false, nullptr);
  advance(0.25);
  EXPECT_EQ(board->topBand()->frame().origin.y, -53);
}

}  // namespace
