/*
 * Exercises the social-space sharing flow end to end against a fake service: login through the web
 * dialog, the photo upload request, server refusal codes and expired logins, the text length
 * limit, and screenshots of the compose screen. The fixture builds on share_test::ServiceShareTest
 * with the fake and the publish screen, and pointInfoAtDouble writes the fake account's app id and
 * hosts into the bundle's info values. Tests store an account in share defaults before opening the
 * screen, because publishing with a missing or expired one sends nothing and clears the account.
 * After publish, waitForCalls spins the main run loop until the fake has recorded the calls and
 * sharing has stopped.
 */
#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/ShareServices.h"
#include "app/share/harlune/SharePhotoTessaly.h"
#include "app/share/harlune/SharePublishTessaly.h"
#include "app/share/harlune/ShareLoginTessaly.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/share/ShareTestSupport.h"
#include "tests/fakes/socialspace/FakeSocialSpace.h"

using kit_test::FakeSocialSpace;
using kit_test::Reply;
using share_test::LoginRecorder;
using share_test::Opener;

namespace {

// A solid 320x427 picture; the upload test decodes the sent JPEG back to width 320, which shows
// the photo is sent without resizing.
kit::Image photo() { return kit::Image::filled(320, 427, {90, 140, 200, 255}); }

// 4 May 2013, noon UTC: the same day in every time zone a test machine uses.
constexpr double kMay4th2013 = 1367668800;

}  // namespace

// screen, fake, opener, login, heard, nav and window are inherited from ServiceShareTest, and the
// tests below drive them directly.
class SocialSpaceShareTest : public share_test::ServiceShareTest<FakeSocialSpace, SharePublishTessaly> {
 protected:
  // The keys are HarluneOAuth's own constants, so the OAuth code reads the fake account's app id,
  // open host and portal host.
  void pointInfoAtDouble() override {
    kit::Bundle::setInfoValueForTesting(HarluneOAuth::kAppIdKey, account().appId);
    kit::Bundle::setInfoValueForTesting(HarluneOAuth::kOpenHostKey, account().host);
    kit::Bundle::setInfoValueForTesting(HarluneOAuth::kPortalHostKey, account().portal);
  }

  // Writes token, expiry and openid as a logged-in account would. The expiry is relative to the
  // current (possibly manual) clock: the default 3600 puts it an hour ahead, and -1 gives a login
  // that is already expired.
  void storeAccount(double expiresIn = 3600) {
    QVSettingManager::setShareDefaultsWithStringValue(ShareLoginTessaly::kAccessTokenKey, account().token);
    QVSettingManager::setShareDefaultsWithValue(ShareLoginTessaly::kExpirationDateKey,
                                                kit::Value(kit::Date{kit::Clock::date() + expiresIn}));
    QVSettingManager::setShareDefaultsWithStringValue(ShareLoginTessaly::kOpenIdKey, account().openid);
  }
  void openScreen() {
    screen = std::dynamic_pointer_cast<SharePublishTessaly>(ShareLoginTessaly().createSharePhotoBase());
    ASSERT_TRUE(screen);
    screen->setImage(photo());
    pushScreen(screen, opener);
  }
  void publish() { tapPublish(*screen); }
  bool waitForCalls(size_t n) {
    // Waiting on !isSharing as well as on the call count means the opener callbacks and the
    // closing of the screen have happened before the test asserts on them.
    return kit::RunLoop::main().runUntil([&] { return fake->calls().size() >= n && !screen->isSharing(); });
  }
  bool onTop() const { return isOnTop(*screen); }

};

// The login runs through the real dialog: the test waits for the web view to load, then submits a
// form to the fake, which answers with the stored account.
TEST_F(SocialSpaceShareTest, LoginThroughTheDialogStoresTheAccount) {
  ShareLoginTessaly::registerService();
  login = ShareServices::makeLogin(ShareLoginTessaly::kShareCode);
  auto* tessaly = dynamic_cast<ShareLoginTessaly*>(login.get());
  ASSERT_TRUE(tessaly);
  login->setDelegate(&heard);
  login->shareLogin();
  EXPECT_EQ(tessaly->permissions(), ShareLoginTessaly::loginPermissions());
  // The permission list the login asks for has exactly ten entries.
  EXPECT_EQ(tessaly->permissions().size(), 10u);
  HarluneLoginView* dialog = tessaly->harluneOAuth()->loginDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return !dialog->webView()->isLoading() && dialog->webView()->document(); }));
  advance(0.5);
  submitForm(dialog->webView(), "u", "camfan", "go");
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard.events.empty(); }));
  EXPECT_EQ(heard.events, std::vector<std::string>{"login"});
  EXPECT_EQ(QVSettingManager::getStringShareDefaults(ShareLoginTessaly::kAccessTokenKey), account().token);
  EXPECT_EQ(QVSettingManager::getStringShareDefaults(ShareLoginTessaly::kOpenIdKey), account().openid);
  kit::Value expiry = QVSettingManager::getShareDefaults(ShareLoginTessaly::kExpirationDateKey);
  ASSERT_TRUE(expiry.date());
  // The stored expiry lies after the current clock, so the account counts as logged in.
  EXPECT_GT(expiry.date()->secondsSince1970, kit::Clock::date());
  EXPECT_TRUE(ShareLoginStatus::isTessalyloginIN());
  advance(0.5);  // the dialog slides away

  // A logout taken back within a second shows no dialog; a later login shows it again.
  login->shareLoginOut();
  EXPECT_FALSE(ShareLoginStatus::isTessalyloginIN());
  advance(0.5);
  login->shareLogin();
  EXPECT_EQ(heard.events, (std::vector<std::string>{"login", "logout", "login"}));
  EXPECT_TRUE(ShareLoginStatus::isTessalyloginIN());

  // Closing the dialog: not logged in.
  login->shareLoginOut();
  // 1.5 seconds exceeds the one-second window, so the next shareLogin commits the stamped logout
  // rather than reviving the account and opens a fresh dialog.
  advance(1.5);
  login->shareLogin();
  EXPECT_FALSE(ShareLoginStatus::isTessalyloginIN());  // the pending logout was committed
  dialog = tessaly->harluneOAuth()->loginDialog();
  ASSERT_NE(dialog, nullptr);
  // Cancelling the dialog reports "not login" to the delegate and stores no account.
  dialog->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  EXPECT_EQ(heard.events.back(), "not login");
  advance(0.5);
}

TEST_F(SocialSpaceShareTest, TheUploadCarriesPictureAlbumTitleAndDescription) {
  // A fixed clock keeps the album title's date part at 2013_05_04.
  kit::Clock::setManualDate(kMay4th2013);
  storeAccount();
  openScreen();
  // The btnAT, btnTopic and btnAtten buttons stay hidden on this service's compose screen.
  EXPECT_TRUE(screen->btnAT()->isHidden());
  EXPECT_TRUE(screen->btnTopic()->isHidden());
  EXPECT_TRUE(screen->btnAtten()->isHidden());
  kit::Keyboard::typeText("湖边的早晨");
  publish();
  ASSERT_TRUE(waitForCalls(1));
  auto call = fake->calls().at(0);
  EXPECT_EQ(call.path, "/photo/upload_pic");
  EXPECT_EQ(call.authFailure, "");
  EXPECT_EQ(call.params["albumid"], "");
  EXPECT_EQ(call.params["title"], "QV相机 2013_05_04");
  // The description is whatever the screen reports as its text to send, compared through sendText
  // rather than against the typed string.
  EXPECT_EQ(call.params["photodesc"], screen->sendText());
  std::string body = call.request.bodyText();
  size_t part = body.find("name=\"picture\"");
  ASSERT_NE(part, std::string::npos);
  // In the multipart body the part's bytes begin after the blank line ("\r\n\r\n") that ends the
  // part headers, so 4 is added to skip it.
  size_t start = body.find("\r\n\r\n", part) + 4;
  EXPECT_EQ(body.substr(start, 3), "\xFF\xD8\xFF");  // a JPEG
  kit::Data jpeg(body.begin() + long(start), body.end());
  EXPECT_EQ(kit::decodeImage(jpeg).pixelWidth(), 320);

  EXPECT_EQ(opener.calls, std::vector<std::string>{"success"});
  EXPECT_EQ(shareOutcomes(), std::vector<std::string>{",5,1]"});
  // A successful share closes the screen once the one-second advance has passed.
  advance(1);
  EXPECT_FALSE(onTop());
}

// Codes 100013 and 100015 count as a rejected token: the opener hears "wrongToken", token and
// expiry are wiped, and the screen closes. 100014 keeps the account and the screen and shows a
// single QVSquareTips.
TEST_F(SocialSpaceShareTest, FailureCodesAndAnExpiredLogin) {
  struct Case {
    int code;
    bool rejected;
  } cases[] = {{100013, true}, {100015, true}, {100014, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Opener calls are cleared and a fresh account is stored on each pass, because a rejected pass
    // wipes the account.
    opener.calls.clear();
    storeAccount();
    openScreen();
    fake->enqueueReply(Reply::ok("{\"ret\":" + std::to_string(c.code) + ",\"msg\":\"refused\"}"));
    publish();
    ASSERT_TRUE(waitForCalls(1));
    std::string token = QVSettingManager::getStringShareDefaults(ShareLoginTessaly::kAccessTokenKey);
    if (c.rejected) {
      EXPECT_EQ(opener.calls, std::vector<std::string>{"wrongToken"});
      EXPECT_EQ(token, "");
      EXPECT_TRUE(QVSettingManager::getShareDefaults(ShareLoginTessaly::kExpirationDateKey).isNull());
      EXPECT_FALSE(onTop());
    } else {
      EXPECT_TRUE(opener.calls.empty());
      EXPECT_EQ(token, account().token);
      EXPECT_TRUE(onTop());
      EXPECT_EQ(countOnWindow<QVSquareTips>(), 1u);
    }
    advance(2);
    // Popping to root and resetting screen and fake gives the next case a new screen and a fake
    // with no recorded calls.
    nav->popToRootViewControllerAnimated(false);
    screen.reset();
    fake.reset();  // the old double lets go of the host first
    fake = std::make_unique<FakeSocialSpace>();
  }

  // A stored login that has expired: nothing is sent, the account goes and the screen
  // closes with the opener's "非法token".
  opener.calls.clear();
  storeAccount(-1);
  openScreen();
  publish();
  // Nothing is expected to be sent, so the test drains the run loop instead of waiting for a call
  // count.
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(opener.calls, std::vector<std::string>{"wrongToken"});
  EXPECT_TRUE(fake->calls().empty());
  EXPECT_EQ(QVSettingManager::getStringShareDefaults(ShareLoginTessaly::kAccessTokenKey), "");
  EXPECT_FALSE(onTop());
}

// Each "字" is one UTF-16 unit but three UTF-8 bytes, so 200 of them fill the limit exactly and the
// counter reads 0. A 201st makes it -1 and disables publishing.
TEST_F(SocialSpaceShareTest, TheLimitIs200Utf16Units) {
  storeAccount();
  openScreen();
  std::string text;
  for (int i = 0; i < 200; ++i) text += "字";
  kit::Keyboard::typeText(text);
  EXPECT_EQ(screen->textNumber()->text(), "0");
  EXPECT_TRUE(screen->btnPublish()->isEnabled());
  kit::Keyboard::typeText("字");
  EXPECT_EQ(screen->textNumber()->text(), "-1");
  EXPECT_FALSE(screen->btnPublish()->isEnabled());
}

// Both skins are captured with the same text. Between them the screen is popped, released and the
// keyboard reset, so typed text does not carry over into the second shot.
TEST_F(SocialSpaceShareTest, Screenshots) {
  storeAccount();
  for (int mode : {0, 1}) {
    useSkin(mode);
    openScreen();
    kit::Keyboard::typeText("湖边的早晨 #相机#");
    window->layoutIfNeeded();
    screenshot("socialspace_compose_" + std::to_string(mode) + ".png");
    nav->popToRootViewControllerAnimated(false);
    screen.reset();
    kit::Keyboard::shared().reset();
    kit::RunLoop::main().runUntilIdle();
  }
}
