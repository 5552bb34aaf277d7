// Shared set-up of the notice tests: fresh settings and skin, a key window, the backend
// double on loopback for both backend hosts (renamed to ".invalid" names first, so
// nothing could leave the machine), the system opener recording, a short check time-out
// and Chinese as the device language.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/base/QVPushStatic.h"
#include "app/services/QVPushFactory.h"
#include "app/services/QVUpdater.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/services/SystemOpener.h"
#include "platform/ui/AlertView.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/fakes/BackendDouble.h"
#include "tests/support/Waits.h"

namespace notices_test {

constexpr double kDay = 86400;

class NoticesTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    kit::Bundle::reload();
    kit::Bundle::setInfoValueForTesting("BackendHost", kit::Value("api.qv.invalid"));
    kit::Bundle::setInfoValueForTesting("BackendTestHost", kit::Value("apitest.qv.invalid"));
    backend = std::make_unique<kit_test::BackendDouble>();
    kit::SystemOpener::setRecordingForTesting(true);
    kit::SystemOpener::clearRecordedURLs();
    QVUpdater::setRequestTimeoutForTesting(2);
    QVPushFactory::resetForTesting();
  }
  void TearDown() override {
    dismissAlerts();
    EXPECT_TRUE(checksEnded()) << "a version or activity check never ended";
    EXPECT_TRUE(kit_test::waitUntil([] { return QVPushFactory::tokenReportsInFlight() == 0; }))
        << "a push token report was still in flight";
    kit::RunLoop::main().runUntilIdle();
    backend.reset();
    kit::HttpClient::clearHostOverrides();
    QVUpdater::setRequestTimeoutForTesting(0);
    QVPushFactory::resetForTesting();
    kit::SystemOpener::setRecordingForTesting(false);
    kit::Bundle::reload();
    SkinTest::TearDown();
  }

  static std::shared_ptr<kit::AlertView> visibleAlert() {
    auto panels = kit::ModalPanel::visiblePanels();
    return panels.empty() ? nullptr : std::dynamic_pointer_cast<kit::AlertView>(panels.back());
  }
  static size_t alertCount() { return kit::ModalPanel::visiblePanels().size(); }
  static std::vector<std::string> buttonTitles(const kit::AlertView& alert) {
    std::vector<std::string> out;
    for (int i = 0; i < alert.numberOfButtons(); i++) out.push_back(alert.buttonTitleAtIndex(i));
    return out;
  }
  static void dismissAlerts() {
    for (auto& p : kit::ModalPanel::visiblePanels()) p->dismissWithClickedButtonIndex(-1, false);
  }
  // Taps the alert's button as a finger would.
  void choose(int index) {
    auto alert = visibleAlert();
    ASSERT_TRUE(alert);
    advance(0.3);  // the alert has faded in
    kit::Button* b = alert->buttonAtIndex(index);
    ASSERT_TRUE(b);
    b->window()->layoutIfNeeded();
    kit::Point p = b->convertPointToView(b->bounds().center(), nullptr);
    down(p);
    up(p);
    advance(0.3);
  }
  static std::shared_ptr<QVPushStatic> flags() {
    return QVSettingManager::getUserDefaults("app_pushStatic").objectAs<QVPushStatic>();
  }

  // Runs a check to its end (or to its alert); answers what the completion got.
  std::optional<bool> runCheck(bool autorun, int type) {
    auto result = std::make_shared<std::atomic<int>>(-1);
    auto calls = std::make_shared<std::atomic<int>>(0);
    QVUpdater::checkUpdateWithtypeWhenFinish(autorun, type, [result, calls](bool answered) {
      *result = answered;
      (*calls)++;
    });
    EXPECT_TRUE(kit_test::waitUntil([&] { return *calls > 0; }));
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls->load(), 1);
    if (*result < 0) return std::nullopt;
    return *result == 1;
  }
  // Waits until every check ended or stands at its alert.
  [[nodiscard]] static bool settleChecks() {
    bool ok = kit_test::waitUntil([] { return QVUpdater::liveCount() == 0 || !kit::ModalPanel::visiblePanels().empty(); });
    kit::RunLoop::main().runUntilIdle();
    return ok;
  }
  // Waits until every check let go of itself: a check ends on the main loop after its
  // completion ran on the request's thread, so it is still there when the completion is.
  [[nodiscard]] static bool checksEnded() { return kit_test::waitUntil([] { return QVUpdater::liveCount() == 0; }); }

  std::unique_ptr<kit_test::BackendDouble> backend;
};

}  // namespace notices_test
