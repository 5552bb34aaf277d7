// Screen bars, the top bars' text button, reflection buttons and notice buttons.
#include <gmock/gmock.h>

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNotifyButton.h"
#include "app/frame/QVReflectionView.h"
#include "app/frame/QVToolBar.h"
#include "app/base/QVPushStatic.h"
#include "platform/ui/TextLayout.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

using kit::Point;
using kit::Rect;

TEST_F(SkinTest, TopAndBottomBarsSpanTheScreen) {
  // With the second argument true, the top bar gets a 1 point line at y = 53 above its background;
  // with false it has only the background.
  auto top = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  EXPECT_EQ(top->frame(), Rect(0, 0, 320, 54));
  EXPECT_TRUE(shows(top->background()->image(), "top_background.png"));
  ASSERT_EQ(top->subviews().size(), 2u);
  auto* line = dynamic_cast<QVImageView*>(top->subviews()[1].get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->frame(), Rect(0, 53, 320, 1));
  EXPECT_EQ(QVTopBar::createTopBarWilthOffset({0, 0}, false)->subviews().size(), 1u);

  // The screen is set to 480 points high, so a bar of height 54 placed at 480 - 54 ends at the
  // bottom edge.
  useScreenHeight(480);
  auto bottom = QVBottomBar::createBottomBarWilthOffset({0, 480 - 54});
  EXPECT_EQ(bottom->frame(), Rect(0, 426, 320, 54));
  EXPECT_TRUE(shows(bottom->background()->image(), "bottom_background.png"));

  // Titles: every label on the bar, and nothing else.
  QVLabel* title = top->creatLabel({80, 16, 160, 22});
  // A second label, even a tiny one, also takes the title, because setTitle sets every label on
  // the bar.
  QVLabel* second = top->creatLabel({0, 0, 10, 10});
  // std::nullopt for the disabled image means the button has no disable name.
  QVButton* back = top->createButtonWithImageNormalAndOtherAndEnable(
      {0, 0, 50, 50}, "labelbutton_normal.png", "labelbutton_highlight.png", std::nullopt);
  top->setTitle("设置");
  EXPECT_EQ(title->text(), "设置");
  EXPECT_EQ(second->text(), "设置");
  // Title labels use label style 12 and centred text.
  EXPECT_EQ(title->labelStyle(), 12);
  EXPECT_EQ(title->textAlignment(), kit::TextAlignment::Center);
  EXPECT_TRUE(back->isEnabled());
  EXPECT_EQ(back->highlightName(), "labelbutton_highlight.png");
  EXPECT_FALSE(back->disableName());
  // Hiding the title hides only the labels; the back button stays visible.
  top->setTitleHidden(true);
  EXPECT_TRUE(title->isHidden());
  EXPECT_FALSE(back->isHidden());
}

TEST_F(SkinTest, LabelButtonKeepsItsAnchoredEdgeThroughTextChanges) {
  // Style 21 is the normal label style of the button, so its font measures the text.
  const kit::Font font = QVLabel::fontOfLabelStyle(21);
  auto left = std::make_shared<QVLabelButton>(Rect(0, 0, 60, 49));
  left->setLeftCenter({10, 27});
  auto right = std::make_shared<QVLabelButton>(Rect(0, 0, 60, 49));
  right->setRightCeneter({310, 27});

  // For each text the width is measured text width + 20, and each button keeps its anchored point
  // while its width changes.
  for (const char* text : {"返回", "一个长得多的标题", "OK"}) {
    double width = kit::measureText(text, font).width + 20;
    left->setLabelText(text);
    right->setLabelText(text);
    EXPECT_EQ(left->labelText(), text);
    EXPECT_EQ(left->leftCenter(), (Point{10, 27})) << text;
    EXPECT_NEAR(left->frame().width(), width, 1e-9) << text;
    EXPECT_EQ(left->frame().height(), 49);
    EXPECT_EQ(right->rightCeneter(), (Point{310, 27})) << text;
    EXPECT_NEAR(right->frame().width(), width, 1e-9) << text;
    // The visible capsule is the middle 29 points of the touch area.
    EXPECT_EQ(left->background()->frame(), Rect(0, 10, width, 29));
  }
  // Empty text leaves only the 20 point padding; with the left centre at (10, 27) the frame is at
  // x 10 and y 27 - 49 / 2 = 2.5.
  left->setLabelText("");
  EXPECT_EQ(left->frame(), Rect(10, 2.5, 20, 49));
}

TEST_F(SkinTest, LabelButtonStatesFollowTouchesAndEnabling) {
  auto button = std::make_shared<QVLabelButton>(Rect(0, 0, 60, 49));
  button->setLeftCenter({10, 27});
  button->setLabelText("返回");
  window->addSubview(button);
  // A state shows as a background image name plus a label style: normal 21, highlight 22, disabled
  // 23.
  auto look = [&](const char* image, int style) {
    return shows(button->background()->image(), image) && button->label()->labelStyle() == style;
  };
  EXPECT_TRUE(look("labelbutton_normal.png", 21));
  down({20, 27});
  EXPECT_TRUE(look("labelbutton_highlight.png", 22));
  button->setEnabled(false);
  EXPECT_TRUE(look("labelbutton_disable.png", 23));
  // Enabling again brings back the normal look even though the finger is still down.
  button->setEnabled(true);  // even while the finger is down
  EXPECT_TRUE(look("labelbutton_normal.png", 21));
  up({20, 27});
  // An unknown state such as 7 gives the normal look.
  button->switchToState(7);
  EXPECT_TRUE(look("labelbutton_normal.png", 21));

  // Skin mode 1 loads the pink_ images, with cap insets of 14 on the left and right.
  QVSkinFactory::changeSkinMode(1);
  EXPECT_TRUE(shows(button->background()->image(), "pink_labelbutton_normal.png"));
  EXPECT_EQ(button->background()->capInsets(), (kit::EdgeInsets{0, 14, 0, 14}));
}

TEST_F(SkinTest, ReflectionMirrorsTheViewsLowestPartAndFadesOut) {
  // A view red above and blue below; its reflection starts with the blue bottom row.
  QVReflectionView view(Rect(0, 0, 40, 40));
  auto top = std::make_shared<kit::View>(Rect(0, 0, 40, 20));
  top->setBackgroundColor(kit::Color::red());
  auto bottom = std::make_shared<kit::View>(Rect(0, 20, 40, 20));
  bottom->setBackgroundColor(kit::Color::blue());
  view.addSubview(top);
  view.addSubview(bottom);
  view.setReflectionHeight(30);
  view.setReflectionOffset(4);
  view.layoutIfNeeded();
  // The reflection starts 4 points below the 40 point view, so at y = 44, and is 30 points high.
  EXPECT_EQ(view.reflection()->frame(), Rect(0, 44, 40, 30));

  kit::Image image = view.reflection()->image();
  // 30 points at scale 2 gives 60 pixel rows.
  ASSERT_EQ(image.pixelHeight(), 60);  // scale 2
  // The first reflected row mirrors the view's bottom row, which is blue and nearly opaque.
  kit::RGBA8 first = image.pixelAt(20, 0);
  EXPECT_GT(first.b, 200);
  EXPECT_GT(first.a, 240);
  // Pixel row 50 is 25 points down, which mirrors view row 40 - 25 = 15 in the red half, and it
  // has mostly faded out.
  kit::RGBA8 lower = image.pixelAt(20, 50);  // 25 points down: the red part, mostly faded
  EXPECT_GT(lower.r, 150);
  EXPECT_LT(lower.a, 80);
}

TEST_F(SkinTest, ReflectionLabelButtonDimsWithoutTheControlsDisabledState) {
  QVReflectionLabelButton button(Rect(0, 0, 60, 80));
  EXPECT_TRUE(button.enabled());
  // Style 2 creates the reflection view, moves the label into it and sets the reflection offset to
  // -10.
  button.setStyle(2);
  ASSERT_NE(button.reflectionView(), nullptr);
  EXPECT_EQ(button.reflectionView()->center().y, 60);
  EXPECT_EQ(button.reflectionView()->reflectionOffset(), -10);
  EXPECT_EQ(button.label()->frame(), Rect(0, 0, 60, 15));
  EXPECT_EQ(button.label()->superview(), button.reflectionView());

  button.setAlpha(0.8);
  // The button is already enabled, so the alpha set just before, 0.8, stays.
  button.setEnabled(true);  // no change: nothing happens
  EXPECT_EQ(button.alpha(), 0.8);
  button.setEnabled(false);
  // Disabling dims the button to alpha 0.5 and stops touches, but isEnabled() still reports true;
  // only the button's own enabled() flag changed.
  EXPECT_EQ(button.alpha(), 0.5);
  EXPECT_FALSE(button.isUserInteractionEnabled());
  EXPECT_TRUE(button.isEnabled());  // the control's own state is untouched
}

namespace {
std::shared_ptr<QVPushStatic> notices() {
  // The notice set is one shared object stored in the user defaults under "app_pushStatic".
  return QVSettingManager::getUserDefaults("app_pushStatic").objectAs<QVPushStatic>();
}
}  // namespace

TEST_F(SkinTest, NoticeCountsPerIdAndLanguage) {
  auto set = notices();
  ASSERT_NE(set, nullptr);
  int posts = 0;
  auto watch = kit::NotificationCenter::defaultCenter().observe(
      QVPushStatic::kNotifyPushs, [&](const kit::Notification&) { ++posts; });
  // Each added id posts one kPushStatic notification: six ids, six posts.
  for (int id : {1, 3, 4, 5, 6, 7}) set->addNotify(id);
  EXPECT_EQ(posts, 6);
  struct Case {
    int id, count;
  };
  // Expected counts: id 0 counts every notice, id 2 counts 2, ids with a flag count 1, and unknown
  // ids such as 8 and -1 count 0.
  for (auto c : {Case{0, 6}, {1, 1}, {2, 2}, {3, 1}, {6, 1}, {7, 1}, {8, 0}, {-1, 0}})
    EXPECT_EQ(set->getNotifyStatus(c.id), c.count) << c.id;

  // In English the tips notice, id 6, counts 0, and the total drops from 6 to 5.
  setLanguage("en");  // the tips notice counts only on Chinese devices
  EXPECT_EQ(set->getNotifyStatus(0), 5);
  EXPECT_EQ(set->getNotifyStatus(6), 0);

  // These ids have no flag of their own, so removing and adding them changes no count and posts
  // nothing.
  for (int id : {0, 2, 8, -3}) {
    set->removeNotify(id);
    set->addNotify(id);
  }
  EXPECT_EQ(posts, 6);  // ids without a flag of their own change and post nothing
  // Clearing id 1 posts once and lowers id 2's count from 2 to 1.
  set->removeNotify(1);
  EXPECT_EQ(posts, 7);
  EXPECT_EQ(set->getNotifyStatus(2), 1);
}

TEST_F(SkinTest, NoticeDotsFollowTheNoticeSet) {
  auto set = notices();
  set->addNotify(6);
  // The buttons watch id 0, the total of all notices, id 6, the tips, and id 1, the update.
  auto all = std::make_shared<QVNotifyButton>(Rect(0, 0, 50, 50), 0);
  auto tips = std::make_shared<QVNotifyButton>(Rect(0, 100, 50, 50), 6);
  auto update = std::make_shared<QVNotifyButton>(Rect(0, 200, 50, 50), 1);
  window->addSubview(all);
  window->addSubview(tips);
  window->addSubview(update);
  EXPECT_FALSE(all->notifyView()->isHidden());
  EXPECT_FALSE(tips->notifyView()->isHidden());
  EXPECT_TRUE(update->notifyView()->isHidden());
  // The dot is 9x9 at (35, 6) on a 50 point button.
  EXPECT_EQ(tips->notifyView()->frame(), Rect(35, 6, 9, 9));
  EXPECT_EQ(tips->notifyView()->indexShow()->text(), "");  // a bare dot, no number

  set->addNotify(1);  // a new notice shows at once
  EXPECT_FALSE(update->notifyView()->isHidden());

  // Tapping the button for id 0 clears no notice.
  tap(*all);  // id 0 clears nothing
  EXPECT_FALSE(all->notifyView()->isHidden());
  tap(*tips);
  EXPECT_TRUE(tips->notifyView()->isHidden());
  // The total still counts the update notice, id 1, so its dot stays.
  EXPECT_FALSE(all->notifyView()->isHidden());  // the update notice remains
  tap(*update);
  // With both notices cleared, the total dot hides too.
  EXPECT_TRUE(all->notifyView()->isHidden());

  // The filter library clears its own notice.
  set->addNotify(7);
  auto library = std::make_shared<QVNotifyButton>(Rect(100, 0, 50, 50), 7);
  window->addSubview(library);
  tap(*library);
  // Tapping the id 7 button does not clear its notice, so the dot stays.
  EXPECT_FALSE(library->notifyView()->isHidden());

  // The dot's frame origin moves to the given offset.
  library->setNotifyOfffset({2, 3});
  EXPECT_EQ(library->notifyView()->frame(), Rect(2, 3, 9, 9));
  QVNotifyPotView pot(Rect(0, 0, 9, 9), 3);
  // A pot with index 3 shows the number, and index 0 shows no text.
  EXPECT_EQ(pot.indexShow()->text(), "3");
  pot.setIndex(0);
  EXPECT_EQ(pot.indexShow()->text(), "");
}
