#include "app/editor/PaintSelectionQueue.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/app/editor/paintselect/PaintSelectionFixtures.h"
#include "tests/support/TestEnv.h"

using namespace paintselect_test;

namespace {

constexpr int kW = 400, kH = 300, kCx = 200, kCy = 150, kR = 60;

class PaintSelectionQueueTest : public kit_test::KitTest {
 protected:
  // Queues a whole stroke the way the editor does.
  static void queueStroke(PaintSelectionQueue& q, const std::vector<Point>& pts) {
    q.touchBegin(pts.front().x, pts.front().y);
    for (size_t i = 1; i < pts.size(); ++i) q.touchMove(pts[i].x, pts[i].y, 10, 68);
    q.touchEnd(pts.back().x, pts.back().y, 10, 68);
  }
  static bool waitFor(const std::function<bool()>& done) { return kit::RunLoop::main().runUntil(done, 30); }
};

}  // namespace

TEST_F(PaintSelectionQueueTest, AModeChangeDuringAStrokeAppliesBetweenStrokes) {
  PaintSelectionQueue q(discImage(kW, kH, kCx, kCy, kR));
  EXPECT_EQ(discCoverage(*q.selection(), kCx, kCy, kR).inside, 0);  // the photo before any step

  std::vector<PaintSelectionQueue::Snapshot> seen;
  q.setResultHandler([&](const PaintSelectionQueue::Snapshot& s) { seen.push_back(s); });

  const auto path = line({185, 150}, {215, 150});
  queueStroke(q, path);
  // Changed on the main thread while the add stroke is still queued or running.
  q.setSelectionMode(PaintSelection::kModeErase);
  EXPECT_EQ(q.selectionMode(), PaintSelection::kModeErase);
  queueStroke(q, path);

  const size_t perStroke = path.size();  // moves plus the end step
  ASSERT_TRUE(waitFor([&] { return seen.size() == 2 * perStroke; }));
  EXPECT_EQ(q.publishedSteps(), 2 * perStroke);
  EXPECT_EQ(q.queuedMoves(), 0);

  // The whole add stroke ran in add mode, the whole erase stroke in erase mode.
  const Coverage added = discCoverage(*seen[perStroke - 1], kCx, kCy, kR);
  EXPECT_GE(added.inside, 0.95);
  EXPECT_LE(added.outside, 0.01);
  for (size_t i = 1; i < perStroke; ++i)
    EXPECT_GE(discCoverage(*seen[i], kCx, kCy, kR).inside, discCoverage(*seen[i - 1], kCx, kCy, kR).inside);
  EXPECT_LE(discCoverage(*seen.back(), kCx, kCy, kR).inside, 0.05);
  EXPECT_EQ(q.selection(), seen.back());
}

TEST_F(PaintSelectionQueueTest, MainThreadWorkInsideResultsNeverWaitsForTheQueue) {
  PaintSelectionQueue q(discImage(kW, kH, kCx, kCy, kR));
  int results = 0;
  // Every result changes the mode and reads the selection while later steps are queued;
  // a synchronous hand-over in either direction would hang here.
  q.setResultHandler([&](const PaintSelectionQueue::Snapshot& s) {
    results++;
    q.setSelectionMode(results % 2 ? PaintSelection::kModeErase : PaintSelection::kModeAdd);
    EXPECT_EQ(q.selection(), s);
  });
  for (int k = 0; k < 3; ++k) queueStroke(q, line({160 + 10 * k, 130}, {230, 170 - 10 * k}, 10));
  bool idle = false;
  q.whenIdle([&] { idle = true; });
  ASSERT_TRUE(waitFor([&] { return idle; }));
  // whenIdle lands after the last result.
  EXPECT_EQ(uint64_t(results), q.publishedSteps());
  EXPECT_GT(results, 0);
}

TEST_F(PaintSelectionQueueTest, DestroyingFinishesQueuedStepsAndDropsTheirResults) {
  int results = 0;
  {
    PaintSelectionQueue q(discImage(kW, kH, kCx, kCy, kR));
    q.setResultHandler([&](const PaintSelectionQueue::Snapshot&) { results++; });
    queueStroke(q, line({185, 150}, {215, 150}));
  }
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(results, 0);
}
