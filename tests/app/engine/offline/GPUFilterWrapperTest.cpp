/*
 * Tests an offline wrapper that runs a GPU look on a still picture, using a maker function that
 * the wrapper calls with the id it was built with. The maker here returns a sepia filter and the
 * input is white, so every output pixel has a known colour and can be checked on a sparse grid.
 * The tests cover the look size taken from the stored layout and its orientation tag, the instant
 * and delegate-driven queued paths, scaling past the device texture limit, and the empty result
 * when the maker gives no filter.
 */
#include <gtest/gtest.h>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintSepiaFilter.h"
#include "app/engine/offline/GPUFilterWrapper.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

namespace {

class GPUFilterWrapperTest : public kit_test::KitTest {};

// Writes the requested id into *askedFor before making the filter, so a test can see which id
// reached the maker; askedFor must outlive every call of the maker.
GPUFilterWrapper::Maker sepiaMaker(int* askedFor) {
  return [askedFor](int id) -> std::shared_ptr<GlintFilter> {
    *askedFor = id;
    return std::make_shared<GlintSepiaFilter>();
  };
}

// Every pixel of a white picture through sepia is (255, 255, 204).
void expectSepiaWhite(const kit::Image& out) {
  ASSERT_FALSE(out.isEmpty());
  // Samples about three rows and five columns; the max with 1 keeps the step positive on small
  // pictures, e.g. a height of 2 gives a step of 1 instead of 0, which would never advance.
  for (int y = 0; y < out.pixelHeight(); y += std::max(1, out.pixelHeight() / 3))
    for (int x = 0; x < out.pixelWidth(); x += std::max(1, out.pixelWidth() / 5)) {
      kit::RGBA8 p = out.pixelAt(x, y);
      ASSERT_EQ(p.r, 255);
      ASSERT_EQ(p.g, 255);
      // Blue may differ from 204 by one level either way.
      ASSERT_NEAR(p.b, 204, 1);
    }
}

}  // namespace

TEST_F(GPUFilterWrapperTest, LookSizeFollowsTheStoredLayout) {
  // A Right tag with 1500x1000 stored reports 1000x1500, and Up with 1000x1500 stored reports
  // 1500x1000, both exchanged; the Left row reports its stored 1500x1000 as is.
  const struct {
    int storedW, storedH;
    kit::ImageOrientation orientation;
    int width, height;
  } cases[] = {
      {1500, 1000, kit::ImageOrientation::Right, 1000, 1500},  // camera still: as is
      {1000, 1500, kit::ImageOrientation::Up, 1500, 1000},     // upright still: swapped
      {1500, 1000, kit::ImageOrientation::Left, 1500, 1000},
  };
  for (const auto& c : cases) {
    kit::Image image = kit::Image::filled(c.storedW, c.storedH, kit::RGBA8{1, 1, 1, 255}).withOrientation(c.orientation);
    int w = 0, h = 0;
    // Results come back through the two out-pointers; starting them at 0 makes a call that writes
    // nothing fail both checks.
    GPUFilterWrapper::lookSizeForImage(image, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST_F(GPUFilterWrapperTest, RunsTheLookInstantlyAndQueued) {
  int asked = -1;
  const kit::Image white = kit::Image::filled(8, 6, kit::RGBA8{255, 255, 255, 255});
  // A fresh wrapper runs the same white picture under each tag; the sepia colour check is the same
  // for either orientation.
  for (auto orientation : {kit::ImageOrientation::Right, kit::ImageOrientation::Up}) {
    auto op = std::make_shared<GPUFilterWrapper>(42, sepiaMaker(&asked));
    expectSepiaWhite(op->processImageInstantly(white.withOrientation(orientation)));
    EXPECT_EQ(asked, 42);
  }

  // Delegate that keeps the result and sets done; runUntil below pumps the main run loop until
  // done is true or the 30 limit passes.
  struct Receiver : CPUImageFilterDelegate {
    void processFinished(const kit::Image& r) override {
      result = r;
      done = true;
    }
    kit::Image result;
    bool done = false;
  };
  auto receiver = std::make_shared<Receiver>();
  auto op = std::make_shared<GPUFilterWrapper>(7, sepiaMaker(&asked));
  // The delegate is set before the input images, and no explicit start call follows: setting the
  // images is what gets the queued run going here.
  op->setDelegate(receiver);
  op->setInputImages({white});
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return receiver->done; }, 30));
  expectSepiaWhite(receiver->result);
}

TEST_F(GPUFilterWrapperTest, AStillAboveTheTextureLimitIsScaledDownNotBlack) {
  int limit = 0;
  {
    // The context is held only inside this block, so it goes out of scope before the wrapper runs;
    // the texture limit is read while it is held.
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    limit = GlintOpenGLESContext::maximumTextureSizeForThisDevice();
  }
  ASSERT_GT(limit, 0);
  int asked = -1;
  // The width is 64 past the limit, so the stored picture cannot fit one texture; the result must
  // still be sepia white, no side above the limit, with a log line.
  kit::Image wide = kit::Image::filled(limit + 64, 2, kit::RGBA8{255, 255, 255, 255}).withOrientation(kit::ImageOrientation::Right);
  kit::Image out = std::make_shared<GPUFilterWrapper>(3, sepiaMaker(&asked))->processImageInstantly(wide);
  expectSepiaWhite(out);
  EXPECT_LE(std::max(out.pixelWidth(), out.pixelHeight()), limit);
  EXPECT_TRUE(logContains("exceeds the GL texture limit"));
}

TEST_F(GPUFilterWrapperTest, NoLookGivesNil) {
  const kit::Image white = kit::Image::filled(4, 4, kit::RGBA8{255, 255, 255, 255});
  // A maker returning a null filter and an empty Maker both give an empty image; only the first is
  // checked for the log line naming id 5.
  auto none = std::make_shared<GPUFilterWrapper>(5, [](int) { return std::shared_ptr<GlintFilter>(); });
  EXPECT_TRUE(none->processImageInstantly(white).isEmpty());
  EXPECT_TRUE(logContains("no GPU look for filter 5"));
  EXPECT_TRUE(std::make_shared<GPUFilterWrapper>(5, GPUFilterWrapper::Maker())->processImageInstantly(white).isEmpty());
}
