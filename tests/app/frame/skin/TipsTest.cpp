// Tips, toasts and bubbles: layout by the message, removal on the manual clock, and
// exactly one removal notice.
#include <gmock/gmock.h>

#include "app/frame/QVBubbleTips.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVTips.h"
#include "platform/ui/TextLayout.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

using kit::Point;
using kit::Rect;

namespace {

// Counts the removal notices of tips and bubbles separately, so the tests can demand exactly one
// notice per removal.
struct Removals : QVTipsDelegate, QVBubbleTipsDelegate {
  int tips = 0, bubbles = 0;
  void tipsWillRemove(QVTips&) override { ++tips; }
  void bubbleTipsWillRemove(QVBubbleTips&) override { ++bubbles; }
};

// The tip widths below are this measured width plus a fixed padding.
double measuredWidth(const char* text, int style) {
  return kit::measureText(text, QVLabel::fontOfLabelStyle(style)).width;
}

}  // namespace

class TipsTest : public SkinTest {
 protected:
  std::shared_ptr<QVTips> showTip(int type, Point origin) {
    auto tip = std::make_shared<QVTips>();
    tip->initWithTypeAndOffset(type, origin);
    tip->setDelegate(&removals);
    window->addSubview(tip);
    return tip;
  }
  // A member of the fixture, so the delegate pointer given to each tip stays valid for the whole
  // test.
  Removals removals;
};

TEST_F(TipsTest, TipIsSizedToItsWordAndGoesAfterTwoSecondsWithOneNotice) {
  auto tip = showTip(3, {60, 0});
  const double imageHeight = kit::Image::named("common_tips.png").size().height;
  // Type 3 shows its word in style 11; the width is that text width plus 18, and the height is
  // that of the background picture.
  EXPECT_EQ(tip->frame(), Rect(60, 0, measuredWidth("关闭", 11) + 18, imageHeight));
  EXPECT_EQ(tip->description(), "关闭");
  EXPECT_EQ(tip->imageView()->frame(), tip->bounds());
  EXPECT_EQ(tip->imageView()->capInsets(), (kit::EdgeInsets{10, 5, 10, 5}));
  EXPECT_EQ(tip->label()->frame().width(), tip->bounds().width());

  // Removal falls at 2 s: the tip is still there at 1.9 s and gone at 2.1 s.
  advance(1.9);
  EXPECT_EQ(tip->superview(), window.get());
  advance(0.2);
  EXPECT_EQ(tip->superview(), nullptr);
  EXPECT_EQ(removals.tips, 1);
  tip->clearTips();  // a late clear sends nothing more
  EXPECT_EQ(removals.tips, 1);
}

TEST_F(TipsTest, ClearTipsRemovesAtOnceWithExactlyOneNotice) {
  auto tip = showTip(4, {0, 0});
  // Clearing at 1 s removes the tip at once, and the later 2 s timer adds no second notice.
  advance(1);
  tip->clearTips();
  EXPECT_EQ(tip->superview(), nullptr);
  EXPECT_EQ(removals.tips, 1);
  advance(5);
  EXPECT_EQ(removals.tips, 1);
}

TEST_F(TipsTest, TipDelaysAndTypesOutsideTheTable) {
  // Without a delay the tip goes at the next turn of the run loop.
  auto quick = std::make_shared<QVTips>();
  quick->setDelegate(&removals);
  // initWithTypeAndFrame sets no delay, so advance(0) already sends the notice, even though the
  // tip was never added to a window.
  quick->initWithTypeAndFrame(9, {0, 0, 20, 20});
  advance(0);
  EXPECT_EQ(removals.tips, 1);

  auto longer = std::make_shared<QVTips>();
  longer->setDelegate(&removals);
  // The explicit 5 s delay: no notice at 4.9 s, one at 5.1 s.
  longer->initWithTypeAndOffsetWithtimes(7, {0, 0}, 5);
  advance(4.9);
  EXPECT_EQ(removals.tips, 1);
  advance(0.2);
  EXPECT_EQ(removals.tips, 2);

  // An unknown type is the background alone.
  auto plain = showTip(42, {10, 10});
  EXPECT_EQ(plain->label(), nullptr);
  EXPECT_EQ(plain->description(), "");
  EXPECT_EQ(plain->frame().size, kit::Image::named("common_tips.png").size());
}

TEST_F(TipsTest, LargeTipPutsTheArrowBeforeTheText) {
  auto tip = std::make_shared<QVTipsLarge>();
  tip->initWithTypeAndOffset(0, {10, 100});
  ASSERT_NE(tip->waitView(), nullptr);
  double arrow = tip->waitView()->bounds().width();
  // The arrow's centre x is half its width truncated to an integer (an arrow 15 wide gives 7),
  // with y at 23.
  EXPECT_EQ(tip->waitView()->center(), (Point{double(int(arrow / 2)), 23}));
  // Width = text width in style 18 + 9 + arrow width + 2, and the label starts at arrow width + 2.
  EXPECT_NEAR(tip->frame().width(), measuredWidth("滑动进相册", 18) + 9 + arrow + 2, 1e-9);
  EXPECT_EQ(tip->frame().height(), kit::Image::named("photo_silder.png").size().height);
  EXPECT_EQ(tip->label()->frame().x(), arrow + 2);
  EXPECT_EQ(tip->label()->textAlignment(), kit::TextAlignment::Left);
  EXPECT_EQ(tip->imageView()->capInsets(), (kit::EdgeInsets{10, 5, 10, 10}));
}

// An empty text gives 44 by 25, and y = 500 − 12.5 = 487.5; alignment 1 puts the left edge at the
// point, 2 the right edge (309 − 44 = 265), 3 the centre (160 − 22 = 138), while 9 leaves the
// frame at the origin with a left part of zero width.
TEST_F(TipsTest, BubbleSizeAndPlacementByAlignment) {
  struct Case {
    int alignment;
    Point point;
    Rect frame;
    double leftWidth;
  };
  // An empty text gives the smallest bubble, 44 x 25.
  const Case cases[] = {
      {1, {11, 500}, {11, 487.5, 44, 25}, 22},
      {2, {309, 500}, {265, 487.5, 44, 25}, 22},
      {3, {160, 500}, {138, 487.5, 44, 25}, 22},
      {9, {160, 500}, {0, 0, 44, 25}, 0},
  };
  for (const auto& c : cases) {
    auto bubble = std::make_shared<QVBubbleTips>();
    bubble->initWithAlignmentAndPointAndText(c.alignment, c.point, "");
    EXPECT_EQ(bubble->frame(), c.frame) << c.alignment;
    EXPECT_EQ(bubble->leftBG()->frame().width(), c.leftWidth) << c.alignment;
  }

  auto worded = std::make_shared<QVBubbleTips>();
  worded->initWithAlignmentAndPointAndText(1, {11, 500}, "点这里可以编辑照片");
  // The width is the text width plus 18, and the right part takes all of it except the left part's
  // 22.
  double width = measuredWidth("点这里可以编辑照片", 11) + 18;
  EXPECT_NEAR(worded->frame().width(), width, 1e-9);
  EXPECT_NEAR(worded->rightBG()->frame().width(), width - 22, 1e-9);
  EXPECT_EQ(worded->label()->frame().y(), -2);
}

TEST_F(TipsTest, BubbleFadesAwayByItselfOrAtOnceWhenCleared) {
  auto fading = std::make_shared<QVBubbleTips>();
  fading->setDelegate(&removals);
  fading->initWithAlignmentAndPointAndText(3, {160, 500}, "拼图");
  window->addSubview(fading);
  // At 1.0 s the bubble is still shown but already fading; by 2.1 s it is removed with one notice.
  advance(1.0);
  EXPECT_EQ(fading->superview(), window.get());
  EXPECT_LT(fading->presentationState().alpha, 1.0);
  advance(1.1);
  EXPECT_EQ(fading->superview(), nullptr);
  EXPECT_EQ(removals.bubbles, 1);

  auto cleared = std::make_shared<QVBubbleTips>();
  cleared->setDelegate(&removals);
  cleared->initWithAlignmentAndPointAndText(2, {309, 500}, "分享");
  window->addSubview(cleared);
  advance(0.5);
  // Clearing removes it at once, and its later timer sends no second notice, so the total stays at
  // 2.
  cleared->clearBubbleTips();
  EXPECT_EQ(cleared->superview(), nullptr);
  advance(3);
  EXPECT_EQ(removals.bubbles, 2);
}

TEST_F(TipsTest, SquareToastFadesAndLeavesRemovalToItsBlock) {
  auto toast = std::make_shared<QVSquareTips>();
  // Style 5 gives a 100 by 100 box centred on the point, with the symbol at a third of the height
  // and the text at three quarters.
  toast->initWithCenterWithStyle({160, 240}, 5);
  window->addSubview(toast);
  EXPECT_EQ(toast->frame(), Rect(110, 190, 100, 100));
  EXPECT_EQ(toast->description()->text(), "分享成功");
  EXPECT_EQ(toast->symbol()->center(), (Point{50, 100 / 3.0}));
  EXPECT_EQ(toast->description()->center(), (Point{50, 75}));
  EXPECT_TRUE(shows(toast->symbol()->image(), "square_succeed.png"));

  int ran = 0;
  toast->disappearAnimation([&] {
    ++ran;
    toast->removeFromSuperview();
  });
  // The fade waits for a pause: alpha is still 1 at 0.9 s, and the block has run by 1.6 s.
  advance(0.9);
  EXPECT_EQ(toast->presentationState().alpha, 1.0);  // still in its pause
  advance(0.7);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(toast->superview(), nullptr);

  // Without a block the faded toast stays where it is.
  auto silent = std::make_shared<QVSquareTips>();
  silent->initWithCenterWithStyle({160, 240}, 0);
  window->addSubview(silent);
  EXPECT_EQ(silent->description()->text(), "");
  EXPECT_TRUE(silent->symbol()->image().isEmpty());
  // With no block the toast fades to alpha 0 but stays in the window.
  silent->disappearAnimation(nullptr);
  advance(2);
  EXPECT_EQ(silent->superview(), window.get());
  EXPECT_EQ(silent->alpha(), 0);
}

TEST_F(TipsTest, LongTextToastGrowsByOneLinePerExtraLine) {
  auto two = std::make_shared<QVLongTextSquareTips>();
  // Style 1 takes two lines and style 2 one, so the heights differ by exactly one line of the bold
  // 16 font.
  two->initWithCenterWithStyle({160, 240}, 1);
  auto one = std::make_shared<QVLongTextSquareTips>();
  one->initWithCenterWithStyle({160, 240}, 2);
  const kit::Font font = kit::Font::boldSystemFont(16);
  double line = kit::measureText("图片尺寸非法", font).height;
  EXPECT_EQ(two->lineCount(), 2);
  EXPECT_EQ(one->lineCount(), 1);
  EXPECT_NEAR(two->frame().height() - one->frame().height(), line, 1e-9);
  // One-line width is the text width plus 20; height is line height + symbol height + 60.
  EXPECT_NEAR(one->frame().width(), kit::measureText("图片尺寸非法", font).width + 20, 1e-9);
  EXPECT_EQ(one->center(), (Point{160, 240}));
  double symbol = kit::Image::named("square_exclamation.png").size().height;
  EXPECT_NEAR(one->frame().height(), line + symbol + 60, 1e-9);
  EXPECT_EQ(two->description()->numberOfLines(), 2);

  int ran = 0;
  // The block has not run at 1.6 s but has by 2.1 s.
  one->disappearAnimation([&] { ++ran; });
  advance(1.6);
  EXPECT_EQ(ran, 0);  // a longer pause than the square toast's
  advance(0.5);
  EXPECT_EQ(ran, 1);
}
