#include "app/editor/PaintCompose.h"

#include <gtest/gtest.h>

#include <array>

using paintselect::composeEffect;
using paintselect::tintSelectionBackground;

namespace {

using Px = std::array<uint8_t, 4>;

TEST(PaintComposeTest, TintTable) {
  struct Case {
    Px in, out;
  };
  const Case cases[] = {
      {{0, 0, 0, 255}, {0, 127, 127, 255}},          // black: only the lift
      {{255, 255, 255, 255}, {127, 255, 255, 255}},  // white: 127.5 + 127.5 fills up
      {{200, 100, 50, 255}, {100, 177, 152, 255}},   // half brightness, truncated
      {{200, 100, 50, 0}, {0, 127, 127, 255}},       // transparent: alpha scales the colour away
      {{200, 100, 50, 128}, {50, 152, 140, 255}},    // 200·128·0.5/255 = 50.2; 100·128·0.5/255 + 127.5 = 152.6
  };
  for (const Case& c : cases) {
    Px out{};
    tintSelectionBackground(c.in.data(), out.data(), 1);
    EXPECT_EQ(out, c.out) << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]) << "," << int(c.in[3]);
  }
}

TEST(PaintComposeTest, ComposeTable) {
  struct Case {
    Px photo;  // colour S, alpha c = the feathered selection
    Px effect;
    Px out;
  };
  const Case cases[] = {
      {{200, 100, 50, 0}, {9, 9, 9, 255}, {199, 99, 49, 255}},      // subject: the photo, one step darker (>> 8)
      {{200, 100, 50, 255}, {90, 90, 90, 255}, {89, 89, 89, 255}},  // background: the effect
      {{255, 255, 255, 0}, {0, 0, 0, 0}, {254, 254, 254, 255}},     // full intensity comes out as 254
      {{200, 0, 0, 102}, {0, 200, 0, 255}, {119, 79, 0, 255}},      // feathered edge: (102·E + 153·S) >> 8
      {{10, 20, 30, 51}, {110, 120, 130, 7}, {29, 39, 49, 255}},    // the effect's own alpha is ignored
  };
  for (const Case& c : cases) {
    Px out{};
    composeEffect(c.photo.data(), c.effect.data(), out.data(), 1);
    EXPECT_EQ(out, c.out) << "c=" << int(c.photo[3]);
  }
}

TEST(PaintComposeTest, ComposeWritesInPlaceOverManyPixels) {
  std::array<uint8_t, 8> photo{10, 20, 30, 0, 40, 50, 60, 255};
  const std::array<uint8_t, 8> effect{1, 1, 1, 255, 100, 110, 120, 255};
  composeEffect(photo.data(), effect.data(), photo.data(), 2);
  EXPECT_EQ(photo, (std::array<uint8_t, 8>{9, 19, 29, 255, 99, 109, 119, 255}));
}

}  // namespace
