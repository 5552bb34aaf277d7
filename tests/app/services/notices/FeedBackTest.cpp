/*
 * Tests the rating prompt through the settings it keeps: triggers are bits of one stored integer
 * with the date of the last trigger, and the prompt shows only after a quiet stretch since that
 * date and ten days after the last prompt. Each test seeds or reads those settings, calls the
 * prompt entry points and inspects the visible alert. The alert's three buttons either clear the
 * bits, record an answer, or record an answer and open the review address.
 */
#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVImageView.h"
#include "app/services/QVFeedBack.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Renderer.h"
#include "tests/app/services/notices/NoticesFixture.h"

using namespace notices_test;

namespace {

class FeedBackTest : public NoticesTest {
 protected:
  // The stored trigger mask, where bit n stands for trigger n: triggers 1 and 3 read back as 2 + 8
  // = 0b1010.
  static int bits() { return QVSettingManager::getIntUserDefaults("app_feedBackCheck"); }
  static bool answered() { return QVSettingManager::getBOOLUserDefaults("app_hasfeedBack"); }
  // Writes a date secondsAgo before the manual clock, placing a trigger or a last prompt in the
  // past.
  static void storeDate(const char* key, double secondsAgo) {
    QVSettingManager::setUserDefaultsWithValue(key, kit::Value(kit::Date{kit::Clock::date() - secondsAgo}));
  }
  // Tells the rating prompt from any other alert by its title.
  static bool prompted() {
    auto alert = visibleAlert();
    return alert && alert->title() == "鼓励一下Vistrel";
  }
};

TEST_F(FeedBackTest, TriggerBitsAndTheirDate) {
  QVFeedBack::addfeedBackCheck(1);
  QVFeedBack::addfeedBackCheck(3);
  EXPECT_EQ(bits(), 0b1010);
  QVFeedBack::removefeedBackCheck(1);
  EXPECT_EQ(bits(), 0b1000);

  kit::Clock::advanceManual(50);
  // Numbers outside the mask's bits set no bit, yet each call still stamps the trigger date with
  // the clock, now 50 seconds on.
  for (int bad : {32, 40, -1}) QVFeedBack::addfeedBackCheck(bad);  // no bit, but the date
  EXPECT_EQ(bits(), 0b1000);
  EXPECT_EQ(QVSettingManager::getUserDefaults("app_lastActivityDate").date()->secondsSince1970,
            kit::Clock::date());
  QVFeedBack::removefeedBackCheck(35);
  EXPECT_EQ(bits(), 0b1000);
}

TEST_F(FeedBackTest, QuietDayAndTenDayRules) {
  struct Case {
    double sinceTrigger;
    std::optional<double> sincePrompt;
    bool shows;
  };
  // The quiet stretch ends between 84599 and 84600 seconds after the trigger. The ten-day rule
  // needs more than 10 * 86400 seconds since the last prompt, so exactly ten days still blocks,
  // while ten days plus an hour passes.
  const std::vector<Case> cases = {
      {84600, std::nullopt, true},
      {84599, std::nullopt, false},
      {90000, 10 * kDay + 3600, true},
      {90000, 10 * kDay, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sinceTrigger);
    // Each case starts from empty settings, so no bit, date or answer of the case before carries
    // over.
    QVSettingManager::resetForTesting();
    QVFeedBack::addfeedBackCheck(2);
    storeDate("app_lastActivityDate", c.sinceTrigger);
    if (c.sincePrompt) storeDate("app_feedBackLastDate", *c.sincePrompt);
    QVFeedBack::attentionFeedBack();
    EXPECT_EQ(prompted(), c.shows);
    if (c.shows) {
      EXPECT_EQ(QVSettingManager::getUserDefaults("app_feedBackLastDate").date()->secondsSince1970,
                kit::Clock::date());
    }
    dismissAlerts();
  }
  // No trigger bit, no prompt.
  QVSettingManager::resetForTesting();
  QVFeedBack::attentionFeedBack();
  EXPECT_FALSE(prompted());
}

TEST_F(FeedBackTest, TheThreeChoices) {
  auto prompt = [] {
    QVFeedBack::addfeedBackCheck(0);
    storeDate("app_lastActivityDate", kDay);
    QVSettingManager::setUserDefaultsWithValue("app_feedBackLastDate", kit::Value());
    QVFeedBack::attentionFeedBack();
  };
  prompt();
  ASSERT_TRUE(prompted());
  EXPECT_EQ(buttonTitles(*visibleAlert()), (std::vector<std::string>{"下次提醒", "不再提醒", "好的"}));
  EXPECT_EQ(visibleAlert()->message(), kit::Bundle::localizedString("feed_message"));
  EXPECT_NE(visibleAlert()->message(), "feed_message");

  choose(QVFeedBack::kRemindLater);
  // Remind later clears every trigger bit, but it records no answer and opens nothing.
  EXPECT_EQ(bits(), 0);
  EXPECT_FALSE(answered());
  EXPECT_TRUE(kit::SystemOpener::recordedURLs().empty());

  prompt();
  choose(QVFeedBack::kRateNow);
  EXPECT_TRUE(answered());
  EXPECT_EQ(kit::SystemOpener::recordedURLs(),
            std::vector<std::string>{kit::Bundle::infoString("AppStoreReviewURL")});
  EXPECT_FALSE(kit::Bundle::infoString("AppStoreReviewURL").empty());
}

TEST_F(FeedBackTest, NeverRemindIsFinal) {
  QVFeedBack::attentionFeedBackByNotify();  // a push needs no trigger bit
  ASSERT_TRUE(prompted());
  choose(QVFeedBack::kNeverRemind);
  EXPECT_TRUE(answered());
  EXPECT_TRUE(kit::SystemOpener::recordedURLs().empty());

  // Once answered, the mask is frozen, and neither entry point prompts again.
  const int before = bits();
  QVFeedBack::addfeedBackCheck(2);
  QVFeedBack::removefeedBackCheck(0);
  EXPECT_EQ(bits(), before);
  QVFeedBack::attentionFeedBackByNotify();
  QVFeedBack::attentionFeedBack();
  EXPECT_FALSE(visibleAlert());
}

TEST_F(FeedBackTest, AFeedbackPushStartsTheTenDayWait) {
  QVFeedBack::attentionFeedBackByNotify();
  ASSERT_TRUE(prompted());
  dismissAlerts();
  // The push prompt stamped the last-prompt date, and this trigger stamps its own date. Five days
  // on, the quiet stretch is over but the ten days are not.
  QVFeedBack::addfeedBackCheck(2);
  kit::Clock::advanceManual(5 * kDay);
  QVFeedBack::attentionFeedBack();
  EXPECT_FALSE(prompted());
}

TEST_F(FeedBackTest, PromptScreenshotsInBothSkins) {
  for (int mode : {0, 1}) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    window->addSubview(QVSkinFactory::getBackgroundView());
    QVSettingManager::setUserDefaultsWithBOOLValue("app_hasfeedBack", false);
    QVFeedBack::attentionFeedBackByNotify();
    ASSERT_TRUE(prompted());
    advance(0.3);
    kit::Image shot = kit::screenshot(2);
    EXPECT_TRUE(kit::writeFileAtomic(std::string("rating_prompt_") + (mode ? "pink" : "default") + ".png",
                                     kit::encodePNG(shot)));
    choose(QVFeedBack::kRemindLater);
  }
}

}  // namespace
