#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/looks/LookRender.h"
#include "app/engine/looks/Manga.h"
#include "platform/foundation/Files.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

using gpu_test::uniformFloats;
using gpu_test::uniformInt;

// An upright picture: grey `level` everywhere, or with `edgeAt` > 0 grey `level` left of
// column edgeAt and `right` from it on.
kit::Image upright(int width, int height, uint8_t level, int edgeAt = 0, uint8_t right = 0) {
  std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
      const uint8_t v = edgeAt > 0 && x >= edgeAt ? right : level;
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

kit::Image render(const std::shared_ptr<GlintFilter>& look, const kit::Image& picture) {
  return look_render::renderSensorFrame(look, look_render::sensorFrameFromUpright(picture));
}

// Share of pixels darker than mid grey in a rectangle of the image.
double inkShare(const kit::Image& image, int x0, int y0, int x1, int y1) {
  int ink = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) ink += image.pixelAt(x, y).r < 128;
  return all ? double(ink) / all : 0;
}

std::shared_ptr<MangaBackground> background(const Manga& look, size_t index) {
  return std::static_pointer_cast<MangaBackground>(look.stages().at(index));
}

class MangaTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    kit_test::KitTest::SetUp();
    Manga::resetCountersForTesting();
  }
  void TearDown() override {
    Manga::resetCountersForTesting();
    kit_test::KitTest::TearDown();
  }
};

}  // namespace

TEST_F(MangaTest, CameraAndEditorPicksRotateTheirOwnBackgrounds) {
  // Six camera picks give 0..5, the seventh 0 again.
  std::vector<int> camera;
  for (int pick = 0; pick < 7; ++pick) {
    Manga::updateTakePhoto();
    camera.push_back(Manga(0, 1).flag());
  }
  EXPECT_EQ(camera, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
  EXPECT_FALSE(Manga::isEditPhoto());

  // Editor picks move the editor counter only, and serve the editor.
  Manga::updateEditPhoto();
  Manga::updateEditPhoto();
  EXPECT_TRUE(Manga::isEditPhoto());
  EXPECT_EQ(Manga(0, 0).flag(), 1);
  EXPECT_EQ(Manga::cameraCounter(), 0);
  // Back to the camera: its counter, not advanced.
  Manga::backToTakePhoto();
  EXPECT_FALSE(Manga::isEditPhoto());
  EXPECT_EQ(Manga(0, 0).flag(), 0);
  EXPECT_EQ(Manga::editorCounter(), 1);
  // An explicit background wins over the counters.
  EXPECT_EQ(Manga(3, 1).flag(), 3);
}

TEST_F(MangaTest, GraphPerBackground) {
  Manga::updateTakePhoto();  // the camera counter now gives background 0
  struct Case {
    int flag;
    size_t stages;
    const std::type_info& fifth;
  } cases[] = {{0, 6, typeid(BackGroundTexUL)}, {1, 6, typeid(BackGroundTexUL)}, {2, 7, typeid(BackGroundTex)},
               {3, 6, typeid(BackGroundTex)},   {4, 6, typeid(BackGroundTex)},   {5, 6, typeid(BackGroundTex)}};
  for (const Case& c : cases) {
    SCOPED_TRACE("background " + std::to_string(c.flag));
    Manga look(c.flag, 1);
    ASSERT_EQ(look.stages().size(), c.stages);
    EXPECT_TRUE(look.isComplete());
    const auto& s = look.stages();
    EXPECT_TRUE(typeid(*s[0]) == typeid(GrayForManga));
    EXPECT_TRUE(typeid(*s[1]) == typeid(SobelForManga));
    EXPECT_TRUE(typeid(*s[2]) == typeid(NonMaxSupress));
    EXPECT_TRUE(typeid(*s[3]) == typeid(MangaLineTrace));
    EXPECT_TRUE(typeid(*s[4]) == typeid(MangaFilter));
    EXPECT_TRUE(typeid(*s[5]) == c.fifth);
    EXPECT_NE(s[4]->getInputTexture(1), 0u);
    // Background 0 loads no image and tells the shader 0.
    EXPECT_EQ(s[5]->getInputTexture(1) != 0, c.flag != 0);
    EXPECT_EQ(uniformInt(*s[5], "flag"), c.flag);
    if (c.flag == 2) {
      EXPECT_TRUE(typeid(*s[6]) == typeid(BackGround2));
      EXPECT_NE(s[6]->getInputTexture(1), 0u);
      EXPECT_EQ(uniformInt(*s[6], "flag"), 2);
    }
    // Each stage reads only the one before it.
    EXPECT_TRUE(look.links().empty());
  }
  EXPECT_EQ(MangaBackground::backgroundName(2, 1), "mangat2-2.png");
  EXPECT_EQ(MangaBackground::backgroundName(4, 0), "mangat4.png");
}

TEST_F(MangaTest, BackgroundCoversThePageForEveryFrameSize) {
  // (frame w, h) -> (w, h) uniforms: the upright picture scaled to cover 640 x 852.
  const struct {
    int width, height;
    float w, h;
  } table[] = {{852, 640, 640, 852},   {640, 480, 640, 853.333f}, {426, 320, 640, 852},
               {1000, 1000, 852, 852}, {3264, 2448, 640, 853.333f}, {2000, 640, 640, 2000},
               {852, 1500, 1500, 852}, {4000, 3000, 640, 853.333f}};
  Manga::updateTakePhoto();
  Manga look(2, 1);
  for (const auto& row : table) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    look.setWidthAndHeight(row.width, row.height);
    for (size_t stage : {5u, 6u}) {
      auto b = background(look, stage);
      EXPECT_NEAR(uniformFloats(*b, "w")[0], row.w, 0.01);
      EXPECT_NEAR(uniformFloats(*b, "h")[0], row.h, 0.01);
    }
  }
  // An empty frame changes nothing.
  look.setWidthAndHeight(0, 640);
  EXPECT_FLOAT_EQ(uniformFloats(*background(look, 5), "w")[0], 640);
  EXPECT_NEAR(uniformFloats(*background(look, 5), "h")[0], 853.333f, 0.01);
  // Loaded at init: the back camera's frame for the first background stage, nothing yet
  // for the second.
  Manga fresh(2, 1);
  EXPECT_FLOAT_EQ(uniformFloats(*background(fresh, 5), "w")[0], 640);
  EXPECT_FLOAT_EQ(uniformFloats(*background(fresh, 5), "h")[0], 852);
  EXPECT_FLOAT_EQ(uniformFloats(*fresh.stages()[0], "oneInvWidth")[0], 1.0f / 852);
  EXPECT_FLOAT_EQ(uniformFloats(*fresh.stages()[0], "oneInvHeight")[0], 1.0f / 640);
  EXPECT_EQ(uniformInt(*fresh.stages()[4], "width"), 852);
}

TEST_F(MangaTest, HalfAndFullSizeFromTheCatalogue) {
  Manga::updateTakePhoto();
  const kit::Image frame = look_render::sensorFrameFromUpright(upright(640, 852, 200));
  const struct {
    int id, width, height;
  } cases[] = {{106, 320, 426}, {107, 640, 852}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto look = std::dynamic_pointer_cast<Manga>(FilterFactory::createGPUFilter(c.id));
    ASSERT_NE(look, nullptr);
    const kit::Image out = look_render::renderSensorFrame(look, frame);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.pixelWidth(), c.width);
    EXPECT_EQ(out.pixelHeight(), c.height);
    EXPECT_NEAR(look->stages()[0]->inputTextureSize().width, c.width, 0.01);
    EXPECT_NEAR(look->stages()[0]->inputTextureSize().height, c.height, 0.01);
  }
}

TEST_F(MangaTest, PageTonesAndLines) {
  Manga::updateTakePhoto();  // background 0: the page alone
  auto look = std::make_shared<Manga>(0, 1);
  // Light areas stay paper, dark ones go solid, mid-tones are screened (some ink, mostly
  // paper), and nothing is drawn on a flat area but the screen.
  const struct {
    uint8_t level;
    double low, high;
  } tones[] = {{235, 0.0, 0.001}, {10, 0.99, 1.0}, {150, 0.08, 0.3}, {110, 0.25, 0.6}};
  for (const auto& t : tones) {
    SCOPED_TRACE(int(t.level));
    const kit::Image out = render(look, upright(640, 852, t.level));
    ASSERT_FALSE(out.isEmpty());
    const double share = inkShare(out, 100, 100, 540, 752);
    EXPECT_GE(share, t.low);
    EXPECT_LE(share, t.high);
  }
  // A step between two light greys (both paper): an ink line along it and nothing else.
  const kit::Image step = render(look, upright(640, 852, 200, 320, 250));
  EXPECT_GT(inkShare(step, 316, 300, 324, 500), 0.1);
  EXPECT_LT(inkShare(step, 20, 300, 305, 500), 0.001);
  EXPECT_LT(inkShare(step, 335, 300, 620, 500), 0.001);
}

TEST_F(MangaTest, BackgroundsLeaveTheMiddleClear) {
  Manga::updateTakePhoto();
  const kit::Image white = upright(640, 852, 240);
  for (int flag = 1; flag < Manga::kBackgroundCount; ++flag) {
    SCOPED_TRACE(flag);
    const kit::Image out = render(std::make_shared<Manga>(flag, 1), white);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_LT(inkShare(out, 270, 340, 370, 440), 0.01);  // the subject's place
    const double border = inkShare(out, 0, 0, 640, 60) + inkShare(out, 0, 792, 640, 852) +
                          inkShare(out, 0, 0, 40, 852) + inkShare(out, 600, 0, 640, 852);
    EXPECT_GT(border, 0.04);
  }
}

TEST_F(MangaTest, MissingBackgroundImageFailsTheLookInsteadOfDrawingBlack) {
  const char* old = std::getenv("QV_RESOURCES");
  const std::string saved = old ? old : "";
  ::setenv("QV_RESOURCES", dirs().path().c_str(), 1);
  kit::Paths::reload();
  {
    Manga look(3, 1);
    EXPECT_FALSE(look.isComplete());
    EXPECT_EQ(uniformInt(*look.stages()[5], "flag"), 0);
  }
  ::setenv("QV_RESOURCES", saved.c_str(), 1);
  kit::Paths::reload();
  EXPECT_TRUE(logContains("mangat3.png"));
}

TEST_F(MangaTest, BackgroundOnALandscapePictureStaysInsideItsImage) {
  // A landscape photo in the editor: the page-shaped background must be fitted to it, not
  // read past its edges; clamped edges draw rows of constant ink down both sides.
  Manga::updateTakePhoto();
  const kit::Image white = upright(1136, 852, 240);
  for (int flag = 1; flag < Manga::kBackgroundCount; ++flag) {
    const kit::Image out = render(std::make_shared<Manga>(flag, 1), white);
    ASSERT_EQ(out.pixelWidth(), 1136);
    for (int x0 : {0, 1136 - 200}) {
      SCOPED_TRACE(std::to_string(flag) + " at " + std::to_string(x0));
      int streaks = 0;
      for (int y = 0; y < 852; ++y) {
        int low = 255, high = 0;
        for (int x = x0; x < x0 + 200; ++x) {
          low = std::min(low, int(out.pixelAt(x, y).r));
          high = std::max(high, int(out.pixelAt(x, y).r));
        }
        streaks += high - low <= 4 && low < 128;
      }
      EXPECT_LT(streaks, 852 / 20);
    }
  }
}
