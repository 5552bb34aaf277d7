/*
 * Checks the share bar: which service buttons it builds for each language and where they sit,
 * which picture each button shows given the stored credentials and the running companion apps, how
 * taps reach the delegate and add statistics records, and where the scrolling row settles.
 * RecordingOwner logs each delegate callback together with the number of share records pending
 * while it ran. That count shows whether a record was written before or after its callback. Each
 * test seeds settings and language before makeBar, and calls reloadButtonStatus to re-evaluate
 * buttons on a bar that already exists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "app/base/Statistics.h"
#include "app/frame/QVImageView.h"
#include "app/share/PhotoShareControl.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/AccountStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/fakes/chat/FakeChatApp.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"

namespace {

using kit::Value;

// Writes straight into the share defaults, so a test can seed tokens and expiry values before the
// bar is built.
void set(const std::string& key, Value v) { QVSettingManager::setShareDefaultsWithValue(key, std::move(v)); }

// Counts the pending statistics lines that belong to sharing. rfind with position 0 matches only a
// line that begins with "[18,", so the prefix cannot match later in a line.
size_t shareRecords() {
  size_t n = 0;
  for (auto& line : Statistics::instance().pendingLines())
    if (line.rfind("[18,", 0) == 0) ++n;
  return n;
}

// Delegate that records every callback instead of sharing. Tests compare its calls against the
// expected name and record-count pairs.
class RecordingOwner : public PhotoShareControlProtocol {
 public:
  // Each call: its name and how many share records existed while it ran.
  std::vector<std::pair<std::string, size_t>> calls;
  // The count is taken at call time. In the tap test yomi sees 0 and tovanu sees 1, which shows
  // the yomi record is written only after its callback returns.
  void note(const char* name) { calls.emplace_back(name, shareRecords()); }
  void messageYomiShare(PhotoShareControl&) override { note("yomi"); }
  void messageTovanuShare(PhotoShareControl&) override { note("tovanu"); }
  void messageTovanuTimelineShare(PhotoShareControl&) override { note("timeline"); }
  void weiboYomiShare(PhotoShareControl&) override { note("microblog"); }
  void weiboSinaShare(PhotoShareControl&) override { note("sina"); }
  void TessalyShare(PhotoShareControl&) override { note("tessaly"); }
  void RenRenShare(PhotoShareControl&) override { note("renren"); }
  void DoubanShare(PhotoShareControl&) override { note("douban"); }
  void TwitterShare(PhotoShareControl&) override { note("twitter"); }
  void FacebookShare(PhotoShareControl&) override { note("facebook"); }
  void ShareScrollBeginDrag() override { note("drag"); }
  void ShareScrollEndDecelerate() override { note("rest"); }
};

}  // namespace

// Base fixture for every share bar test. It supplies the window, clock, language and skin helpers
// from SkinTest, plus one recording owner and the bar under test.
class ShareBarTest : public SkinTest {
 protected:
  // Starts each test with no statistics and no system accounts, so Twitter readiness cannot carry
  // over from a previous test.
  void SetUp() override {
    SkinTest::SetUp();
    Statistics::resetForTesting();
    kit::AccountStore::removeAllAccountsForTesting();
  }
  // Releases the bar before resetting statistics, so nothing it does while going away lands in the
  // next test. Bundle::reload discards any bundle values changed during the test.
  void TearDown() override {
    bar.reset();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    SkinTest::TearDown();
  }
  void makeBar() {
    // y is 568 - 100 = 468, which puts the 100-point bar along the bottom of a 568-point screen.
    bar = PhotoShareControl::make(kit::Rect(0, 568 - 100, 320, 100));
    bar->setDelegate(&owner);
    window->addSubview(bar);
  }
  // True only when the button exists and both its normal and highlighted images are the named
  // default resource. A missing button gives false.
  bool showsPicture(int code, const std::string& name) const {
    auto* b = bar->buttonForService(code);
    return b && b->imageForState(kit::ControlStateNormal).isSameImage(QVSkinFactory::getResourceDefaultImage(name)) &&
           b->imageForState(kit::ControlStateHighlighted).isSameImage(QVSkinFactory::getResourceDefaultImage(name));
  }
  // The assertion leaves only this helper. The calling test goes on running.
  void tapButton(int code) {
    auto* b = bar->buttonForService(code);
    ASSERT_NE(b, nullptr) << code;
    b->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  }
  void screenshot(const std::string& file) {
    // Captured at scale 2, so the 320-point window must be 640 pixels wide.
    kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
    // Also writes a copy into QV_SCREENSHOT_DIR when that variable is set.
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
      kit::writeFileAtomic(kit::joinPath(dir, file), kit::encodePNG(shot), 0644);
  }

  RecordingOwner owner;
  std::shared_ptr<PhotoShareControl> bar;
};

// Each language gets its own service set and slot order, checked one code at a time across codes 1
// to 10.
TEST_F(ShareBarTest, SlotOrderByLanguage) {
  struct Case {
    const char* language;
    std::vector<int> order;
  } cases[] = {
      {"zh-Hans", {1, 2, 4, 3, 5, 6, 7, 8}},
      {"en", {10, 9, 4, 1, 2, 3, 5, 8}},
      {"fr", {10, 9, 4, 1, 2, 3, 5, 8}},
  };
  for (auto& c : cases) {
    setLanguage(c.language);
    makeBar();
    for (int code = 1; code <= 10; ++code) {
      auto it = std::find(c.order.begin(), c.order.end(), code);
      auto* b = bar->buttonForService(code);
      // A code missing from the order must have no button at all.
      if (it == c.order.end()) {
        EXPECT_EQ(b, nullptr) << c.language << " " << code;
        continue;
      }
      ASSERT_NE(b, nullptr) << c.language << " " << code;
      // Slot i starts at x = 67 * i + 5. For example, code 3 is slot 3 in zh-Hans, giving x = 206.
      EXPECT_EQ(b->frame(), kit::Rect(67 * (it - c.order.begin()) + 5, 30, 67, 70)) << c.language << " " << code;
    }
    // Eight 67-point slots give 536, plus 10 gives 546. The row starts one point in from its left
    // end.
    EXPECT_EQ(bar->scrollView()->contentSize(), (kit::Size{546, 100}));
    EXPECT_EQ(bar->scrollView()->contentOffset(), (kit::Point{1, 0}));
    // Removes this bar before the next language builds another, so two bars never share the
    // window.
    bar->removeFromSuperview();
  }
}

// Pictures follow token expiry, pending logouts, companion apps and language.
TEST_F(ShareBarTest, PicturesFollowReadinessAndLanguage) {
  set("share_YomiAccessToken", "t");
  set("share_YomiExpireIn", Value(kit::Date{kit::Clock::date() + 60}));
  set("share_RenRenAccessToken", "r");
  set("share_RenRenExpirationDate", Value(kit::Date{kit::Clock::date()}));  // strictly later needed
  // A pending Sina logout is committed by the refresh.
  set("share_SinaAccessToken", "s");
  set("share_SinaExpireTime", Value(int64_t(kit::Clock::date()) + 60));
  set("share_SinaWeibo_DelayTime", Value(kit::Date{kit::Clock::date() - 5}));
  // Every credential is stored before the bar is built.
  makeBar();
  // The Yomi token expires 60 seconds from now, so service 3 shows its normal picture.
  EXPECT_TRUE(showsPicture(3, "share_ywb_normal.png"));
  // The Sina delay time is five seconds in the past. Building the bar commits the logout, which
  // clears the token and leaves the button disabled.
  EXPECT_TRUE(showsPicture(4, "share_swb_disable.png"));
  EXPECT_EQ(QVSettingManager::getStringShareDefaults("share_SinaAccessToken"), "");
  EXPECT_TRUE(showsPicture(5, "share_tessaly_disable.png"));
  // The RenRen expiry equals now rather than lying after it, so the button stays disabled.
  EXPECT_TRUE(showsPicture(6, "share_renren_disable.png"));
  EXPECT_TRUE(showsPicture(7, "share_douban_disable.png"));
  // The app buttons wait for their delayed refreshes.
  {
    // The app buttons read normal only while these doubles exist in this block.
    yomi_test::YomiMessengerDouble messenger;
    kit_test::FakeChatApp chat;
    // Service 1 changes between 0.05 and 0.11 seconds.
    advance(0.05);
    EXPECT_FALSE(showsPicture(1, "share_yomi_normal.png"));
    // Service 2 still waits here and is ready by 0.31 seconds, when service 8 is also ready.
    advance(0.06);
    EXPECT_TRUE(showsPicture(1, "share_yomi_normal.png"));
    EXPECT_FALSE(showsPicture(2, "share_tj_normal.png"));
    advance(0.2);
    EXPECT_TRUE(showsPicture(2, "share_tj_normal.png"));
    EXPECT_TRUE(showsPicture(8, "share_moments_normal.png"));
  }
  // With the doubles gone, a reload turns the app buttons back to disabled.
  bar->reloadButtonStatus();
  EXPECT_TRUE(showsPicture(1, "share_yomi_disable.png"));
  EXPECT_TRUE(showsPicture(8, "share_moments_disable.png"));

  // English: the localised pictures, and Twitter by the system account alone.
  bar->removeFromSuperview();
  // Switching language needs a new bar. The old one was removed just above.
  setLanguage("en");
  set("share_TwitterAccessToken", "a");
  set("share_TwitterSecretToken", "b");
  makeBar();
  // The English bar uses the "e_"-prefixed Yomi picture.
  EXPECT_TRUE(showsPicture(3, "e_share_ywb_normal.png"));
  // Stored Twitter tokens alone leave the button disabled.
  EXPECT_TRUE(showsPicture(9, "share_twitter_disable.png"));
  EXPECT_TRUE(showsPicture(10, "share_fackbook_disable.png"));
  // A system Twitter account makes the button normal even with the stored token cleared.
  kit::AccountStore::addAccountForTesting({"tw1", kit::AccountStore::kTypeTwitter, "camfan"});
  set("share_TwitterAccessToken", "");
  bar->reloadButtonStatus();
  EXPECT_TRUE(showsPicture(9, "share_twitter_normal.png"));
}

// Tapping services 1 to 8 in order reaches the matching delegate methods. Only the app services 1,
// 2 and 8 add records.
TEST_F(ShareBarTest, TapsReachTheOwnerAndAppMessagesAreCounted) {
  makeBar();
  for (int code : {1, 2, 3, 4, 5, 6, 7, 8}) tapButton(code);
  EXPECT_EQ(owner.calls, (std::vector<std::pair<std::string, size_t>>{
                             {"yomi", 0}, {"tovanu", 1}, {"microblog", 2}, {"sina", 2},
                             {"tessaly", 2}, {"renren", 2}, {"douban", 2}, {"timeline", 2}}));
  // Three records: one each for services 1, 2 and 8.
  EXPECT_EQ(shareRecords(), 3u);
  auto lines = Statistics::instance().pendingLines();
  std::vector<std::string> codes;
  for (auto& line : lines)
    if (line.rfind("[18,", 0) == 0) {
      // "[18,<time>,<service>,<success>]"
      size_t a = line.find(',', 4) + 1, b = line.find(',', a);
      // The first comma is at index 3, so searching from 4 finds the comma after the time. For
      // "[18,T,2,1]" this yields "2/1".
      codes.push_back(line.substr(a, b - a) + "/" + line.substr(b + 1, line.size() - b - 2));
    }
  EXPECT_EQ(codes, (std::vector<std::string>{"1/1", "2/1", "8/1"}));

  // The tip page's variant: four buttons, the app messages still counted.
  owner.calls.clear();
  // The tip page's variant, built at the same y of 468.
  auto skill = PhotoShareControlForSkill::make(kit::Rect(0, 468, 320, 100));
  skill->setDelegate(&owner);
  // Buttons 4, 1, 2 and 3 sit 73 points apart, starting at x = 17.
  std::map<int, double> xs{{4, 17}, {1, 90}, {2, 163}, {3, 236}};
  for (int code = 1; code <= 10; ++code) {
    auto* b = skill->buttonForService(code);
    EXPECT_EQ(b != nullptr, xs.count(code) > 0) << code;
    if (b) {
      EXPECT_EQ(b->frame().x(), xs[code]);
      b->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    }
  }
  // Four buttons need only a 302-point-wide row.
  EXPECT_EQ(skill->scrollView()->contentSize(), (kit::Size{302, 100}));
  EXPECT_EQ(owner.calls.size(), 4u);
  // The earlier 3 records plus one each for services 1 and 2 here.
  EXPECT_EQ(shareRecords(), 5u);
}

// When scrolling ends, the row is nudged one point inward at either end.
TEST_F(ShareBarTest, TheRowRestsOnePointInsideEitherEnd) {
  makeBar();
  auto* row = bar->scrollView();
  struct Case {
    double rest, moved;
  } cases[] = {{0, 1}, {546 - 320, 546 - 321}, {100, 100}, {-3, -2}};
  for (auto& c : cases) {
    row->setContentOffset({c.rest, 0});
    bar->scrollViewDidEndDecelerating(*row);
    EXPECT_EQ(row->contentOffset(), (kit::Point{c.moved, 0})) << c.rest;
  }
  // Drag start goes straight through to the owner as "drag".
  bar->scrollViewWillBeginDragging(*row);
  EXPECT_EQ(owner.calls.back().first, "drag");
}

// Writes one picture per language and skin for the bar, then one per skin for the tip page's
// variant.
TEST_F(ShareBarTest, ScreenshotsInBothLanguagesAndSkins) {
  set("share_YomiAccessToken", "t");
  set("share_YomiExpireIn", Value(kit::Date{kit::Clock::date() + 60}));
  // The messenger double keeps the Yomi app button ready in every shot.
  yomi_test::YomiMessengerDouble messenger;
  // The skin background lies behind the bars, so the shots show them on it.
  window->addSubview(QVSkinFactory::getBackgroundView());
  for (const char* language : {"zh-Hans", "en"}) {
    setLanguage(language);
    for (int mode : {0, 1}) {
      // The skin is changed only when it differs, so mode 0 is not reapplied if it is already
      // current.
      if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
      makeBar();
      // 0.4 seconds covers the delayed button refreshes, which finish by 0.31 seconds above.
      advance(0.4);
      // Names look like "sharebar_zh_0.png", taking the language from its first letter.
      screenshot(std::string("sharebar_") + (language[0] == 'z' ? "zh" : "en") + "_" + std::to_string(mode) + ".png");
      bar->removeFromSuperview();
    }
  }
  for (int mode : {0, 1}) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    auto skill = PhotoShareControlForSkill::make(kit::Rect(0, 468, 320, 100));
    window->addSubview(skill);
    advance(0.4);
    screenshot("sharebar_skill_" + std::to_string(mode) + ".png");
    skill->removeFromSuperview();
  }
}
