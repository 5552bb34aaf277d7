// The compare view and the send-back preview: touches show the unprocessed photo and
// are counted, the tick saves once, the hold-to-compare tip shows on three compare views
// only, and the preview's buttons reach its delegate and take the preview away.
#include <gmock/gmock.h>

#include "app/camera/QVImageCompareView.h"
#include "app/camera/QVImagePreviewView.h"
#include "platform/ui/ImageView.h"
#include "tests/app/camera/bars/CameraBarsTestSupport.h"

using ::testing::ElementsAre;

namespace {

// FakeShotPage stands in for the page behind both the compare view and the send-back preview. It
// appends each delegate call to `calls` in order, so a test can check both which calls came and
// that none came twice.
class FakeShotPage : public QVImageCompareViewDelegate, public QVImagePreviewDelegate {
 public:
  std::vector<std::string> calls;
  bool accept = true;
  // Stays -1 unless compareCancel runs while `compare` is set. It then holds the compare count
  // read at the moment of the cancel.
  int countAtCancel = -1;
  QVImageCompareView* compare = nullptr;
  kit::Image received;

  void compareCancel() override {
    calls.push_back("cancel");
    if (compare) countAtCancel = compare->compareCount();
  }
  bool compareOk(const kit::Image& image) override {
    calls.push_back("ok");
    received = image;
    // Returning `accept` lets a test make the page refuse the photo. After a refusal the compare
    // view keeps its tick enabled.
    return accept;
  }
  void previewBackToCamera() override { calls.push_back("back"); }
  void previewSendToApp(const kit::Image& image) override {
    calls.push_back("send");
    received = image;
  }
};

class PreviewsTest : public CameraBarsTest {
 protected:
  // The view is 320 x 568 with the photo area 320 x 427. It is wired to `page` before it enters
  // the window, so compareCancel reads the count of this very view.
  std::shared_ptr<QVImageCompareView> makeCompare() {
    auto view = QVImageCompareView::initWithFrameAndViewFrameAndOriginAndResult(
        {0, 0, 320, 568}, {0, 0, 320, 427}, origin, result);
    view->setDelegate(&page);
    page.compare = view.get();
    window->addSubview(view);
    return view;
  }
  kit::Image origin = kit::Image::filled(60, 80, {90, 90, 90, 255});
  kit::Image result = kit::Image::filled(60, 80, {200, 120, 40, 255});
  FakeShotPage page;
};

TEST_F(PreviewsTest, TouchesShowTheUnprocessedPhotoAndAreCounted) {
  auto view = makeCompare();
  // The original-photo view takes the given view frame exactly.
  EXPECT_EQ(view->originView()->frame(), kit::Rect(0, 0, 320, 427));
  EXPECT_EQ(view->resultView()->contentMode(), kit::ContentMode::ScaleAspectFill);
  for (int i = 0; i < 3; ++i) {
    down({160, 200});
    EXPECT_TRUE(view->resultView()->isHidden());
    up({160, 200});
    EXPECT_FALSE(view->resultView()->isHidden());
    advance(0.5);
  }
  tapView(*view->crossButton());
  EXPECT_THAT(page.calls, ElementsAre("cancel"));
  // Three down/up pairs give a count of 3. The count is read inside compareCancel, not after it.
  EXPECT_EQ(page.countAtCancel, 3);

  // A cancelled touch leaves the unprocessed photo up until the next touch ends.
  down({160, 200});
  // A cancel phase for touch 1 does not bring the processed photo back. Only the end of the
  // following tap does.
  kit::Application::shared().sendTouches({{1, kit::TouchPhase::Cancelled, {160, 200}}});
  EXPECT_TRUE(view->resultView()->isHidden());
  tap({160, 200});
  EXPECT_FALSE(view->resultView()->isHidden());
}

TEST_F(PreviewsTest, TickSavesOnceWhenTheCameraTookThePhoto) {
  // The first view's save is refused; the second view's save is accepted after `calls` is cleared.
  page.accept = false;
  auto refused = makeCompare();
  tapView(*refused->tickButton());
  EXPECT_TRUE(refused->tickButton()->isEnabled());
  refused->removeFromSuperview();

  page.accept = true;
  page.calls.clear();
  auto view = makeCompare();
  tapView(*view->tickButton());
  // The page receives the processed result, not the origin. The tick is then disabled, so the
  // second tap adds no second "ok".
  EXPECT_TRUE(page.received.isSameImage(result));
  EXPECT_FALSE(view->tickButton()->isEnabled());
  tapView(*view->tickButton());
  EXPECT_THAT(page.calls, ElementsAre("ok"));
}

TEST_F(PreviewsTest, CompareTipShowsOnTheFirstThreeViewsOnly) {
  // Four compare views in turn. The counter under kTipsCountKey ends at 3, and the fourth view
  // finds it there and builds no tip.
  for (int n = 1; n <= 4; ++n) {
    auto view = makeCompare();
    if (n <= 3) {
      ASSERT_NE(view->compareTips(), nullptr) << n;
      EXPECT_EQ(view->compareTips()->description(), "点击屏幕查看原图");
      // (568 - 54) / 2 = 257, the middle of the screen height less 54.
      EXPECT_EQ(view->compareTips()->center(), (kit::Point{160, (568 - 54) / 2.0}));
      // By 2.1 s the tip is gone and the accessor returns null.
      advance(2.1);
      EXPECT_EQ(view->compareTips(), nullptr);
    } else {
      EXPECT_EQ(view->compareTips(), nullptr);
    }
    view->removeFromSuperview();
  }
  EXPECT_EQ(QVSettingManager::getIntUserDefaults(QVImageCompareView::kTipsCountKey), 3);
}

TEST_F(PreviewsTest, SendBackPreviewButtonsReachItsDelegateAndCloseIt) {
  // Tag 0 taps the cross and tag 1 the tick. Either way the preview takes itself out of its
  // superview.
  for (int tag : {0, 1}) {
    auto preview = std::make_shared<QVImagePreviewView>(kit::Rect(0, 0, 320, 568), result);
    preview->setDelegate(&page);
    window->addSubview(preview);
    // The image view leaves the bottom 54 points of the 568-point frame, and it fits the photo
    // rather than filling.
    EXPECT_EQ(preview->imageView()->frame(), kit::Rect(0, 0, 320, 514));
    EXPECT_EQ(preview->imageView()->contentMode(), kit::ContentMode::ScaleAspectFit);
    tapView(tag == 0 ? *preview->crossButton() : *preview->tickButton());
    EXPECT_EQ(preview->superview(), nullptr);
  }
  // The cross reaches previewBackToCamera; the tick reaches previewSendToApp with the image the
  // preview was given.
  EXPECT_THAT(page.calls, ElementsAre("back", "send"));
  EXPECT_TRUE(page.received.isSameImage(result));
}

}  // namespace
