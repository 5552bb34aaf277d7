/*
 * Tests View geometry and its view tree. Geometry is checked by deriving frame from center, bounds
 * and transform, and by converting points and rectangles between views. The tree tests cover
 * subview order, moving a view to another parent, and loop refusal. They also check superview and
 * window callbacks, when layout runs, autoresizing, and which view hitTest picks. The helpers
 * build small views marked with tags and compare points with a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/views/UiTestSupport.h"

using namespace kit;

namespace {

// A tolerance is needed because a rotation by M_PI / 2 leaves rounding error in the sine and
// cosine.
void expectNear(Point a, Point b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

// Lists tags in subviews() order, which these tests read bottom to top: an index past the end
// lands last, on top.
std::vector<int> tags(const View& v) {
  std::vector<int> out;
  for (auto& s : v.subviews()) out.push_back(s->tag());
  return out;
}

// A 10 by 10 view at the origin; only its tag is used to tell views apart.
ViewPtr tagged(int tag) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  v->setTag(tag);
  return v;
}

}  // namespace

// The center is the origin plus half the size: (10 + 50, 20 + 25) gives (60, 45). The bounds keep
// the size and start at zero.
TEST(ViewGeometry, FrameFollowsCenterBoundsAndTransform) {
  View v(Rect(10, 20, 100, 50));
  EXPECT_EQ(v.center(), (Point{60, 45}));
  EXPECT_EQ(v.bounds(), Rect(0, 0, 100, 50));
  // The frame origin becomes the center minus half the size: (0 - 50, 0 - 25).
  v.setCenter({0, 0});
  EXPECT_EQ(v.frame(), Rect(-50, -25, 100, 50));
  // Scaling about the centre doubles the frame around the same centre.
  v.setTransform(AffineTransform::scale(2, 2));
  EXPECT_EQ(v.frame(), Rect(-100, -50, 200, 100));
  // Bounds keep their size: the transform does not change them.
  EXPECT_EQ(v.bounds().size, (Size{100, 50}));
}

TEST(ViewGeometry, ConvertsPointsThroughOffsetsBoundsOriginsAndTransforms) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto scroller = std::make_shared<View>(Rect(20, 40, 200, 200));
  scroller->setBounds(Rect(0, 100, 200, 200));  // scrolled down by 100
  auto rotated = std::make_shared<View>(Rect(0, 100, 100, 50));
  rotated->setTransform(AffineTransform::rotation(M_PI / 2));
  root->addSubview(scroller);
  scroller->addSubview(rotated);

  // The offset is frame origin minus bounds origin: (0 + 20 - 0, 100 + 40 - 100) gives (20, 40).
  expectNear(scroller->convertPointToView({0, 100}, root.get()), {20, 40});
  expectNear(root->convertPointToView({20, 40}, scroller.get()), {0, 100});
  // The rotated view's top-left corner: centre (50, 125) in the scroller, the corner at
  // (-50, -25) from it turns to (25, -50).
  expectNear(rotated->convertPointToView({0, 0}, scroller.get()), {75, 75});
  // The scroller's (75, 75) plus the scroller's offset gives (75 + 20, 75 + 40 - 100), which is
  // (95, 15).
  expectNear(rotated->convertPointToView({0, 0}, root.get()), {95, 15});
  // Round trips, also between cousins and up to the screen.
  auto cousin = std::make_shared<View>(Rect(5, 5, 10, 10));
  root->addSubview(cousin);
  Point p{3, 7};
  expectNear(rotated->convertPointFromView(rotated->convertPointToView(p, cousin.get()), cousin.get()), p);
  expectNear(rotated->convertPointFromView(rotated->convertPointToView(p, nullptr), nullptr), p);
  // A rectangle converts to its bounding box.
  Rect r = rotated->convertRectToView(Rect(0, 0, 100, 50), scroller.get());
  // A quarter turn swaps the sides, so the 100 by 50 rectangle becomes a 50 by 100 box.
  EXPECT_NEAR(r.width(), 50, 1e-9);
  EXPECT_NEAR(r.height(), 100, 1e-9);
}

TEST(ViewTree, InsertsAtIndexAboveAndBelowAndMovesBetweenSuperviews) {
  View parent;
  auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4);
  parent.addSubview(a);
  parent.addSubview(b);
  // Index 1 puts c between a and b.
  parent.insertSubview(c, 1);
  EXPECT_EQ(tags(parent), (std::vector<int>{1, 3, 2}));
  parent.insertSubviewBelow(d, a.get());
  EXPECT_EQ(tags(parent), (std::vector<int>{4, 1, 3, 2}));
  parent.insertSubviewAbove(d, b.get());  // re-inserting a subview moves it
  EXPECT_EQ(tags(parent), (std::vector<int>{1, 3, 2, 4}));
  parent.insertSubview(b, 99);  // index past the end: on top
  EXPECT_EQ(tags(parent), (std::vector<int>{1, 3, 4, 2}));
  // From {1, 3, 4, 2}, moving a to the end gives {3, 4, 2, 1}. Moving d to the start then gives
  // {4, 3, 2, 1}.
  parent.bringSubviewToFront(a.get());
  parent.sendSubviewToBack(d.get());
  EXPECT_EQ(tags(parent), (std::vector<int>{4, 3, 2, 1}));

  View other;
  // Adding c to another view takes it out of parent first.
  other.addSubview(c);
  EXPECT_EQ(tags(parent), (std::vector<int>{4, 2, 1}));
  EXPECT_EQ(c->superview(), &other);
  EXPECT_EQ(other.viewWithTag(3), c.get());

  // A view cannot become its own ancestor's subview.
  c->addSubview(d);
  // d is now c's child, so putting c under d would make a loop. Both views keep the superview they
  // had.
  d->addSubview(std::shared_ptr<View>(c));
  EXPECT_EQ(d->superview(), c.get());
  EXPECT_EQ(c->superview(), &other);
}

// Once probe leaves scope, parent holds the only reference. The callback still runs on removal and
// sees a null superview.
TEST(ViewTree, RemovingTheLastReferenceKeepsTheViewAliveThroughItsCallbacks) {
  struct Probe : View {
    bool* moved;
    explicit Probe(bool* m) : moved(m) {}
    void didMoveToSuperview() override { *moved = superview() == nullptr; }
  };
  bool moved = false;
  View parent;
  {
    auto probe = std::make_shared<Probe>(&moved);
    parent.addSubview(probe);
  }
  parent.subviews().front()->removeFromSuperview();
  EXPECT_TRUE(moved);
  EXPECT_TRUE(parent.subviews().empty());
}

// Adding outer to a view that has no window fires no window callback. Joining the window and
// leaving it fire one each.
TEST(ViewTree, WindowCallbacksReachTheWholeSubtree) {
  struct Probe : View {
    int moves = 0;
    void didMoveToWindow() override { ++moves; }
  };
  auto window = std::make_shared<Window>(Rect(0, 0, 100, 100));
  auto outer = std::make_shared<View>();
  auto inner = std::make_shared<Probe>();
  outer->addSubview(inner);
  EXPECT_EQ(inner->moves, 0);
  window->addSubview(outer);
  EXPECT_EQ(inner->moves, 1);
  EXPECT_EQ(inner->window(), window.get());
  outer->removeFromSuperview();
  EXPECT_EQ(inner->moves, 2);
  EXPECT_EQ(inner->window(), nullptr);
}

// A new view needs layout once. A later pass happens only after setNeedsLayout; moving the center
// does not ask for one.
TEST(ViewLayout, LaysOutOncePerRequestAndAfterASizeChange) {
  struct Counting : View {
    int layouts = 0;
    using View::View;
    void layoutSubviews() override { ++layouts; }
  };
  auto v = std::make_shared<Counting>(Rect(0, 0, 100, 100));
  v->layoutIfNeeded();
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 1);
  v->setCenter({10, 10});  // moving does not ask for layout
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 1);
  v->setFrame(Rect(0, 0, 200, 100));
  v->setNeedsLayout();
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 2);
}

// The parent grows by 100 in width and 50 in height. A flexible width takes all of the width
// growth (80 to 180). Flexible left and top margins take the shift (80 to 180, 80 to 130). A view
// with no mask keeps its frame.
TEST(ViewLayout, AutoresizingFollowsTheSuperviewsSize) {
  View parent(Rect(0, 0, 100, 100));
  auto stretch = std::make_shared<View>(Rect(10, 10, 80, 20));
  stretch->setAutoresizingMask(AutoresizingFlexibleWidth);
  auto pinnedRight = std::make_shared<View>(Rect(80, 80, 10, 10));
  pinnedRight->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin);
  auto fixed = std::make_shared<View>(Rect(5, 5, 5, 5));
  parent.addSubview(stretch);
  parent.addSubview(pinnedRight);
  parent.addSubview(fixed);
  parent.setBounds(Rect(0, 0, 200, 150));
  EXPECT_EQ(stretch->frame(), Rect(10, 10, 180, 20));
  EXPECT_EQ(pinnedRight->frame(), Rect(180, 130, 10, 10));
  EXPECT_EQ(fixed->frame(), Rect(5, 5, 5, 5));
}

// front is added after back, so it is on top where they overlap. Points outside root hit nothing.
TEST(ViewHitTest, SkipsHiddenInactiveAndTransparentViewsAndHonoursOverrides) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto back = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto front = std::make_shared<View>(Rect(0, 0, 50, 50));
  root->addSubview(back);
  root->addSubview(front);
  EXPECT_EQ(root->hitTest({10, 10}, nullptr), front.get());
  EXPECT_EQ(root->hitTest({70, 70}, nullptr), back.get());
  EXPECT_EQ(root->hitTest({170, 70}, nullptr), nullptr);
  for (auto change : std::vector<std::function<void(View&)>>{
           [](View& v) { v.setHidden(true); },
           [](View& v) { v.setUserInteractionEnabled(false); },
           [](View& v) { v.setAlpha(0.005); },
       }) {
    // Each probe sits on top over (10, 10). After each change, hitTest passes over it and lands on
    // front; an alpha of 0.005 counts as transparent here.
    auto probe = std::make_shared<View>(Rect(0, 0, 50, 50));
    root->addSubview(probe);
    change(*probe);
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), front.get());
    probe->removeFromSuperview();
  }
  // A subview outside its superview's bounds is not hit through that superview.
  auto outside = std::make_shared<View>(Rect(60, 60, 80, 80));
  front->addSubview(outside);
  // front sits at the root origin, so (70, 70) lies inside outside's frame but beyond front's 50
  // by 50 bounds. The hit falls through to back.
  EXPECT_EQ(root->hitTest({70, 70}, nullptr), back.get());
}
