/*
 * Drives the shared Application through its life cycle and checks its key window and window list.
 * A LoggingDelegate and notification observers append to one string, so each expected string pins
 * down the interleaving: every delegate call comes just before the notice of the same name. The
 * window test relies on a window leaving the application's list when its last shared pointer goes.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "tests/platform/ui/views/UiTestSupport.h"

using namespace kit;

namespace {

struct LoggingDelegate : ApplicationDelegate {
  std::string* log;
  explicit LoggingDelegate(std::string* l) : log(l) {}
  // The comma operator appends to the log first, then returns true to the launch.
  bool didFinishLaunching(Application&, const Value&) override { return *log += "launch ", true; }
  void didBecomeActive(Application&) override { *log += "active "; }
  void willResignActive(Application&) override { *log += "resign "; }
  void didEnterBackground(Application&) override { *log += "background "; }
  void willEnterForeground(Application&) override { *log += "foreground "; }
  void willTerminate(Application&) override { *log += "terminate "; }
};

class ApplicationTest : public kit_test::UiTest {};

}  // namespace

TEST_F(ApplicationTest, LifeCycleRunsInThePlatformsOrderWithItsNotices) {
  std::string log;
  auto& app = Application::shared();
  app.setDelegate(std::make_shared<LoggingDelegate>(&log));
  std::vector<Observation> observations;
  for (const char* n : {kAppDidFinishLaunching, kAppDidBecomeActive, kAppWillResignActive,
                        kAppDidEnterBackground, kAppWillEnterForeground, kAppWillTerminate})
    observations.push_back(NotificationCenter::defaultCenter().observe(
        n, [&log](const Notification& note) { log += "[" + note.name.substr(8) + "] "; }));

  app.launch();
  EXPECT_EQ(log, "launch [didFinishLaunching] active [didBecomeActive] ");
  log.clear();
  app.enterBackground();
  EXPECT_EQ(log, "resign [willResignActive] background [didEnterBackground] ");
  EXPECT_EQ(app.applicationState(), Application::State::Background);
  log.clear();
  // A second enterBackground adds nothing: the next expected log starts at "foreground".
  app.enterBackground();  // already there
  app.enterForeground();
  EXPECT_EQ(log, "foreground [willEnterForeground] active [didBecomeActive] ");
  // Quitting while active passes through the background, so what is saved there is saved.
  log.clear();
  app.terminate();
  EXPECT_EQ(log, "resign [willResignActive] background [didEnterBackground] terminate [willTerminate] ");
  log.clear();
  // After termination neither terminate nor enterForeground logs anything.
  app.terminate();
  app.enterForeground();
  EXPECT_EQ(log, "");
}

TEST_F(ApplicationTest, KeyWindowAndWindowList) {
  auto& app = Application::shared();
  EXPECT_EQ(app.keyWindow(), window.get());
  {
    auto second = std::make_shared<Window>(Rect(0, 0, 320, 568));
    EXPECT_EQ(app.windows().size(), 2u);
    EXPECT_TRUE(second->isHidden());  // windows show only when asked
    second->makeKeyAndVisible();
    EXPECT_EQ(app.keyWindow(), second.get());
    EXPECT_FALSE(window->isKeyWindow());
  }
  EXPECT_EQ(app.windows().size(), 1u);
  EXPECT_EQ(app.keyWindow(), nullptr);
}
