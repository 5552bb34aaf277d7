/*
 * Exercises QVWelcomePage as a subview of the test window. PagesCaptionsAndPlaces covers which
 * bundle pictures it shows for the stored "app_update" flag, the UI language and the screen
 * height, and where pictures and dots sit. Other tests cover how drags on the last picture move
 * the dots and offset, how settling on the trailing empty page fades the pager out and tells the
 * delegate once, and what statistic 20 records. show() builds and attaches a page wired to the
 * fixture's Listener. drag() and the down/move/up calls feed it touches over simulated time.
 */
#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/settings/pages/QVWelcomePage.h"
#include "tests/app/settings/screens/ScreensFixture.h"

using namespace screens_test;

namespace {

// Delegate double: counts finishes and notes, at the moment of each call, whether the page was
// still attached to a superview.
struct Listener : QVWelcomePageDelegate {
  int finished = 0;
  bool stillShownWhenTold = false;
  QVWelcomePage* page = nullptr;
  void welcomePageFinished() override {
    finished++;
    stillShownWhenTold = page && page->superview() != nullptr;
  }
};

class WelcomePageTest : public ScreensTest {
 protected:
  // Samples every 37th pixel in each direction instead of all of them. A 320×568 picture gives 9
  // columns (0…296) by 16 rows (0…555), 144 checks. An empty first image or a size mismatch is
  // always a mismatch.
  static bool samePixels(const kit::Image& a, const kit::Image& b) {
    if (a.isEmpty() || a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); y += 37)
      for (int x = 0; x < a.pixelWidth(); x += 37)
        if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return false;
    return true;
  }
  // Both the returned pointer and the window own the page, so a test must drop its pointer to
  // leave the window as sole owner.
  std::shared_ptr<QVWelcomePage> show(bool animated = true) {
    auto page = std::make_shared<QVWelcomePage>(QVSkinFactory::getFullScreenBound());
    listener.page = page.get();
    page->setDelegate(&listener);
    page->setHiddenAnimationEnable(animated);
    window->addSubview(page);
    return page;
  }
  // A finger dragged across the pager from x0 to x1 (held down when `release` is false).
  void drag(double x0, double x1, bool release = true) {
    const double y = 300;
    down({x0, y});
    // Eight moves 0.05 s apart spread the drag evenly: from 250 to 120 each step moves 16.25
    // points, ending exactly on x1.
    const int steps = 8;
    for (int i = 1; i <= steps; i++) {
      advance(0.05);
      move({x0 + (x1 - x0) * i / steps, y});
    }
    if (release) {
      // Without the pause, the last move's speed would count as a flick and could carry the pager
      // past its page.
      advance(0.5);  // the finger rests before it lifts: no flick
      up({x1, y});
    }
  }
  // Counts only entries with id 20, the welcome page's record.
  int welcomeStats() const {
    int n = 0;
    for (int id : recordIds()) n += id == 20;
    return n;
  }
  Listener listener;
};

TEST_F(WelcomePageTest, PagesCaptionsAndPlaces) {
  struct Case {
    bool updated;
    const char* language;
    double height;
    std::vector<int> entries;
    size_t captions;
    double pictureY, dotsY;
  };
  // Not updated shows table entries 0–5. Updated shows 0, 6 and 7. The 480-point English case adds
  // one caption subview per picture, lifts pictures by 44 and puts the dots' centre at 464 rather
  // than 508.
  const std::vector<Case> cases = {
      {false, "zh-Hans", 568, {0, 1, 2, 3, 4, 5}, 0, 0, 508},
      {true, "zh-Hans", 568, {0, 6, 7}, 0, 0, 508},
      {true, "en", 480, {0, 6, 7}, 1, -44, 464},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries.size());
    useScreenHeight(c.height);
    setLanguage(c.language);
    QVSettingManager::setUserDefaultsWithBOOLValue("app_update", c.updated);
    auto page = show();
    // Picture count, page count and dot count must all equal the number of table entries chosen.
    ASSERT_EQ(page->pagesCount(), int(c.entries.size()));
    ASSERT_EQ(page->pictures().size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); i++) {
      auto& picture = page->pictures()[i];
      // Pictures sit side by side 320 wide, so picture i starts at x = 320·i; each is 568 tall
      // whatever the screen height.
      EXPECT_EQ(picture->frame(), kit::Rect(320 * i, c.pictureY, 320, 568));
      const auto& entry = QVWelcomePage::pageTable()[size_t(c.entries[i])];
      EXPECT_TRUE(samePixels(picture->image(), kit::Image::fromBundle(entry.picture))) << entry.picture;
      EXPECT_EQ(picture->subviews().size(), c.captions);
    }
    EXPECT_EQ(page->pageControl()->numberOfPages(), int(c.entries.size()));
    EXPECT_EQ(page->pageControl()->center().y, c.dotsY);
    // One extra page past the pictures, the empty page that ends the series: three pictures give 4
    // × 320 = 1280.
    EXPECT_EQ(page->scrollView()->contentSize().width, 320 * (c.entries.size() + 1));
    page->removeFromSuperview();
  }
}

TEST_F(WelcomePageTest, DotsHideWhileTheLastPictureIsDraggedFarAndTheSeriesStaysWhenLetGo) {
  QVSettingManager::setUserDefaultsWithBOOLValue("app_update", true);
  auto page = show();
  // Offset 640 is the third of the three pictures shown after an update.
  page->scrollView()->setContentOffset({640, 0});  // the last picture
  drag(250, 120, false);
  // Dragging 130 points past the last picture hides the dots.
  EXPECT_TRUE(page->pageControl()->isHidden());
  for (int i = 1; i <= 4; i++) {
    advance(0.05);
    move({120.0 + 30 * i, 300});
  }
  // Coming back to 240 (only 80 points left of the start) shows them again.
  EXPECT_FALSE(page->pageControl()->isHidden());
  advance(0.5);
  up({240, 300});
  advance(1);
  EXPECT_EQ(page->scrollView()->contentOffset().x, 640);
  EXPECT_EQ(page->superview(), window.get());
  EXPECT_EQ(listener.finished, 0);
  EXPECT_EQ(welcomeStats(), 0);
}

TEST_F(WelcomePageTest, SettlingOnTheEmptyPageFadesEndsAndReportsOnce) {
  QVSettingManager::setUserDefaultsWithBOOLValue("app_update", true);
  auto page = show();
  std::weak_ptr<QVWelcomePage> weak = page;
  // With the test's pointer gone, only the window holds the page, so the fade-out must keep the
  // page alive itself until removal.
  page.reset();  // the window is the only owner, as when the program shows the pages
  weak.lock()->scrollView()->setContentOffset({640, 0});
  drag(300, 60);
  ASSERT_TRUE(weak.lock());
  // A 240-point leftward drag from the last picture snaps onto the empty page; once it settles the
  // page starts ending but has not told the delegate yet.
  advance(0.35);  // the snap settles on the empty page
  EXPECT_TRUE(weak.lock()->isEnding());
  EXPECT_EQ(listener.finished, 0);
  // A second settle and a tap on the dots during the fade end nothing again.
  weak.lock()->scrollViewDidEndDecelerating(*weak.lock()->scrollView());
  weak.lock()->pageChanged();
  // The delegate hears exactly once, after the fade, and the page has already left the window by
  // then.
  advance(QVWelcomePage::kFadeDuration);
  EXPECT_EQ(listener.finished, 1);
  EXPECT_FALSE(listener.stillShownWhenTold);
  EXPECT_TRUE(window->subviews().empty());
  advance(1);
  EXPECT_EQ(listener.finished, 1);
  EXPECT_EQ(welcomeStats(), 1);
}

TEST_F(WelcomePageTest, TheRecordCarriesTheSecondsFromBuildingToTheEnd) {
  auto page = show();
  advance(37.6);
  page->hiddenWithAnimation(true);
  // Time since the page was built is written in whole seconds with the fraction dropped: 37.6 s
  // records 37.
  EXPECT_EQ(Statistics::instance().pendingLines().back(), "[20,37]");
}

TEST_F(WelcomePageTest, WithoutAnimationTheDelegateHearsBeforeTheRemoval) {
  auto page = show(false);
  // With animation off, the delegate is told while the page is still attached, then the page is
  // removed.
  page->hiddenWithAnimation(false);
  EXPECT_EQ(listener.finished, 1);
  EXPECT_TRUE(listener.stillShownWhenTold);
  EXPECT_EQ(page->superview(), nullptr);
}

TEST_F(WelcomePageTest, FirstPageScreenshots) {
  for (const char* language : {"zh-Hans", "en"}) {
    for (int mode : {0, 1}) {
      useSkin(mode);
      setLanguage(language);
      window->addSubview(QVSkinFactory::getBackgroundView());
      auto page = show();
      saveScreenshot(std::string("welcome_") + (language[0] == 'z' ? "zh" : "en") + "_" + skinName(mode) + ".png");
      clearWindow();
    }
  }
  // Afterwards checks that every bundle image looked up during the screenshots was found.
  expectEveryBundleImageFound();
}

}  // namespace
