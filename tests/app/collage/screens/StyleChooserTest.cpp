// The style chooser on its own: pages and offsets, the page control under a finger,
// previews that arrive late or not at all, and the page scale on both screen heights.
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "app/collage/screens/PuzzleStyleSelectView.h"
#include "app/frame/QVLabel.h"
#include "platform/ui/ActivityIndicator.h"
#include "tests/app/collage/screens/CollageScreenFixture.h"

using namespace collage_screen_test;

namespace {

// Keeps the preview requests to answer them when the test says.
struct HeldPreviews : PuzzleStyleSelectDelegate {
  // One callback per page index; a later request for the same page replaces the earlier one.
  std::map<int, DisplayCallback> waiting;
  // Every pageSelect index in call order, so repeated reports of the same page show up.
  std::vector<int> chosen;
  void pageSelect(int index) override { chosen.push_back(index); }
  void getDisplayImageWithCallback(int index, DisplayCallback cb) override { waiting[index] = std::move(cb); }
  std::string getDisplayNameByIndex(int index) override { return "style " + std::to_string(index); }
  // Answers page `index` with a plain view, from another thread as the task queue would.
  std::shared_ptr<kit::View> answer(int index) {
    // Same size as a chooser page.
    auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 514));
    view->setBackgroundColor(kit::Color::white());
    // The callback runs on a separate thread and is joined, then the main run loop is drained, so
    // anything the chooser posts back to the main thread has landed before answer returns.
    std::thread([cb = waiting[index], view] { cb(view); }).join();
    kit::RunLoop::main().runUntilIdle();
    return view;
  }
};

class CollageStyleChooserTest : public CollageScreenTest {
 protected:
  // Reloads with no preview view and page 0 as default. This makes every page ask the delegate,
  // and holds all previews until a test calls answer.
  std::shared_ptr<PuzzleStyleSelectView> makeChooser(int pages) {
    auto chooser = std::make_shared<PuzzleStyleSelectView>(kit::Rect(0, 0, 320, 514), pages);
    chooser->setDelegate(&delegate);
    window->addSubview(chooser);
    chooser->dataReloadWithPageNumWithImageViewAndDeaultIndex(pages, nullptr, 0);
    chooser->showPageView(true);
    return chooser;
  }
  HeldPreviews delegate;
};

TEST_F(CollageStyleChooserTest, PagesSitSideBySideFromZero) {
  auto chooser = makeChooser(8);
  EXPECT_EQ(chooser->leftPage(), 0);
  EXPECT_EQ(chooser->page(0)->frame(), kit::Rect(0, 0, 320, 514));
  EXPECT_EQ(chooser->page(7)->frame().x(), 7 * 320);
  EXPECT_EQ(chooser->scrolView()->contentSize(), (kit::Size{320 * 8, 514}));
  EXPECT_EQ(chooser->pageControl()->numberOfPages(), 8);
  EXPECT_EQ(chooser->topLabel()->text(), "选择一个风格");
  EXPECT_EQ(delegate.waiting.size(), 8u) << "every page without a view asks for its preview";
  // Going to a page sets the control and the offset at once.
  chooser->changeToCurruntPag(3);
  // Page 3 at 320 per page: 3 × 320 = 960.
  EXPECT_EQ(chooser->scrolView()->contentOffset().x, 960);
  EXPECT_EQ(chooser->pageControl()->currentPage(), 3);
}

TEST_F(CollageStyleChooserTest, PageControlFollowsTheFingerPastHalfAPage) {
  auto chooser = makeChooser(4);
  struct Case {
    double distance;
    int page;
  };
  // Half a page is 160: a 185-point drag passes it (page 1), a 135-point drag does not (page 0).
  // The control is checked before the finger lifts.
  for (const Case c : {Case{185, 1}, Case{135, 0}}) {
    SCOPED_TRACE(c.distance);
    chooser->changeToCurruntPag(0);
    down({250, 250});
    for (int i = 1; i <= 20; ++i) {
      advance(0.03);
      move({250 - c.distance * i / 20, 250});
    }
    EXPECT_EQ(chooser->pageControl()->currentPage(), c.page);
    up({250 - c.distance, 250});
    // Lets the scroll settle before the next case returns to page 0.
    advance(1.0);
  }
}

TEST_F(CollageStyleChooserTest, ALoadingPageIgnoresTapsUntilItsPreviewArrives) {
  auto chooser = makeChooser(3);
  PuzzzleStyleItemView* page = chooser->page(0);
  EXPECT_TRUE(page->isLoading());
  EXPECT_FALSE(page->colorView()->isHidden()) << "the placeholder shows while waiting";
  tapAt({160, 250}, 0.5);
  // hideSelectView reports the current page, but not while that page is loading.
  chooser->hideSelectView();
  EXPECT_TRUE(delegate.chosen.empty());

  auto preview = delegate.answer(0);
  EXPECT_FALSE(page->isLoading());
  EXPECT_EQ(page->displayView(), preview);
  EXPECT_TRUE(page->colorView()->isHidden());
  EXPECT_EQ(preview->transform(), PuzzzleStyleItemView::getScaleTransForm());
  EXPECT_EQ(page->styleName()->text(), "style 0");
  tapAt({160, 250}, 0.5);
  EXPECT_EQ(delegate.chosen, std::vector<int>{0});
  chooser->hideSelectView();
  // After loading, both a tap and hideSelectView report page 0, each once.
  EXPECT_EQ(delegate.chosen, (std::vector<int>{0, 0}));
}

TEST_F(CollageStyleChooserTest, APreviewArrivingAfterThePageWasEmptiedIsDropped) {
  auto chooser = makeChooser(2);
  // Emptying the pages before answering makes page 1's late preview arrive at a page that no
  // longer expects it.
  chooser->remoAllImges();
  delegate.answer(1);
  EXPECT_EQ(chooser->page(1)->displayView(), nullptr);
  EXPECT_TRUE(chooser->page(1)->styleName()->isHidden());
  EXPECT_FALSE(chooser->page(1)->isLoading());
  // A page never answered keeps spinning after a refill.
  chooser->dataReloadWithPageIndexWithImageView(0, nullptr);
  // Reloading page 0 alone puts page 1, which was never answered, back into its loading state.
  EXPECT_TRUE(chooser->page(1)->isLoading());
}

TEST_F(CollageStyleChooserTest, PageScaleSitsHigherOnTheTallScreen) {
  struct Case {
    double height, ty;
  };
  // The translation is scaled by 0.75: 0.75 × 0.75 = 0.5625 on the short screen and 0.75 × −10.25
  // = −7.6875 on the tall one.
  for (const Case c : {Case{480, 0.75}, Case{568, -10.25}}) {
    SCOPED_TRACE(c.height);
    useScreen(c.height);
    EXPECT_DOUBLE_EQ(PuzzzleStyleItemView::getScaleTransFormTy(), c.ty);
    const kit::AffineTransform t = PuzzzleStyleItemView::getScaleTransForm();
    EXPECT_DOUBLE_EQ(t.a, 0.75);
    EXPECT_DOUBLE_EQ(t.d, 0.75);
    EXPECT_DOUBLE_EQ(t.tx, 0);
    EXPECT_DOUBLE_EQ(t.ty, 0.75 * c.ty) << "the move is made in the scaled space";
  }
}

}  // namespace
