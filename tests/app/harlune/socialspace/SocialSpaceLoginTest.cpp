/*
 * Tests the login dialog against the fake social-space service. startLogin builds a client and
 * opens its dialog, whose web view loads the fake's authorize page. Each test then steps the
 * manual clock through the slide animation, waits for the page, fills in and taps the form, and
 * checks the session events, the stored token, expiry and open id, and the calls the fake
 * recorded. Further tests cover cancelling, bad replies from the me call, load failures, how
 * landscape marks the page, and screenshots in both skin modes.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/app/harlune/socialspace/SocialSpaceFixture.h"

using kit_test::FakeSocialSpace;
using kit_test::SocialSpaceTest;

namespace {

const std::vector<std::string> kPermissions{"get_user_info", "add_share",   "add_topic",
                                            "add_one_blog",  "list_album",  "upload_pic",
                                            "list_photo",    "add_album",   "check_page_fans",
                                            "upload_pic"};

}  // namespace

class SocialLoginTest : public SocialSpaceTest {
 public:
  // The assertion requires the dialog to exist as soon as authorizeInSafari returns with false.
  void startLogin() {
    client = std::make_unique<HarluneOAuth>(HarluneOAuth::appIdSetting(), &recorder);
    client->setRedirectURI(HarluneOAuth::portalHost());
    client->authorizeInSafari(kPermissions, false);
    ASSERT_NE(dialog(), nullptr);
  }
  HarluneLoginView* dialog() const { return client ? client->loginDialog() : nullptr; }
  // Runs the main loop until the web view has stopped loading and has a document. The form
  // elements are only reachable after that.
  bool waitForPage() {
    return kit::RunLoop::main().runUntil([&] {
      return !dialog()->webView()->isLoading() && dialog()->webView()->document() != nullptr;
    });
  }
  // Fills the element named "u" and taps the element named "go" through real touch events, not by
  // calling the action directly.
  void submitForm() {
    auto* web = dialog()->webView();
    auto* user = dynamic_cast<kit::TextField*>(web->viewForElement("u"));
    ASSERT_NE(user, nullptr);
    user->setText("camfan");
    tapView(web->viewForElement("go"));
  }
  // The view's center is converted into window coordinates, and the down and the up both land on
  // that same point.
  void tapView(kit::View* view) {
    ASSERT_NE(view, nullptr);
    kit::Point p = view->convertPointToView(view->bounds().center(), window.get());
    down(p);
    up(p);
  }
  // Reads the presentation state, which is the animated position, rather than the view's final
  // model value.
  double shownCenterY() const { return dialog()->presentationState().center.y; }
};

TEST_F(SocialLoginTest, FullLoginOnTheManualClock) {
  fake->setLifetime(FakeSocialSpace::Lifetime::Zero);
  startLogin();
  auto* view = dialog();
  EXPECT_EQ(view->superview(), window.get());
  EXPECT_EQ(view->cancelButton()->labelText(), "取消");
  std::string title;
  for (auto& sub : view->topBar()->subviews())
    if (auto* label = dynamic_cast<QVLabel*>(sub.get())) title = label->text();
  EXPECT_EQ(title, "登录Tessaly");
  EXPECT_EQ(view->webView()->frame(), kit::Rect(0, 54, 320, 514));
  // It slides up from below the screen over 0.4 s.
  EXPECT_GT(shownCenterY(), 284 + 500);
  advance(0.2);
  EXPECT_GT(shownCenterY(), 290);
  EXPECT_LT(shownCenterY(), 284 + 560);
  advance(0.25);
  EXPECT_DOUBLE_EQ(shownCenterY(), 284);

  auto url = kit::Url::parse(*view->loadingURL());
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, account().host);
  EXPECT_EQ(url->path, "/oauth2.0/authorize");
  EXPECT_EQ(url->queryValue("scope"),
            "get_user_info,add_share,add_topic,add_one_blog,list_album,upload_pic,list_photo,"
            "add_album,check_page_fans,upload_pic");
  EXPECT_EQ(url->queryValue("status_os"), "6.000000");
  EXPECT_EQ(url->queryValue("status_machine"), "Desk camera");
  EXPECT_EQ(url->queryValue("redirect_uri"), account().portal);
  EXPECT_EQ(url->queryValue("type"), "user_agent");
  EXPECT_EQ(view->webView()->request().timeout, 30);

  ASSERT_TRUE(waitForPage());
  // In portrait the page script removes the orientation attribute; the landscape test sees it set
  // instead.
  EXPECT_EQ(view->webView()->evaluatedScripts().back(), "document.body.removeAttribute('orientation');");
  submitForm();
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"login"});
  EXPECT_EQ(client->accessToken(), account().token);
  EXPECT_EQ(client->expirationDate(), kit::distantFuture());
  EXPECT_EQ(client->openId(), account().openid);
  EXPECT_EQ(fake->portalRequests(), 0u);  // the redirect was caught, not loaded
  auto me = fake->calls().back();
  EXPECT_EQ(me.path, "/oauth2.0/me");
  EXPECT_EQ(me.authFailure, "");
  // The dialog slides away after the open id came.
  advance(0.5);
  EXPECT_EQ(view->superview(), nullptr);

  // An expiry equal to the current date already counts as an invalid session.
  client->setExpirationDate(kit::Date{kit::Clock::date()});
  EXPECT_FALSE(client->isSessionValid());
}

TEST_F(SocialLoginTest, OutcomesOtherThanALogin) {
  struct Case {
    const char* what;
    std::function<void(SocialLoginTest&)> setUp;
    std::function<void(SocialLoginTest&)> act;
    std::string event;
  } cases[] = {
      {"cancel", nullptr, [](SocialLoginTest& t) { t.dialog()->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside); },
       "not login: cancelled"},
      {"empty token", [](SocialLoginTest& t) { t.fake->setEmptyToken(true); },
       [](SocialLoginTest& t) { t.submitForm(); }, "not login"},
      {"plain me reply without keys", [](SocialLoginTest& t) { t.fake->enqueueReply(kit_test::Reply::ok("callback( {} );")); },
       [](SocialLoginTest& t) { t.submitForm(); }, "not login"},
      {"short callback", [](SocialLoginTest& t) { t.fake->enqueueReply(kit_test::Reply::ok("callback()")); },
       [](SocialLoginTest& t) { t.submitForm(); }, "not login"},
      {"me fails", [](SocialLoginTest& t) { t.fake->enqueueReply(kit_test::Reply::ok(R"({"error":100016})")); },
       [](SocialLoginTest& t) { t.submitForm(); }, "not login"},
  };
  for (auto& c : cases) {
    recorder.events.clear();
    // setUp arranges the fake's state before the dialog opens, and act then triggers the outcome.
    if (c.setUp) c.setUp(*this);
    startLogin();
    // 0.4 s lets the slide-in finish before the test waits for the page.
    advance(0.4);
    ASSERT_TRUE(waitForPage()) << c.what;
    // The shared pointer keeps the view alive after it leaves the window and the client is reset,
    // so its superview can still be checked.
    auto keep = std::static_pointer_cast<HarluneLoginView>(dialog()->shared_from_this());
    c.act(*this);
    ASSERT_TRUE(waitForEvents(1)) << c.what;
    EXPECT_EQ(recorder.events, std::vector<std::string>{c.event}) << c.what;
    // Slides down, then leaves the window.
    advance(0.3);
    EXPECT_EQ(keep->superview(), window.get()) << c.what;
    EXPECT_GT(keep->presentationState().center.y, 284 + 100) << c.what;
    advance(0.2);
    EXPECT_EQ(keep->superview(), nullptr) << c.what;
    // Draining the run loop after the removal proves that closing the dialog adds no second event.
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder.events.size(), 1u) << c.what;
    client.reset();
    // Only the empty-token case sets this flag; clearing it keeps the later cases unaffected.
    fake->setEmptyToken(false);
  }
  EXPECT_TRUE(logContains("received didLoad error"));
  EXPECT_EQ(fake->portalRequests(), 0u);
}

TEST_F(SocialLoginTest, LoadFailures) {
  // No network: reported once, the dialog closes.
  kit::HttpClient::setSimulatesNoConnection(true);
  startLogin();
  ASSERT_TRUE(waitForEvents(1));
  kit::HttpClient::setSimulatesNoConnection(false);
  // One second of clock time lets the dialog finish closing before its superview is checked.
  advance(1);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"no network"});
  EXPECT_EQ(dialog()->superview(), nullptr);

  // A host that does not resolve is a time-out.
  recorder.events.clear();
  // A name under the reserved .invalid domain never resolves, and the client reports that as a
  // time-out.
  kit::Bundle::setInfoValueForTesting(HarluneOAuth::kOpenHostKey, "login.invalid");
  startLogin();
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"time-out"});

  // Cancelled loads and interrupted frame loads are no failures.
  recorder.events.clear();
  kit::Bundle::setInfoValueForTesting(HarluneOAuth::kOpenHostKey, account().host);
  startLogin();
  advance(0.4);
  ASSERT_TRUE(waitForPage());
  auto* view = dialog();
  view->webViewDidFailLoad(*view->webView(), kit::WebError{kit::WebError::kUrlDomain, -999, "", ""});
  view->webViewDidFailLoad(*view->webView(), kit::WebError{kit::WebError::kFrameLoadDomain, 102, "", ""});
  advance(0.5);
  EXPECT_TRUE(recorder.events.empty());
  // The dialog stays in the window and no event is reported.
  EXPECT_EQ(view->superview(), window.get());

  // An address elsewhere that happens to hold "access_token=" is an ordinary navigation.
  kit::HttpRequest other(fake->server().url("/elsewhere?access_token=abc"));
  EXPECT_TRUE(view->webViewShouldStartLoad(*view->webView(), other, kit::WebNavigationType::LinkClicked));
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(SocialLoginTest, LandscapeMarksThePage) {
  // Allowing rotation lets the orientation notification change the status bar orientation to 3,
  // which the assert then requires.
  struct Turned : kit::ViewController {
    bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
  };
  auto root = std::make_shared<Turned>();
  window->setRootViewController(root);
  kit::NotificationCenter::defaultCenter().post(kit::kDeviceOrientationDidChange, nullptr,
                                                kit::Value(kit::Value::Dictionary{{kit::kOrientationKey, kit::Value(3)}}));
  ASSERT_EQ(kit::Application::shared().statusBarOrientation(), 3);
  startLogin();
  ASSERT_TRUE(waitForPage());
  // With orientation 3 in effect, the page script sets the attribute to 90.
  EXPECT_EQ(dialog()->webView()->evaluatedScripts().back(),
            "document.body.setAttribute('orientation', 90);");
}

TEST_F(SocialLoginTest, ScreenshotOfTheDialogInBothSkins) {
  startLogin();
  advance(0.4);
  ASSERT_TRUE(waitForPage());
  // The skin mode is only switched when it differs, and each mode gets its own screenshot.
  for (int mode : {0, 1}) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    // At scale 2 the 320-point-wide screen gives a 640-pixel-wide image.
    kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    std::string file = "socialspace_login_" + std::to_string(mode) + ".png";
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
    // The extra copy is made only when the environment variable names a directory, and it is
    // written with mode 0644.
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
      kit::writeFileAtomic(kit::joinPath(dir, file), kit::encodePNG(shot), 0644);
  }
}
