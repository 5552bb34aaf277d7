#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "app/engine/cpu/AxialTransferProcessor.h"
#include "app/engine/cpu/ThirdSizeBlur.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/looks/LookRender.h"
#include "app/engine/looks/SketchLooks.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kW = 640, kH = 852;  // upright output of an 852 x 640 sensor frame

kit::Image picture(int width, int height, const std::function<kit::RGBA8(int, int)>& colour) {
  std::vector<uint8_t> px(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const kit::RGBA8 c = colour(x, y);
      uint8_t* p = &px[(size_t(y) * width + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

kit::RGBA8 grey(int v) { return {uint8_t(v), uint8_t(v), uint8_t(v), 255}; }

// Red and green encode the position: decoding an output pixel tells where it was read.
kit::Image positions() {
  return picture(kW, kH, [](int x, int y) {
    return kit::RGBA8{uint8_t(std::lround(x * 255.0 / (kW - 1))), uint8_t(std::lround(y * 255.0 / (kH - 1))), 128, 255};
  });
}
std::pair<double, double> decode(kit::RGBA8 c) { return {c.r * (kW - 1) / 255.0, c.g * (kH - 1) / 255.0}; }

kit::Image runUpright(const std::shared_ptr<GlintFilter>& look, const kit::Image& upright) {
  return look_render::renderSensorFrame(look, look_render::sensorFrameFromUpright(upright));
}

double luma(kit::RGBA8 c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Mean and spread of the luma over a rectangle.
struct Stats {
  double mean = 0, deviation = 0, low = 255;
};
Stats stats(const kit::Image& image, int x0, int y0, int x1, int y1) {
  Stats s;
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double v = luma(image.pixelAt(x, y));
      sum += v, sq += v * v, ++n;
      s.low = std::min(s.low, v);
    }
  s.mean = sum / n;
  s.deviation = std::sqrt(std::max(0.0, sq / n - s.mean * s.mean));
  return s;
}

const int kLookIds[] = {0, 1, 2, 3, 4, 5, 9, 46, 48, 49, 50, 81, 82, 83, 84, 92, 93};

class SketchLooksTest : public kit_test::KitTest {};

}  // namespace

TEST_F(SketchLooksTest, EveryLookTurnsTheFrameAndChangesIt) {
  // A scene with soft ramps, flat patches and hard edges.
  const kit::Image scene = picture(kW, kH, [](int x, int y) {
    if ((x / 80 + y / 80) % 3 == 0) return kit::RGBA8{200, 60, 40, 255};
    return kit::RGBA8{uint8_t(x * 255 / kW), uint8_t(y * 255 / kH), uint8_t(90 + (x + y) % 60), 255};
  });
  const kit::Image frame = look_render::sensorFrameFromUpright(scene);
  for (int id : kLookIds) {
    SCOPED_TRACE("id " + std::to_string(id));
    std::shared_ptr<GlintFilter> look = FilterFactory::createGPUFilter(id);
    ASSERT_NE(look, nullptr);
    kit::Image out = look_render::renderSensorFrame(look, frame);
    ASSERT_EQ(out.pixelWidth(), kW);
    ASSERT_EQ(out.pixelHeight(), kH);
    double diff = 0;
    for (int y = 0; y < kH; y += 3)
      for (int x = 0; x < kW; x += 3) {
        const kit::RGBA8 p = out.pixelAt(x, y), q = scene.pixelAt(x, y);
        diff += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      }
    diff /= 3.0 * (kW / 3) * (kH / 3);
    if (id == 0) {
      EXPECT_LT(diff, 0.5) << "Lens is the identity";
    } else {
      EXPECT_GT(diff, 6.0) << "the look barely changes the picture";
    }
  }
}

TEST_F(SketchLooksTest, LensIsTheIdentityTurnedOrStraight) {
  const kit::Image upright = gpu_test::pattern(6, 8);
  kit::Image turned = runUpright(std::make_shared<Lens>(), upright);
  ASSERT_EQ(turned.pixelWidth(), 6);
  ASSERT_EQ(turned.pixelHeight(), 8);
  auto straightLens = std::make_shared<Lens>(0);
  kit::Image straight = look_render::renderSensorFrame(straightLens, upright);
  ASSERT_EQ(straight.pixelWidth(), 6);
  ASSERT_EQ(straight.pixelHeight(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(gpu_test::str(turned.pixelAt(x, y)), gpu_test::str(upright.pixelAt(x, y)));
      EXPECT_EQ(gpu_test::str(straight.pixelAt(x, y)), gpu_test::str(upright.pixelAt(x, y)));
    }
}

TEST_F(SketchLooksTest, DrawingsTurnFlatAreasToPaperAndEdgesDark) {
  // Two flat halves, light and mid grey, meeting at a vertical edge.
  const kit::Image halves = picture(kW, kH, [](int x, int) { return grey(x < kW / 2 ? 235 : 170); });
  for (int id : {3, 81, 92, 93}) {
    SCOPED_TRACE("id " + std::to_string(id));
    kit::Image out = runUpright(FilterFactory::createGPUFilter(id), halves);
    const Stats light = stats(out, 40, 100, kW / 2 - 40, kH - 100);
    const Stats mid = stats(out, kW / 2 + 40, 100, kW - 40, kH - 100);
    const Stats edge = stats(out, kW / 2 - 4, 100, kW / 2 + 4, kH - 100);
    EXPECT_GT(light.mean, 215);
    EXPECT_GT(mid.mean, 170 + 25) << "a flat mid tone is mostly paper";
    EXPECT_LT(edge.low, std::min(130.0, mid.mean - 60)) << "the edge is drawn";
  }
}

TEST_F(SketchLooksTest, InkLooksAreMonochromeWithDarkOutlines) {
  const kit::Image halves = picture(kW, kH, [](int x, int) {
    return x < kW / 2 ? kit::RGBA8{240, 220, 180, 255} : kit::RGBA8{60, 140, 200, 255};
  });
  for (int id : {5, 48}) {
    SCOPED_TRACE("id " + std::to_string(id));
    kit::Image out = runUpright(FilterFactory::createGPUFilter(id), halves);
    for (int x : {60, kW / 2, kW - 60}) {
      const kit::RGBA8 c = out.pixelAt(x, kH / 2);
      EXPECT_LT(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 25) << "ink on tinted paper, no colour";
    }
    EXPECT_LT(stats(out, kW / 2 - 2, 100, kW / 2 + 2, kH - 100).low, stats(out, kW - 80, 100, kW - 40, kH - 100).mean - 40);
  }
}

TEST_F(SketchLooksTest, DryInkBristlesFollowTheForms) {
  // A dark gentle ramp: its forms run across the ramp, and so must the dry-brush marks,
  // whichever way the ramp lies in the picture.
  for (bool across : {true, false}) {
    SCOPED_TRACE(across ? "ramp left to right" : "ramp top to bottom");
    const kit::Image ramp = picture(kW, kH, [&](int x, int y) { return grey(40 + (across ? x * 50 / kW : y * 50 / kH)); });
    kit::Image out = runUpright(FilterFactory::createGPUFilter(5), ramp);
    double alongX = 0, alongY = 0;
    for (int y = 100; y < kH - 100; ++y)
      for (int x = 100; x < kW - 100; ++x) {
        alongX += std::abs(luma(out.pixelAt(x + 1, y)) - luma(out.pixelAt(x, y)));
        alongY += std::abs(luma(out.pixelAt(x, y + 1)) - luma(out.pixelAt(x, y)));
      }
    // Streaks change little along their length and much across it.
    if (across)
      EXPECT_LT(alongY, alongX * 0.6);
    else
      EXPECT_LT(alongX, alongY * 0.6);
  }
}

TEST_F(SketchLooksTest, WetInkBleedsFromTheThirdSizeCopyInSlot1) {
  auto look = std::make_shared<WetInk>();
  EXPECT_FALSE(look->blurSrcImgToTexture2()) << "no frame to read: no copy";
  const kit::Image frame = look_render::sensorFrameFromUpright(gpu_test::pattern(kW, kH));
  kit::Image out = look_render::renderSensorFrame(look, frame);
  ASSERT_EQ(out.pixelWidth(), kW);
  const ThirdSizeBlur expected = thirdSizeBlur(frame.rgba(), 852, 640);
  kit::Image copy = gpu_test::readTexture(look->getInputTexture(1), expected.width, expected.height);
  for (auto [x, y] : {std::pair{0, 0}, {100, 50}, {283, 212}}) {
    const uint8_t* e = &expected.rgba[(size_t(y) * expected.width + x) * 4];
    const kit::RGBA8 c = copy.pixelAt(x, y);
    EXPECT_EQ(gpu_test::str(c), gpu_test::str(kit::RGBA8{e[0], e[1], e[2], 255})) << x << "," << y;
  }
}

TEST_F(SketchLooksTest, MirrorIsSymmetric) {
  kit::Image out = runUpright(FilterFactory::createGPUFilter(82), positions());
  for (int y = 0; y < kH; y += 17)
    for (int x = 0; x < kW / 2; x += 13) {
      ASSERT_EQ(gpu_test::str(out.pixelAt(x, y)), gpu_test::str(out.pixelAt(kW - 1 - x, y))) << x << "," << y;
      EXPECT_EQ(gpu_test::str(out.pixelAt(x, y)), gpu_test::str(positions().pixelAt(x, y)));
    }
}

TEST_F(SketchLooksTest, TwirlTurnsTheMiddleAndLeavesTheCentreAndTheOutside) {
  const kit::Image source = positions();
  kit::Image out = runUpright(FilterFactory::createGPUFilter(84), source);
  const double cx = kW / 2.0, cy = kH / 2.0, radius = 0.48 * kW;
  auto turn = [&](double distance) {
    const int x = int(cx + distance), y = int(cy);
    auto [sx, sy] = decode(out.pixelAt(x, y));
    return std::atan2(sy - cy, sx - cx) - std::atan2(y + 0.5 - cy, x + 0.5 - cx);
  };
  const kit::RGBA8 centre = out.pixelAt(kW / 2, kH / 2), before = source.pixelAt(kW / 2, kH / 2);
  EXPECT_NEAR(centre.r, before.r, 2);
  EXPECT_NEAR(centre.g, before.g, 2);
  EXPECT_GT(turn(0.2 * radius), turn(0.5 * radius) + 0.3);
  EXPECT_GT(turn(0.5 * radius), turn(0.8 * radius) + 0.1);
  EXPECT_GT(turn(0.8 * radius), 0.02);
  EXPECT_EQ(gpu_test::str(out.pixelAt(5, 5)), gpu_test::str(source.pixelAt(5, 5))) << "outside the radius";
}

TEST_F(SketchLooksTest, FishEyeKeepsLinesThroughTheCentreStraightAndMagnifiesTheMiddle) {
  kit::Image out = runUpright(FilterFactory::createGPUFilter(49), positions());
  const double cx = kW / 2.0, cy = kH / 2.0;
  for (double angle : {0.3, 1.2, 2.5, 4.0}) {
    for (double r : {120.0, 200.0, 280.0}) {
      const int x = int(cx + r * std::cos(angle)), y = int(cy + r * std::sin(angle));
      auto [sx, sy] = decode(out.pixelAt(x, y));
      const double outAngle = std::atan2(y + 0.5 - cy, x + 0.5 - cx), srcAngle = std::atan2(sy - cy, sx - cx);
      EXPECT_NEAR(std::remainder(srcAngle - outAngle, 2 * M_PI), 0, 0.04) << angle << " " << r;
      EXPECT_LT(std::hypot(sx - cx, sy - cy), r * 0.85) << "the middle is magnified";
    }
  }
}

TEST_F(SketchLooksTest, PaintAndSkinSofteningFlattenNoiseAndKeepEdges) {
  // A noisy patch (grain of +-20 levels) beside a dark flat half: a hard edge.
  const kit::Image noisy = picture(kW, kH, [](int x, int y) {
    if (x >= kW / 2) return grey(40);
    const int n = int((unsigned(x * 7919 + y * 104729) * 2654435761u) >> 27) - 16;
    return kit::RGBA8{uint8_t(170 + n), uint8_t(140 + n), uint8_t(120 + n), 255};
  });
  const Stats before = stats(noisy, 100, 100, 220, 700);
  for (int id : {4, 9}) {
    SCOPED_TRACE("id " + std::to_string(id));
    kit::Image out = runUpright(FilterFactory::createGPUFilter(id), noisy);
    EXPECT_LT(stats(out, 100, 100, 220, 700).deviation, before.deviation * 0.6);
    // Three pixels either side of the edge keep their sides.
    const double left = luma(out.pixelAt(kW / 2 - 3, kH / 2)), right = luma(out.pixelAt(kW / 2 + 2, kH / 2));
    EXPECT_GT(left - right, 80) << left << " vs " << right;
  }
}

TEST_F(SketchLooksTest, CartoonAndEdgeLooks) {
  // A smooth horizontal ramp with a dark square in it.
  const kit::Image ramp = picture(kW, kH, [](int x, int y) {
    if (x > 250 && x < 390 && y > 350 && y < 500) return grey(30);
    return kit::RGBA8{uint8_t(40 + x * 200 / kW), uint8_t(60 + x * 150 / kW), 120, 255};
  });
  // Toon: few colours along the ramp, a dark outline round the square.
  for (int id : {1}) {
    SCOPED_TRACE("id " + std::to_string(id));
    kit::Image out = runUpright(FilterFactory::createGPUFilter(id), ramp);
    std::vector<int> levels;
    for (int x = 0; x < kW; ++x) levels.push_back(int(luma(out.pixelAt(x, 200)) / 3));
    std::sort(levels.begin(), levels.end());
    EXPECT_LE(std::unique(levels.begin(), levels.end()) - levels.begin(), 12);
    EXPECT_LT(luma(out.pixelAt(250, 420)), 60);
  }
  // Laplacian: flat and smooth areas black, the square's outline bright.
  kit::Image edges = runUpright(FilterFactory::createGPUFilter(50), ramp);
  EXPECT_LT(stats(edges, 40, 40, 200, 300).mean, 12);
  EXPECT_GT(stats(edges, 248, 380, 253, 470).mean, 90);
  // Sensor noise on a flat wall stays dark instead of a speckled edge map, and the same
  // scene at twice the size lights its outline as brightly.
  const kit::Image noisyWall = picture(kW, kH, [](int x, int y) {
    return grey(120 + int((unsigned(x * 7919 + y * 104729) * 2654435761u) >> 28) - 8);
  });
  EXPECT_LT(stats(runUpright(FilterFactory::createGPUFilter(50), noisyWall), 40, 40, kW - 40, kH - 40).mean, 8);
  // A dark band with soft sides (as a lens draws them: three pixels wide at preview size,
  // six on the twice-as-large picture).
  double peaks[2] = {0, 0};
  for (int scale : {1, 2}) {
    const kit::Image band = picture(scale * kW, scale * kH, [&](int x, int) {
      const double u = double(x) / scale, inside = std::clamp(std::min(u - 250, 390 - u) / 3.0, 0.0, 1.0);
      return grey(int(std::lround(200 - 150 * inside)));
    });
    kit::Image out = runUpright(FilterFactory::createGPUFilter(50), band);
    ASSERT_EQ(out.pixelWidth(), scale * kW);
    for (int x = scale * 240; x < scale * 262; ++x)
      peaks[scale - 1] = std::max(peaks[scale - 1], stats(out, x, scale * 400, x + 1, scale * 450).mean);
  }
  EXPECT_GT(peaks[0], 90);
  EXPECT_NEAR(peaks[1], peaks[0], 0.25 * peaks[0]);
  // Channel split: a grey edge gets coloured fringes, flat grey stays grey.
  const kit::Image greyEdge = picture(kW, kH, [](int x, int) { return grey(x < kW / 2 ? 60 : 200); });
  kit::Image split = runUpright(FilterFactory::createGPUFilter(83), greyEdge);
  const kit::RGBA8 fringe = split.pixelAt(kW / 2 + 3, kH / 2), flat = split.pixelAt(50, kH / 2);
  EXPECT_GT(std::abs(fringe.r - fringe.b), 80);
  EXPECT_LE(std::abs(flat.r - flat.b), 2);
}

// Spread of the row means and of the column means of the luma over a rectangle: regular
// stripes across the picture show in one of them, a drawn texture averages out in both.
std::pair<double, double> lineMeanSpreads(const kit::Image& image, int x0, int y0, int x1, int y1) {
  auto spread = [](const std::vector<double>& v) {
    double sum = 0, sq = 0;
    for (double m : v) sum += m, sq += m * m;
    const double mean = sum / double(v.size());
    return std::sqrt(std::max(0.0, sq / double(v.size()) - mean * mean));
  };
  std::vector<double> rows(size_t(y1 - y0), 0), columns(size_t(x1 - x0), 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double v = luma(image.pixelAt(x, y));
      rows[size_t(y - y0)] += v / (x1 - x0);
      columns[size_t(x - x0)] += v / (y1 - y0);
    }
  return {spread(rows), spread(columns)};
}

TEST_F(SketchLooksTest, CrayonPreviewAndSavedPictureAreTexturedWithoutStripesOrClippedReds) {
  // A clear sky (flat light blue) over a red ramp with a dark square in it.
  const kit::Image scene = picture(kW, kH, [](int x, int y) {
    if (y < 400) return kit::RGBA8{170, 200, 235, 255};
    if (x > 250 && x < 390 && y > 550 && y < 700) return grey(30);
    return kit::RGBA8{uint8_t(150 + x * 100 / kW), 40, 45, 255};
  });
  Stats sky[2];
  for (int i : {0, 1}) {
    const int id = i == 0 ? 2 : 95;  // the back camera's preview and result, the front's result
    SCOPED_TRACE("id " + std::to_string(id));
    kit::Image out = runUpright(FilterFactory::createGPUFilter(id), scene);
    ASSERT_EQ(out.pixelWidth(), kW);
    sky[i] = stats(out, 40, 40, kW - 40, 360);
    EXPECT_GT(sky[i].deviation, 3) << "crayon strokes and paper show in a flat area";
    const auto [rows, columns] = lineMeanSpreads(out, 40, 40, kW - 40, 360);
    EXPECT_LT(rows, 0.3 * sky[i].deviation) << "no horizontal stripes";
    EXPECT_LT(columns, 0.3 * sky[i].deviation) << "no vertical stripes";
    // Reds stay red and keep their ramp instead of clipping to one flat red.
    double left = 0, right = 0;
    for (int y = 420; y < 540; ++y)
      for (int x = 20; x < 120; ++x) {
        const kit::RGBA8 l = out.pixelAt(x, y), r = out.pixelAt(x + 500, y);
        EXPECT_GT(l.r, l.g);
        left += l.r, right += r.r;
      }
    EXPECT_GT(right - left, 100 * 120 * 25.0);
    EXPECT_LT(luma(out.pixelAt(250, 620)), 70) << "outlined";
  }
  EXPECT_NEAR(sky[0].mean, sky[1].mean, 8) << "preview and saved picture agree";
}

TEST_F(SketchLooksTest, NearNeutralGreysStayGrey) {
  // A sky-like ramp of greys with a faint cool tint: the stepped looks must not split it
  // into blotches of cyan, lavender or pink.
  const kit::Image sky = picture(kW, kH, [](int, int y) {
    const int v = 90 + y * 150 / kH;
    return kit::RGBA8{uint8_t(v), uint8_t(v + 2), uint8_t(v + 5), 255};
  });
  for (int id : {1, 2, 46}) {
    SCOPED_TRACE("id " + std::to_string(id));
    kit::Image out = runUpright(FilterFactory::createGPUFilter(id), sky);
    int worst = 0;
    for (int y = 20; y < kH - 20; y += 3)
      for (int x = 20; x < kW - 20; x += 7) {
        const kit::RGBA8 c = out.pixelAt(x, y);
        worst = std::max(worst, std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}));
      }
    EXPECT_LT(worst, 16);
  }
}

TEST_F(SketchLooksTest, FocusMasksFollowTheTiltShiftBlend) {
  // Black picture: the mask shows the blend weight as its veil. The blend of a black
  // picture with a white blurred copy shows the same weight at full scale.
  constexpr int w = 120, h = 90;
  const kit::Image black = kit::Image::filled(w, h, kit::RGBA8{0, 0, 0, 255});
  std::vector<uint8_t> blackPx(size_t(w) * h * 4, 0), white(size_t(w) * h * 4, 255), cpu(size_t(w) * h * 4);
  AxialTransferProcessor blend;
  blend.attach(white.data(), w, h);

  struct Case {
    const char* name;
    std::shared_ptr<FocusMask> mask;
    std::function<void(FocusMask&)> set;
    std::function<void()> reference;
  };
  const float cx = 50, cy = 40, theta = 0.6f;
  const Case cases[] = {
      {"round", std::make_shared<GrayRoundFilter>(),
       [&](FocusMask& m) { static_cast<GrayRoundFilter&>(m).setCenter(cx, cy, 12, 52); },
       [&] { blend.blurRound(blackPx.data(), cpu.data(), w, h, cx, cy, 12, 52); }},
      {"oval", std::make_shared<GrayOvalFilter>(),
       [&](FocusMask& m) { static_cast<GrayOvalFilter&>(m).setCenter(cx, cy, 10, 40, 1.5f, theta); },
       [&] { blend.blurEllipse(blackPx.data(), cpu.data(), w, h, 1.5f, cx, cy, theta, 10, 40); }},
      {"band", std::make_shared<GrayParallelFilter>(),
       [&](FocusMask& m) { static_cast<GrayParallelFilter&>(m).setCenter(cx, cy, 8, 38, theta); },
       [&] { blend.blurParallel(blackPx.data(), cpu.data(), w, h, cx, cy, theta, 8, 38); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.mask->setImageWidthAndHeight(w, h);
    c.set(*c.mask);
    c.reference();
    kit::Image out = look_render::renderSensorFrame(c.mask, black);
    ASSERT_EQ(out.pixelWidth(), w);
    ASSERT_EQ(out.pixelHeight(), h);
    double worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double weight = out.pixelAt(x, y).r / (255.0 * kFocusMaskVeil);
        worst = std::max(worst, std::abs(weight - cpu[(size_t(y) * w + x) * 4] / 255.0));
      }
    EXPECT_LT(worst, 0.03);
  }
  // A new centre shows on the next render of the same mask.
  auto round = std::static_pointer_cast<GrayRoundFilter>(cases[0].mask);
  round->setCenter(10, 10, 5, 6);
  kit::Image moved = look_render::renderSensorFrame(round, black);
  EXPECT_EQ(int(moved.pixelAt(10, 10).r), 0);
  EXPECT_GT(int(moved.pixelAt(50, 40).r), 120);
}
