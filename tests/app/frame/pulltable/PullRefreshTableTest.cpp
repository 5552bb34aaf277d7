#include <gtest/gtest.h>

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVPullRefreshTableView.h"
#include "platform/ui/ActivityIndicator.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

namespace {

// A pull table over `rows` rows of 100 points that records its hooks; with `ownLoad` a
// load lasts until the test stops it.
class RecordingPullTable : public QVPullRefreshTableView, public kit::TableViewDataSource {
 public:
  explicit RecordingPullTable(int rows) : QVPullRefreshTableView(kit::Rect(0, 54, 320, 514)), rows_(rows) {
    setDataSource(this);
    setRowHeight(100);
  }
  int numberOfRowsInSection(kit::TableView&, int) override { return rows_; }
  kit::TableViewCellPtr cellForRowAtIndexPath(kit::TableView&, kit::IndexPath) override {
    return std::make_shared<kit::TableViewCell>();
  }
  void pullStarted() override { started++; }
  void pullCancelled() override { cancelled++; }
  void doStartLoad(bool header) override {
    loads.push_back(header);
    if (!ownLoad) QVPullRefreshTableView::doStartLoad(header);
  }

  int started = 0, cancelled = 0;
  std::vector<bool> loads;
  bool ownLoad = true;

 private:
  int rows_;
};

class PullTableTest : public SkinTest {
 protected:
  void make(int rows) {
    table = std::make_shared<RecordingPullTable>(rows);
    window->addSubview(table);
    table->reloadData();
    window->layoutIfNeeded();
  }
  // A finger drags the rows by `dy` points (down when positive) and lets go without a
  // flick. Past an end the rows follow at half speed.
  void drag(double dy, bool release = true) {
    const kit::Point from{160, dy > 0 ? 150.0 : 500.0};
    down(from);
    for (int step = 1; step <= 4; step++) move({160, from.y + dy * step / 4});
    if (release) up({160, from.y + dy});
  }
  void liftFinger(double dy) { up({160, (dy > 0 ? 150 : 500) + dy}); }
  std::string headerText() const { return table->header()->label()->text(); }

  std::shared_ptr<RecordingPullTable> table;
};

TEST_F(PullTableTest, APullDownPastTheHeaderLoadsAndAShortOneIsCancelled) {
  make(3);
  drag(80);  // rows 40 points down
  advance(1);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);  // bounced back
  EXPECT_EQ(table->started, 1);
  EXPECT_EQ(table->cancelled, 1);
  EXPECT_TRUE(table->loads.empty());
  EXPECT_EQ(table->downTimes(), 0);

  drag(94, false);  // 47 points: past the header's top, still held
  EXPECT_DOUBLE_EQ(table->contentOffset().y, -47);
  EXPECT_EQ(headerText(), "释放立即刷新...");
  EXPECT_TRUE(table->header()->arrow()->transform() == kit::AffineTransform::translation(0, 7));
  liftFinger(94);
  EXPECT_EQ(table->loads, std::vector<bool>{true});
  EXPECT_EQ(table->downTimes(), 1);
  EXPECT_EQ(table->upTimes(), 0);
  EXPECT_EQ(table->cancelled, 1);
  EXPECT_TRUE(table->header()->isLoading());
  EXPECT_EQ(headerText(), "加载中...");
  EXPECT_TRUE(table->header()->arrow()->isHidden());
  EXPECT_TRUE(table->header()->spinner()->isAnimating());
  EXPECT_TRUE(table->tailer()->isHidden());
  EXPECT_DOUBLE_EQ(table->contentInset().top, QVPullRefreshTableView::kLoadingInset);
  advance(1);
  EXPECT_LE(table->contentOffset().y, -QVPullRefreshTableView::kPullDistance);  // the header stays in sight

  // While loading, a drag changes no phase and starts nothing.
  drag(-60);
  drag(120);
  EXPECT_EQ(table->started, 2);
  EXPECT_EQ(table->loads.size(), 1u);
  EXPECT_EQ(headerText(), "加载中...");

  table->stopPullLoading();
  EXPECT_DOUBLE_EQ(table->contentInset().top, 0);
  EXPECT_TRUE(table->header()->arrow()->transform().isIdentity());
  advance(QVPullRefreshTableView::kAnimationDuration - 0.01);
  EXPECT_TRUE(table->header()->isLoading());
  advance(0.02);
  EXPECT_FALSE(table->header()->isLoading());
  EXPECT_FALSE(table->header()->spinner()->isAnimating());
  EXPECT_FALSE(table->tailer()->isHidden());
  EXPECT_FALSE(table->isDragHeader());
  EXPECT_EQ(headerText(), "下拉可以更新...");
  advance(1);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
}

// A quick flick reports few moves; the finger's last stretch may come only with the lift.
// Where the finger left the glass counts, so a flick that ends past the header loads.
TEST_F(PullTableTest, AQuickFlickThatEndsPastTheHeaderLoads) {
  make(3);
  down({160, 150});
  advance(0.01);
  move({160, 190});  // rows 20 points down
  advance(0.01);
  up({160, 250});  // lifted 100 points below: rows 50 points down
  EXPECT_EQ(table->loads, std::vector<bool>{true});
  EXPECT_EQ(table->downTimes(), 1);
  EXPECT_EQ(table->cancelled, 0);
}

TEST_F(PullTableTest, APullUpPastTheTailerLoadsOlderRows) {
  make(8);  // 800 points of rows in a 514-point table
  const double bottom = 800 - 514;
  EXPECT_DOUBLE_EQ(table->tailer()->frame().minY(), 800 - 6);
  drag(-(bottom + 30));  // 15 points past the end: not far enough
  EXPECT_EQ(table->cancelled, 1);
  drag(-100);  // 50 points past the end
  EXPECT_EQ(table->loads, std::vector<bool>{false});
  EXPECT_EQ(table->upTimes(), 1);
  EXPECT_EQ(table->downTimes(), 0);
  EXPECT_DOUBLE_EQ(table->contentInset().bottom, QVPullRefreshTableView::kLoadingInset);
  EXPECT_TRUE(table->header()->isHidden());
  EXPECT_TRUE(table->tailer()->spinner()->isAnimating());
  EXPECT_EQ(table->tailer()->label()->superview(), nullptr);  // a tailer shows its spinner only
  table->stopPullLoading();
  advance(QVPullRefreshTableView::kAnimationDuration + 0.01);
  EXPECT_FALSE(table->header()->isHidden());
  EXPECT_FALSE(table->tailer()->isLoading());
}

TEST_F(PullTableTest, DisabledViewsOnlyCancel) {
  make(8);
  table->setHeaderEnabled(false);
  table->setTailerEnabled(false);
  EXPECT_TRUE(table->header()->isHidden());
  EXPECT_TRUE(table->tailer()->isHidden());
  drag(140);
  advance(1);
  table->setContentOffset({0, 800 - 514});
  drag(-120);
  EXPECT_EQ(table->cancelled, 2);
  EXPECT_TRUE(table->loads.empty());
  EXPECT_EQ(table->downTimes() + table->upTimes(), 0);
}

TEST_F(PullTableTest, TheDefaultLoadEndsItselfAfterTwoSeconds) {
  make(3);
  table->ownLoad = false;
  table->startHeaderLoading();
  EXPECT_EQ(table->downTimes(), 1);
  advance(QVPullRefreshTableView::kDefaultLoadDuration - 0.01);
  EXPECT_DOUBLE_EQ(table->contentInset().top, QVPullRefreshTableView::kLoadingInset);
  advance(0.02);
  EXPECT_DOUBLE_EQ(table->contentInset().top, 0);
  advance(QVPullRefreshTableView::kAnimationDuration);
  EXPECT_FALSE(table->isLoading());
}

TEST_F(PullTableTest, AnUnknownPhaseIsLoggedAndChangesNothing) {
  make(1);
  table->header()->setPhase(1);
  table->header()->setPhase(2);
  EXPECT_EQ(headerText(), "释放立即刷新...");
  table->header()->setPhase(3);
  EXPECT_EQ(headerText(), "释放立即刷新...");
  EXPECT_TRUE(logContains("setLabel param error!"));
}

}  // namespace
