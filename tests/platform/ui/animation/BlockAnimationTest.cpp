// View block animations and flip transitions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace {

using namespace kit;

// Each test gets a 100x100 view placed in the window from UiTest.
class BlockAnimationTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    view = std::make_shared<View>(Rect(0, 0, 100, 100));
    window->addSubview(view);
  }
  void TearDown() override {
    // The animations switch is set through a static call, so a test that turns it off would
    // otherwise leave it off for the tests after it.
    ViewAnimation::setAnimationsEnabled(true);
    UiTest::TearDown();
  }
  std::shared_ptr<View> view;
  std::vector<bool> completions;
  // The returned completion captures this and appends each finished flag to completions.
  ViewAnimation::Completion record() {
    return [this](bool finished) { completions.push_back(finished); };
  }
};

TEST_F(BlockAnimationTest, ModelChangesAtOncePresentationFollowsTheCurve) {
  // The arguments are duration, delay and options, then the changes and the completion.
  ViewAnimation::animate(1, 0, ViewAnimationOptionCurveLinear,
                         [&] {
                           view->setCenter({250, 50});
                           view->setAlpha(0);
                         },
                         record());
  // The model takes the new values as soon as the block runs.
  EXPECT_EQ(view->center(), (Point{250, 50}));
  EXPECT_EQ(view->alpha(), 0);
  advance(0.5);
  // Linear at 0.5 s of 1 s: x = 50 + 0.5 * 200 = 150 and alpha = 1 - 0.5 = 0.5.
  EXPECT_NEAR(view->presentationState().center.x, 150, 1e-9);
  EXPECT_NEAR(view->presentationState().alpha, 0.5, 1e-9);
  EXPECT_TRUE(completions.empty());
  advance(0.5);
  // One completion covers both animated properties.
  EXPECT_EQ(completions, std::vector<bool>{true});  // once for both properties
  EXPECT_EQ(view->presentationState(), view->layerState());
}

TEST_F(BlockAnimationTest, CompletionRunsWithoutAnimation) {
  struct Case {
    const char* name;
    double duration;
    bool enabled;
    bool changes;
  };
  // Zero duration, animations switched off, or a block that changes nothing: in each case no
  // animation is attached and the completion still reports true.
  for (Case c : {Case{"zero duration", 0, true, true}, Case{"animations off", 0.3, false, true},
                 Case{"nothing changed", 0.3, true, false}}) {
    SCOPED_TRACE(c.name);
    completions.clear();
    ViewAnimation::setAnimationsEnabled(c.enabled);
    // Adding 10 to the current x makes every case a real change from the value the previous case
    // left.
    double x = view->center().x + 10;
    ViewAnimation::animate(c.duration, [&] {
      if (c.changes) view->setCenter({x, 50});
    }, record());
    EXPECT_TRUE(view->animationKeys().empty());
    // The completion is checked only after the run loop has drained.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{true});
  }
}

TEST_F(BlockAnimationTest, ANewAnimationOfTheSamePropertyInterruptsTheOld) {
  std::vector<bool> second;
  ViewAnimation::animate(1, [&] { view->setCenter({250, 50}); }, record());
  advance(0.5);
  // The option starts the new animation from what is shown now rather than from the old model
  // value.
  ViewAnimation::animate(1, 0, ViewAnimationOptionBeginFromCurrentState,
                         [&] { view->setCenter({0, 50}); },
                         [&](bool f) { second.push_back(f); });
  // Interrupting the first animation sends its completion false at once.
  EXPECT_EQ(completions, std::vector<bool>{false});
  // Starts from what was shown (halfway), not from the old model value.
  EXPECT_NEAR(view->presentationState().center.x, 150, 1e-6);
  advance(1);
  EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(BlockAnimationTest, DelayShowsTheOldValue) {
  ViewAnimation::animate(0.5, 0.5, ViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); },
                         record());
  // At 0.4 s the 0.5 s delay is still running, so the old alpha of 1 is shown even though the
  // model is already 0.
  advance(0.4);
  EXPECT_EQ(view->presentationState().alpha, 1);
  advance(0.35);
  // At 0.75 s the animation is 0.25 s into its 0.5 s run, so alpha = 1 - 0.5 = 0.5.
  EXPECT_NEAR(view->presentationState().alpha, 0.5, 1e-9);
  advance(0.25);
  EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(BlockAnimationTest, AnimatedViewsTakeTouchesOnlyWhenAllowed) {
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    // The option is cast to unsigned so both arms of the conditional have the same type.
    ViewAnimation::animate(1, 0, allow ? unsigned(ViewAnimationOptionAllowUserInteraction) : 0u,
                           [&] { view->setBackgroundColor(allow ? Color::red() : Color::blue()); });
    // During the animation, hitTest returns the view only when AllowUserInteraction was given.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr) == view.get(), allow);
    advance(1);
    // Once the animation is over, the view takes touches again in both cases.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), view.get());
  }
}

TEST_F(BlockAnimationTest, ChangesMadeInsideABlockByOtherMeansAreNotTheBlocksToAnimate) {
  struct Case {
    const char* name;
    std::function<void(std::function<void()>)> inner;
    // The outer block fades alpha 1 to 0 linearly over 1 s, so it reads 0.75 at 0.25 s; a nested
    // 0.5 s linear move gives 50 + 0.5 * 150 = 125, and any change made without animation shows
    // 200 at once.
    double centerAtQuarter;  // shown centre 0.25 s into the 1 s outer block
    std::vector<bool> innerCompletions;
  };
  auto linear = unsigned(ViewAnimationOptionCurveLinear);
  for (Case c : {Case{"nested block keeps its own timing",
                      [&](auto change) { ViewAnimation::animate(0.5, 0, linear, change, record()); }, 125,
                      {true}},
                 Case{"without animation", [](auto change) { ViewAnimation::performWithoutAnimation(change); },
                      200, {}},
                 Case{"animations switched off",
                      [](auto change) {
                        // The switch is restored before the outer block returns, so the outer fade
                        // is still animated.
                        ViewAnimation::setAnimationsEnabled(false);
                        change();
                        ViewAnimation::setAnimationsEnabled(true);
                      },
                      200, {}},
                 Case{"zero duration", [](auto change) { ViewAnimation::animate(0, change); }, 200, {}}}) {
    SCOPED_TRACE(c.name);
    // The reset happens outside any block, so each case starts again from center x 50 and alpha 1.
    view->setCenter({50, 50});
    view->setAlpha(1);
    completions.clear();
    ViewAnimation::animate(1, 0, linear, [&] {
      view->setAlpha(0);
      c.inner([&] { view->setCenter({200, 50}); });
    });
    advance(0.25);
    EXPECT_NEAR(view->presentationState().alpha, 0.75, 1e-9);
    EXPECT_NEAR(view->presentationState().center.x, c.centerAtQuarter, 1e-9);
    advance(0.75);
    EXPECT_EQ(view->presentationState(), view->layerState());
    // Only the nested block has a completion, and it reports true even though the outer block runs
    // longer.
    EXPECT_EQ(completions, c.innerCompletions);  // not cut short by the outer block
  }
}

class Stack : public View {
 public:
  using View::View;
  double spread = 0;
  void layoutSubviews() override {
    // The subview at index i is placed at x = spread * i, 10x10, so b, the second subview, sits at
    // x = spread.
    for (size_t i = 0; i < subviews().size(); ++i) subviews()[i]->setFrame(Rect(spread * i, 0, 10, 10));
  }
};

TEST_F(BlockAnimationTest, LayoutSubviewsOptionAnimatesTheLayout) {
  auto stack = std::make_shared<Stack>(Rect(0, 0, 300, 10));
  window->addSubview(stack);
  auto a = std::make_shared<View>(), b = std::make_shared<View>();
  stack->addSubview(a);
  stack->addSubview(b);
  // Layout with spread 0 first puts both subviews at x 0, which is where b's animation starts.
  stack->layoutIfNeeded();
  ViewAnimation::animate(1, 0, ViewAnimationOptionLayoutSubviews | ViewAnimationOptionCurveLinear,
                         [&] {
                           stack->spread = 100;
                           stack->setNeedsLayout();
                         });
  // With the layout option, the layout runs inside the block, so b's model frame is at x 100
  // straight away.
  EXPECT_EQ(b->frame().x(), 100);
  advance(0.5);
  // b's center moves from 5 to 105, which is 55 at 0.5 s.
  EXPECT_NEAR(b->presentationState().center.x, 55, 1e-9);
}

TEST_F(BlockAnimationTest, FlipFromRightSwapsTheViewsAndShowsBothFaces) {
  auto back = std::make_shared<View>(Rect(0, 0, 100, 100));
  back->setBackgroundColor(Color::green());
  view->setBackgroundColor(Color::red());
  ViewAnimation::transitionFromView(view, back, 0.6, ViewAnimationOptionTransitionFlipFromRight,
                                    record());
  // In the model the views are swapped as soon as the call returns.
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(back->superview(), window.get());
  // First half: a picture of the old face narrows over the new one.
  ASSERT_EQ(window->subviews().size(), 2u);
  advance(0.15);
  // The last subview is the picture of the old face; a quarter of the way in (0.15 s of 0.6 s),
  // member a of its transform is near 0.75, while back's stays 0 for the whole first half.
  EXPECT_NEAR(window->subviews().back()->presentationState().transform.a, 0.75, 0.1);
  EXPECT_NEAR(back->presentationState().transform.a, 0, 1e-9);
  advance(0.3);
  // At 0.45 s, 0.15 s into the 0.3 s second half, back's member a reaches 0.5.
  EXPECT_NEAR(back->presentationState().transform.a, 0.5, 1e-9);
  advance(0.2);
  EXPECT_EQ(completions, std::vector<bool>{true});
  // When the flip ends, the picture is removed and back's transform is the identity.
  EXPECT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(back->presentationState().transform, AffineTransform::identity());
}

}  // namespace
