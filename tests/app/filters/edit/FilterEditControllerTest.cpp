// The live filter base: GPU or offline routing of a look id, one offline operation at a
// time, and the hooks.
#include <gtest/gtest.h>

#include "app/engine/gpu/GPUCanvas.h"
#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/filters/FilterEditController.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

namespace {

// Records every hook call as a string in call order and keeps the last finished image, then calls
// the base processFinished so the base class's own handling still runs.
class RecordingScreen : public FilterEditController {
 public:
  std::vector<std::string> calls;
  kit::Image result;
  void switchCPUFilter(int id) override { calls.push_back("cpu " + std::to_string(id)); }
  void switchGPUFilter(int id) override { calls.push_back("gpu " + std::to_string(id)); }
  void processStart() override { calls.push_back("start"); }
  void processFinished(const kit::Image& image) override {
    result = image;
    calls.push_back("finished");
    FilterEditController::processFinished(image);
  }
};

using FilterEditControllerTest = SkinTest;

TEST_F(FilterEditControllerTest, RoutesOfflineIdsToTheCpuHookAndOthersToTheGpu) {
  auto screen = std::make_shared<RecordingScreen>();
  // Ids 13 and 104 must take the CPU hook and 11 the GPU hook, in the order called.
  screen->switchFilter(13);
  screen->switchFilter(11);
  screen->switchFilter(104);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"cpu 13", "gpu 11", "cpu 104"}));
  // The base hooks do nothing.
  auto base = std::make_shared<FilterEditController>();
  base->switchFilter(13);
  base->switchFilter(11);
  base->processFinished({});
  EXPECT_FALSE(base->isProcessing());
  EXPECT_TRUE(base->canBecomeFirstResponder());
  EXPECT_TRUE(base->shouldAutorotateToInterfaceOrientation(1));
  EXPECT_FALSE(base->shouldAutorotateToInterfaceOrientation(3));
}

TEST_F(FilterEditControllerTest, RunsOneOfflineOperationAndHearsItsResultOnTheMainThread) {
  auto screen = std::make_shared<RecordingScreen>();
  // Look 53 starts on one 64x48 picture; "start" is recorded before the call returns, and
  // isProcessing is true until the result comes back.
  screen->applyCPUFilterWithImages(53, {kit::Image::filled(64, 48, {200, 120, 40, 255})});
  EXPECT_EQ(screen->calls.front(), "start");
  EXPECT_TRUE(screen->isProcessing());
  // runUntil pumps the main run loop for up to 30; the result must arrive through that loop for
  // isProcessing to turn false and "finished" to be the last call.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !screen->isProcessing(); }, 30));
  EXPECT_EQ(screen->calls.back(), "finished");
  EXPECT_FALSE(screen->result.isEmpty());
}

TEST_F(FilterEditControllerTest, ReleasesItsLookInTheSharedContext) {
  auto screen = std::make_shared<RecordingScreen>();
  // A renderer is attached before the GPU look is set; the test then keeps only a weak reference,
  // so expiry after resetting the screen shows the controller held the last strong reference.
  screen->setFrameAndMaskRenderer(std::make_shared<GPUCanvas>());
  screen->setFilter(FilterFactory::createGPUFilter(53));
  ASSERT_NE(screen->filter(), nullptr);
  std::weak_ptr<GlintFilter> look = screen->filter();
  screen.reset();
  EXPECT_TRUE(look.expired());
}

}  // namespace
