// A scroll delegate that logs its calls, and finger drags played on the manual clock.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace kit_test {

class ScrollLog : public kit::ScrollViewDelegate {
 public:
  std::vector<std::string> calls;  // consecutive "scroll" calls are kept as one
  kit::View* zoomView = nullptr;
  double endZoomScale = 0;
  void scrollViewDidScroll(kit::ScrollView&) override {
    if (calls.empty() || calls.back() != "scroll") calls.push_back("scroll");
  }
  void scrollViewWillBeginDragging(kit::ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(kit::ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "endDragging:decelerate" : "endDragging");
  }
  void scrollViewWillBeginDecelerating(kit::ScrollView&) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(kit::ScrollView&) override { calls.push_back("endDecelerating"); }
  void scrollViewDidEndScrollingAnimation(kit::ScrollView&) override { calls.push_back("endScrollingAnimation"); }
  kit::View* viewForZoomingInScrollView(kit::ScrollView&) override { return zoomView; }
  void scrollViewWillBeginZooming(kit::ScrollView&, kit::View*) override { calls.push_back("willBeginZooming"); }
  void scrollViewDidEndZooming(kit::ScrollView&, kit::View*, double scale) override {
    calls.push_back("endZooming");
    endZoomScale = scale;
  }
  std::vector<std::string> take() {
    auto out = std::move(calls);
    calls.clear();
    return out;
  }
};

class ScrollTest : public UiTest {
 protected:
  // A finger from `a` to `b` in `steps` moves, `dt` seconds apart, then lifted.
  void drag(kit::Point a, kit::Point b, int steps = 6, double dt = 0.02, bool lift = true) {
    down(a);
    for (int i = 1; i <= steps; ++i) {
      advance(dt);
      double t = double(i) / steps;
      move({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    if (lift) up(b);
  }
};

}  // namespace kit_test
