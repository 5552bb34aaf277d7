// The self-timer: the countdown's digits and their timing on the manual clock, stopping
// and restarting, taps; the timer button's type cycle, its tips (one camera tip at a
// time) and the front-camera guide.
#include <gmock/gmock.h>

#include "app/camera/QVCameraTips.h"
#include "app/camera/QVCountdownView.h"
#include "app/camera/QVTimerView.h"
#include "app/frame/QVLabel.h"
#include "tests/app/camera/bars/CameraBarsTestSupport.h"

using ::testing::ElementsAre;

namespace {

class FakeCountdownPage : public QVCountdownViewDelegate, public QVTimerViewDelegate {
 public:
  int over = 0, shutdown = 0;
  std::vector<int> types;
  void countdownIsOver() override { ++over; }
  void countdownIsShutdown() override { ++shutdown; }
  void countdownTypeChangeNotify(int type) override { types.push_back(type); }
};

class CountdownTest : public CameraBarsTest {
 protected:
  std::shared_ptr<QVCountdownView> makeCountdown() {
    auto view = std::make_shared<QVCountdownView>(kit::Point{0, 0});
    view->setDelegate(&page);
    window->addSubview(view);
    return view;
  }
  // The digit the big label shows, its opacity as drawn, and the next digit (or "-").
  static std::string digits(QVCountdownView& v) {
    return v.label()->text() + "/" + (v.labelNext()->isHidden() ? "-" : v.labelNext()->text());
  }
  FakeCountdownPage page;
};

TEST_F(CountdownTest, ThreeSecondCountShowsEachDigitForASecondThenShoots) {
  auto view = makeCountdown();
  EXPECT_TRUE(view->isHidden());
  EXPECT_EQ(view->frame(), kit::Rect(0, 0, 320, 568 - 54));
  EXPECT_EQ(view->label()->center(), (kit::Point{160, (514 + 54) / 2.0}));
  view->changeCountdownType(1);
  view->startCountdown();
  EXPECT_FALSE(view->isHidden());
  EXPECT_TRUE(view->isRunning());
  advance(0.25);
  EXPECT_EQ(digits(*view), "3/2");
  // The layer animation drives the digit: a quarter second in it has grown and faded.
  const kit::LayerState& shown = view->label()->presentationState();
  EXPECT_GT(shown.transform.a, 0.15);
  EXPECT_LT(shown.transform.a, 1.0);
  EXPECT_LT(shown.alpha, 1.0);
  EXPECT_GT(shown.alpha, 0.1);
  EXPECT_EQ(view->label()->alpha(), 0);  // at rest it is invisible
  advance(1.0);
  EXPECT_EQ(digits(*view), "2/1");
  advance(1.0);
  EXPECT_EQ(digits(*view), "1/-");  // no 0 behind the last digit
  advance(0.74);
  EXPECT_EQ(page.over, 0);
  advance(0.02);  // 3.01 s
  EXPECT_EQ(page.over, 1);
  EXPECT_TRUE(view->isHidden());
  EXPECT_FALSE(view->isRunning());
  EXPECT_EQ(digits(*view), "3/3");
}

TEST_F(CountdownTest, StopEndsTheCountSilentlyAndAStartRunsAFullCountAgain) {
  auto view = makeCountdown();
  view->changeCountdownType(2);
  view->startCountdown();
  advance(1.5);  // digit 4
  view->startCountdown();  // ignored while running
  EXPECT_EQ(digits(*view), "4/3");
  view->stopCountdown();
  EXPECT_TRUE(view->isHidden());
  EXPECT_FALSE(view->isRunning());
  EXPECT_EQ(digits(*view), "5/5");
  EXPECT_EQ(view->label()->tag(), 5);
  advance(10);
  EXPECT_EQ(page.over, 0);

  view->startCountdown();
  advance(4.99);
  EXPECT_EQ(page.over, 0);
  advance(0.02);
  EXPECT_EQ(page.over, 1);
}

TEST_F(CountdownTest, TapsStopARunningCountOrCycleTheType) {
  auto view = makeCountdown();
  view->setHidden(false);  // shown while idle: a tap cycles the type, quietly
  for (const char* expected : {"5", "10", "3"}) {
    advance(0.5);  // separate taps, not a double tap
    tap({160, 300});
    EXPECT_EQ(view->label()->text(), expected);
  }
  EXPECT_EQ(view->getCountDownType(), 1);
  view->startCountdown();
  advance(0.5);
  tap({160, 300});
  EXPECT_EQ(page.shutdown, 1);
  EXPECT_TRUE(view->isRunning());  // the page decides to stop it

  view->setNumberTranlateY(-54);
  EXPECT_EQ(view->label()->transform().ty, -54);
  EXPECT_EQ(view->label()->transform().a, 0.15);
  EXPECT_EQ(view->labelNext()->transform().ty, -54);

  auto orphan = std::make_shared<QVCountdownView>(kit::Point{0, 0});
  orphan->startCountdown();  // no delegate: nothing
  EXPECT_FALSE(orphan->isRunning());
}

TEST_F(CountdownTest, TimerButtonCyclesTypesWithOneTipAtATime) {
  QVSettingManager::setUserDefaultsWithIntValue("app_countdownType", 2);
  auto timer = std::make_shared<QVTimerView>(kit::Point{131, 5});
  EXPECT_EQ(timer->currenttype(), 2);  // from the setting; nobody is told yet
  EXPECT_EQ(timer->tips(), nullptr);
  timer->btnCameraPressed();
  EXPECT_EQ(timer->currenttype(), 2);  // no delegate: the press does nothing
  timer->setDelegate(&page);
  window->addSubview(timer);

  QVSettingManager::setUserDefaultsWithIntValue("app_countdownType", 0);
  for (const char* text : {"10 秒", "关闭", "3 秒", "5 秒"}) {
    tapView(*timer->background());
    ASSERT_NE(timer->tips(), nullptr);
    EXPECT_EQ(timer->tips()->description(), text);
    int visible = 0;
    for (auto& v : timer->subviews()) visible += dynamic_cast<QVCameraTips*>(v.get()) != nullptr;
    EXPECT_EQ(visible, 1);
  }
  EXPECT_THAT(page.types, ElementsAre(3, 0, 1, 2));
  EXPECT_TRUE(shows(timer->background()->imageForState(kit::ControlStateNormal),
                    "cam_timer5_normal.png"));
  EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults("app_countdownTips"));
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("app_countdownType"), 0);  // not stored
}

TEST_F(CountdownTest, GuideShowsOnTheFrontCameraUntilTheTimerWasPressed) {
  auto timer = std::make_shared<QVTimerView>(kit::Point{131, 5});
  timer->setDelegate(&page);
  window->addSubview(timer);
  timer->showGuideTips(false);  // back camera
  EXPECT_EQ(timer->guideTips(), nullptr);
  timer->showGuideTips(true);
  ASSERT_NE(timer->guideTips(), nullptr);
  EXPECT_EQ(timer->guideTips()->description(), "点此打开倒计时拍摄模式");
  EXPECT_EQ(timer->guideTips()->center(), (kit::Point{30, 56}));
  timer->qvOrientationChangedNotify(3);
  int w = int(timer->guideTips()->bounds().width() / 2);
  EXPECT_EQ(timer->guideTips()->transform(), kit::AffineTransform::translation(w + 20, -33));
  timer->qvOrientationChangedNotify(1);

  tapView(*timer->background());  // a type tip clears the guide
  EXPECT_EQ(timer->guideTips(), nullptr);
  timer->showGuideTips(true);
  EXPECT_EQ(timer->guideTips(), nullptr);
}

}  // namespace
