// Scroll views: paging by drags, deceleration, zooming, content touches, nesting, and
// the page control.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/platform/ui/scroll/ScrollSupport.h"

namespace {

using namespace kit;
using Log = std::vector<std::string>;

class ScrollViewTest : public kit_test::ScrollTest {
 protected:
  void SetUp() override {
    ScrollTest::SetUp();
    scroll = std::make_shared<ScrollView>(kit::Rect(0, 0, 320, 400));
    scroll->setDelegate(&log);
    window->addSubview(scroll);
  }
  std::shared_ptr<ScrollView> scroll;
  kit_test::ScrollLog log;
};

TEST_F(ScrollViewTest, PagingByDragsLandsOnPageBoundaries) {
  scroll->setPagingEnabled(true);
  scroll->setContentSize({960, 400});
  // A quick flick to the left: the next page.
  drag({250, 200}, {170, 200});
  EXPECT_EQ(log.take(), (Log{"willBeginDragging", "scroll", "endDragging:decelerate",
                             "willBeginDecelerating"}));
  EXPECT_TRUE(scroll->isDecelerating());
  advance(ScrollView::kPageSnapDuration + 0.05);
  EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
  EXPECT_EQ(log.take(), (Log{"scroll", "endDecelerating"}));

  // A slow, short drag springs back to the same page.
  drag({200, 200}, {120, 200}, 4, 0.02, false);
  advance(1);
  move({119, 200});
  up({119, 200});
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));

  // A slow drag past the middle goes on; at the last page a further drag stays there.
  drag({300, 200}, {100, 200}, 8, 0.2);
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{640, 0}));
  drag({300, 200}, {60, 200});
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{640, 0}));
  // Back to the first page one page at a time.
  drag({60, 200}, {300, 200});
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
}

TEST_F(ScrollViewTest, APageReachedByTheDragItselfStillEndsDecelerating) {
  // A pager that does not bounce: the drag stops dead on the first page's edge, so the
  // release has nothing left to move, yet the page change must still be announced.
  scroll->setPagingEnabled(true);
  scroll->setBounces(false);
  scroll->setContentSize({960, 400});
  for (bool flick : {false, true}) {
    SCOPED_TRACE(flick);
    scroll->setContentOffset({320, 0});
    log.take();
    if (flick) {
      drag({20, 200}, {380, 200});
    } else {
      drag({20, 200}, {380, 200}, 6, 0.02, false);
      advance(1);
      up({380, 200});
    }
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    advance(ScrollView::kPageSnapDuration + 0.05);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(log.calls.back(), "endDecelerating");
  }
  // Back where it started: no page change, nothing to announce.
  log.take();
  drag({100, 200}, {200, 200}, 6, 0.02, false);
  advance(1);
  move({100, 200});
  advance(1);
  up({100, 200});
  EXPECT_EQ(log.calls.back(), "endDragging");
}

TEST_F(ScrollViewTest, AReleaseAtRestDoesNotDecelerate) {
  scroll->setPagingEnabled(true);
  scroll->setContentSize({960, 400});
  scroll->setPagingEnabled(false);
  drag({200, 200}, {100, 200}, 4, 0.02, false);
  advance(1);
  move({100.5, 200});
  advance(1);
  up({100.5, 200});
  EXPECT_EQ(log.calls.back(), "endDragging");
  EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, FlickDeceleratesOnTheClockAndStopsInsideTheContent) {
  scroll->setContentSize({320, 4000});
  drag({160, 350}, {160, 250}, 5, 0.01);  // 2000 points per second upwards
  Point released = scroll->contentOffset();
  advance(0.2);
  EXPECT_GT(scroll->contentOffset().y, released.y + 100);
  advance(5);
  EXPECT_EQ(log.calls.back(), "endDecelerating");
  double y = scroll->contentOffset().y;
  EXPECT_GT(y, 500);
  EXPECT_LE(y, 3600);
  // Against the end: stops at the last offset.
  scroll->setContentOffset({0, 3550});
  drag({160, 350}, {160, 250}, 5, 0.01);
  advance(5);
  EXPECT_EQ(scroll->contentOffset().y, 3600);
}

TEST_F(ScrollViewTest, OffsetsInCodeAreNotClampedButDragsKeepToTheInsets) {
  scroll->setContentSize({320, 800});
  scroll->setContentOffset({-50, 5000});
  EXPECT_EQ(scroll->contentOffset(), (Point{-50, 5000}));
  scroll->setContentOffset({0, 0});
  scroll->setContentInset({-20, 0, -30, 0});  // negative insets narrow the range
  EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, 20}));
  EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 370}));
  scroll->setBounces(false);
  drag({160, 100}, {160, 300});
  EXPECT_EQ(scroll->contentOffset().y, 20);
  log.take();
  scroll->setContentOffset({0, 300}, true);
  advance(ScrollView::kAnimationDuration + 0.02);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
  EXPECT_EQ(log.calls.back(), "endScrollingAnimation");
  scroll->scrollRectToVisible(kit::Rect(0, 100, 10, 10), false);
  EXPECT_EQ(scroll->contentOffset().y, 100);
  scroll->scrollRectToVisible(kit::Rect(0, 120, 10, 10), false);  // already visible
  EXPECT_EQ(scroll->contentOffset().y, 100);
}

TEST_F(ScrollViewTest, OffsetAndInsetChangedInABlockAnimateTheShownOffset) {
  scroll->setContentSize({320, 800});
  ViewAnimation::animate(0.3, 0, ViewAnimationOptionCurveLinear, [&] {
    scroll->setContentOffset({0, 100});
    scroll->setContentInset({-40, 0, -40, 0});
  });
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
  EXPECT_EQ(scroll->contentInset().top, -40);
  advance(0.15);
  EXPECT_NEAR(scroll->presentationState().bounds.y(), 50, 1e-9);
  advance(0.15);
  EXPECT_EQ(scroll->presentationState().bounds.y(), 100);
}

TEST_F(ScrollViewTest, ZoomToRectReachesTheScaleAndOffset) {
  auto image = std::make_shared<View>(kit::Rect(0, 0, 320, 400));
  scroll->addSubview(image);
  scroll->setContentSize({320, 400});
  scroll->setMaximumZoomScale(3);
  log.zoomView = image.get();
  scroll->zoomToRect(kit::Rect(100, 100, 160, 200), true);
  EXPECT_EQ(log.take(), Log{"willBeginZooming"});
  advance(ScrollView::kAnimationDuration / 2);
  EXPECT_GT(scroll->zoomScale(), 1);
  EXPECT_LT(scroll->zoomScale(), 2);
  advance(ScrollView::kAnimationDuration);
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentOffset(), (Point{200, 200}));
  EXPECT_EQ(scroll->contentSize(), (Size{640, 800}));
  EXPECT_EQ(image->frame(), kit::Rect(0, 0, 640, 800));
  EXPECT_EQ(log.calls.back(), "endZooming");
  EXPECT_EQ(log.endZoomScale, 2);
  // Towards a corner beyond the maximum: clamped scale, offset kept inside the content.
  scroll->zoomToRect(kit::Rect(0, 0, 50, 50), false);
  EXPECT_EQ(scroll->zoomScale(), 3);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  scroll->setZoomScale(1);
  EXPECT_EQ(scroll->contentSize(), (Size{320, 400}));
}

TEST_F(ScrollViewTest, PinchZoomsAboutTheFingersAndSpringsBackInsideTheLimits) {
  auto image = std::make_shared<View>(kit::Rect(0, 0, 320, 400));
  scroll->addSubview(image);
  scroll->setContentSize({320, 400});
  scroll->setMaximumZoomScale(2);
  log.zoomView = image.get();
  auto fingers = [&](TouchPhase phase, double spread) {
    Application::shared().sendTouches({{1, phase, {160 - spread, 200}}, {2, phase, {160 + spread, 200}}});
  };
  fingers(TouchPhase::Began, 50);
  for (double s = 60; s <= 150; s += 10) {
    advance(0.02);
    fingers(TouchPhase::Moved, s);
  }
  EXPECT_GT(scroll->zoomScale(), 2);  // past the maximum while the fingers pull
  fingers(TouchPhase::Ended, 150);
  advance(ScrollView::kAnimationDuration + 0.02);
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(log.calls.front(), "willBeginZooming");
  EXPECT_EQ(log.calls.back(), "endZooming");
  EXPECT_FALSE(scroll->isZooming());
}

class ContentTouchTest : public ScrollViewTest {
 protected:
  void SetUp() override {
    ScrollViewTest::SetUp();
    scroll->setContentSize({320, 2000});
    content = std::make_shared<kit_test::RecordingView>(kit::Rect(0, 0, 320, 100));
    scroll->addSubview(content);
    button = std::make_shared<Button>(kit::Rect(0, 200, 320, 100));
    button->addTarget(nullptr, [this](Control&, const Event*) { ++clicks; }, ControlEventTouchUpInside);
    scroll->addSubview(button);
  }
  std::shared_ptr<kit_test::RecordingView> content;
  std::shared_ptr<Button> button;
  int clicks = 0;
};

TEST_F(ContentTouchTest, DelayedContentTouchesReachTapsButNotDrags) {
  tap({160, 250});
  EXPECT_EQ(clicks, 1);
  down({160, 50});
  EXPECT_TRUE(content->calls.empty());  // held back for a moment
  advance(ScrollView::kContentTouchDelay);
  EXPECT_EQ(content->phases(), "b");
  up({160, 50});
  EXPECT_EQ(content->phases(), "be");
  content->calls.clear();
  drag({160, 90}, {160, 10}, 4, 0.01);  // a drag inside the delay: the content sees nothing
  EXPECT_TRUE(content->calls.empty());
  EXPECT_GT(scroll->contentOffset().y, 0);
}

TEST_F(ContentTouchTest, UndelayedTouchesAreCancelledUnlessTheViewIsAControl) {
  scroll->setDelaysContentTouches(false);
  drag({160, 90}, {160, 20}, 4, 0.01);
  EXPECT_EQ(content->phases(), "bc");
  double afterPlainView = scroll->contentOffset().y;
  EXPECT_GT(afterPlainView, 0);
  scroll->setContentOffset({0, 0});
  advance(1);
  drag({160, 290}, {160, 210}, 4, 0.01);  // on the button: it keeps the finger
  EXPECT_EQ(scroll->contentOffset().y, 0);
  scroll->setCanCancelContentTouches(false);
  content->calls.clear();
  drag({160, 90}, {160, 20}, 4, 0.01);
  EXPECT_EQ(content->phases(), "bmmmme");
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

class Gate : public ScrollView {
 public:
  using ScrollView::ScrollView;
  bool allow = false;
  int asked = 0;
  bool touchesShouldBegin(const TouchList&, const Event&, View*) override {
    ++asked;
    return allow;
  }
};

TEST_F(ScrollViewTest, TouchesShouldBeginKeepsTheTouchFromTheContent) {
  auto gate = std::make_shared<Gate>(kit::Rect(0, 0, 320, 400));
  gate->setDelaysContentTouches(false);
  window->addSubview(gate);
  auto inside = std::make_shared<kit_test::RecordingView>(kit::Rect(0, 0, 100, 100));
  gate->addSubview(inside);
  tap({50, 50});
  EXPECT_EQ(gate->asked, 1);
  EXPECT_TRUE(inside->calls.empty());
  gate->allow = true;
  tap({50, 50});
  EXPECT_EQ(inside->phases(), "be");
}

class NestedScrollTest : public ScrollViewTest {
 protected:
  void SetUp() override {
    ScrollViewTest::SetUp();
    scroll->setPagingEnabled(true);
    scroll->setContentSize({960, 400});
    inner = std::make_shared<ScrollView>(kit::Rect(0, 0, 320, 400));
    inner->setContentSize({640, 400});
    inner->setDelegate(&innerLog);
    scroll->addSubview(inner);
  }
  std::shared_ptr<ScrollView> inner;
  kit_test::ScrollLog innerLog;
};

TEST_F(NestedScrollTest, TheInnerViewDragsUntilItsEdgeThenTheOuterTakesOver) {
  drag({250, 200}, {150, 200});
  EXPECT_GT(inner->contentOffset().x, 0);
  EXPECT_EQ(scroll->contentOffset().x, 0);
  EXPECT_EQ(log.calls, Log{});

  inner->setContentOffset({320, 0});  // at its right edge
  innerLog.take();
  drag({250, 200}, {150, 200});
  EXPECT_EQ(innerLog.calls, Log{});
  EXPECT_EQ(log.calls.front(), "willBeginDragging");
  advance(1);
  EXPECT_EQ(scroll->contentOffset().x, 320);
  EXPECT_EQ(inner->contentOffset().x, 320);

  // Away from that edge the inner one drags again.
  scroll->setContentOffset({0, 0});
  drag({150, 200}, {250, 200});
  EXPECT_LT(inner->contentOffset().x, 320);
  EXPECT_EQ(scroll->contentOffset().x, 0);
}

TEST_F(NestedScrollTest, ADisabledOuterLeavesTheDragToTheInner) {
  scroll->setScrollEnabled(false);
  inner->setContentOffset({320, 0});
  drag({250, 200}, {150, 200});
  EXPECT_GT(inner->contentOffset().x, 320);  // rubber band past its edge
  advance(1);
  EXPECT_EQ(inner->contentOffset().x, 320);
  EXPECT_EQ(scroll->contentOffset().x, 0);
}

// A pager turned by a quarter turn inside a level one: the finger moves each along its own
// axes, so a drag down the screen pages the turned one and a drag across pages the outer.
TEST_F(NestedScrollTest, ATurnedViewScrollsAlongItsOwnAxes) {
  scroll->setContentSize({640, 400});
  inner->removeFromSuperview();
  auto turned = std::make_shared<ScrollView>(kit::Rect(0, 0, 400, 320));
  turned->setTransform(AffineTransform::rotation(M_PI / 2));
  turned->setCenter({160, 200});
  turned->setPagingEnabled(true);
  turned->setContentSize({1200, 320});
  scroll->addSubview(turned);

  // Its x axis runs down the screen: a flick up shows its next page.
  drag({160, 300}, {160, 200});
  advance(1);
  EXPECT_EQ(turned->contentOffset(), (Point{400, 0}));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  drag({160, 100}, {160, 300});
  advance(1);
  EXPECT_EQ(turned->contentOffset(), (Point{0, 0}));

  // Across the screen it cannot scroll: the level pager takes that drag.
  drag({250, 200}, {150, 200});
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
  EXPECT_EQ(turned->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, PageControlStepsOnePageTowardsTheTappedSide) {
  auto pages = std::make_shared<PageControl>(kit::Rect(0, 500, 320, 36));
  pages->setNumberOfPages(3);
  window->addSubview(pages);
  int changes = 0;
  pages->addTarget(nullptr, [&](Control&, const Event*) { ++changes; }, ControlEventValueChanged);
  tap({300, 518});
  tap({300, 518});
  advance(1);
  tap({300, 518});  // already on the last page
  EXPECT_EQ(pages->currentPage(), 2);
  EXPECT_EQ(changes, 2);
  advance(1);
  tap({10, 518});
  EXPECT_EQ(pages->currentPage(), 1);
  pages->setCurrentPage(9);
  EXPECT_EQ(pages->currentPage(), 2);
}

}  // namespace
