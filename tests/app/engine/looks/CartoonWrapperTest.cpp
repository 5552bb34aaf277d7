#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/looks/CartoonWrapper.h"
#include "app/engine/looks/FilterFactory.h"
#include "tests/support/TestEnv.h"

namespace {

// Stored w x h: dark blue-grey (50, 50, 70) left of column `edge`, warm light (230, 210,
// 180) from it on, with the given orientation.
kit::Image stepStill(int w, int h, int edge, kit::ImageOrientation orientation = kit::ImageOrientation::Up) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      const bool dark = x < edge;
      p[0] = dark ? 50 : 230;
      p[1] = dark ? 50 : 210;
      p[2] = dark ? 70 : 180;
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), w, h).withOrientation(orientation);
}

int lum(kit::RGBA8 p) { return (p.r * 299 + p.g * 587 + p.b * 114) / 1000; }

class CartoonWrapperTest : public kit_test::KitTest {};

}  // namespace

TEST_F(CartoonWrapperTest, EveryCartoonDrawsTheStillAtItsUprightSize) {
  const kit::Image still = stepStill(120, 90, 60);
  for (int id : {29, 30, 31, 33, 34, 35}) {
    SCOPED_TRACE(id);
    const kit::Image out = FilterFactory::createCPUFilter(id)->processImageInstantly(still);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.pixelWidth(), 120);
    EXPECT_EQ(out.pixelHeight(), 90);
    // Upright: the dark half stays on the left, the light half on the right.
    EXPECT_LT(lum(out.pixelAt(10, 45)), 110);
    EXPECT_GT(lum(out.pixelAt(110, 45)), 150);
  }
}

TEST_F(CartoonWrapperTest, NoCartoonForTheLineDrawingIdOrUnknownIds) {
  const kit::Image still = stepStill(40, 30, 20);
  for (int id : {32, 28, 37, 0, -1}) EXPECT_TRUE(CartoonWrapper(id).processImageInstantly(still).isEmpty()) << id;
  EXPECT_TRUE(CartoonWrapper::stagesForId(32).empty());
  // Tiny stills give nothing instead of failing.
  for (auto [w, h] : {std::pair{1, 30}, std::pair{30, 1}})
    EXPECT_TRUE(CartoonWrapper(30).processImageInstantly(stepStill(w, h, 0)).isEmpty());
}

TEST_F(CartoonWrapperTest, ChainsPerId) {
  bool canvas = false;
  const struct {
    int id;
    size_t count;
    bool canvas;
  } cases[] = {{29, 5, true}, {30, 5, true}, {31, 7, true}, {33, 1, false}, {34, 1, false}, {35, 1, false}, {36, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(CartoonWrapper::stagesForId(c.id, &canvas).size(), c.count);
    EXPECT_EQ(canvas, c.canvas);
  }
  auto rotation = std::dynamic_pointer_cast<GlintRotationFilter>(CartoonWrapper::stagesForId(31)[0]);
  ASSERT_NE(rotation, nullptr);
  EXPECT_EQ(rotation->rotationMode(), 0);
}

TEST_F(CartoonWrapperTest, InkLinesLieOnTheEdgeForUprightAndSensorStills) {
  // An upright still, and the same picture stored in the sensor's layout (Right): that
  // one skips the turn into the sensor layout and comes out upright all the same.
  const kit::Image upright = stepStill(120, 160, 60);
  for (int id : {29, 30, 31, 35}) {
    SCOPED_TRACE(id);
    const kit::Image a = CartoonWrapper(id).processImageInstantly(upright);
    const kit::Image sensor = kit::Image::fromRGBA(
        [&] {
          // Turned a quarter counter-clockwise: displayed with Right it is `upright`.
          std::vector<uint8_t> px(size_t(160) * 120 * 4);
          for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
              const kit::RGBA8 p = upright.pixelAt(119 - y, x);
              uint8_t* q = &px[(size_t(y) * 160 + size_t(x)) * 4];
              q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = p.a;
            }
          return px;
        }(),
        160, 120).withOrientation(kit::ImageOrientation::Right);
    const kit::Image b = CartoonWrapper(id).processImageInstantly(sensor);
    for (const kit::Image* out : {&a, &b}) {
      ASSERT_FALSE(out->isEmpty());
      ASSERT_EQ(out->pixelWidth(), 120);
      ASSERT_EQ(out->pixelHeight(), 160);
      // Darkest just left of the edge (the ink of the dark side), not far from it.
      int darkest = 255, at = -1;
      for (int x = 30; x < 90; ++x)
        if (lum(out->pixelAt(x, 80)) < darkest) darkest = lum(out->pixelAt(x, 80)), at = x;
      EXPECT_GE(at, 52);
      EXPECT_LE(at, 60);
      EXPECT_LT(darkest, lum(out->pixelAt(20, 80)) - 10);
    }
  }
}
