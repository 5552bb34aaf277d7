/*
 * Runs the Renren login page end to end on the loopback double. The page clears old Renren
 * cookies, slides in, posts the authorise request, takes the session from the callback and stores
 * it, then slides away and releases itself. Further cases cover an already authorised user, a
 * valid session that skips the page, zero and absent token lifetimes, refusal and cancel, a failed
 * load, an outside link and a screenshot per skin.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Cookie.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Url.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/SystemOpener.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "tests/app/share/renren/RenrenFixture.h"

using kit_test::FakeRenren;
using kit_test::RenrenTest;

namespace {

using Events = std::vector<std::string>;

}  // namespace

class RenrenLoginTest : public RenrenTest {
 public:
  // Recording is switched off before the base TearDown, so no other test sees URLs recorded by
  // ALinkLeavingTheAuthorisationOpensOutside.
  void TearDown() override {
    kit::SystemOpener::setRecordingForTesting(false);
    kit::SystemOpener::clearRecordedURLs();
    RenrenTest::TearDown();
  }
  // The page owns itself, so shared_from_this gives the test a reference that keeps it alive past
  // its slide-out; nullptr means the client showed no page.
  std::shared_ptr<ROWebNavigationViewController> startLogin() {
    Renren::sharedRenren().authorizationInNavigationWithPermissonAndDelegate({"photo_upload"}, &recorder);
    auto* page = Renren::sharedRenren().loginPage();
    return page ? std::static_pointer_cast<ROWebNavigationViewController>(page->shared_from_this()) : nullptr;
  }
  // Loaded means the web view has stopped loading and has a document; until then its form elements
  // and links cannot be found.
  bool waitForPage(ROWebNavigationViewController* page) {
    return kit::RunLoop::main().runUntil(
        [&] { return !page->webView()->isLoading() && page->webView()->document() != nullptr; });
  }
  void tapView(kit::View* view) {
    ASSERT_NE(view, nullptr);
    // The element's centre is converted into window coordinates so the tap goes through the window
    // like a touch.
    tap(view->convertPointToView(view->bounds().center(), window.get()));
  }
  void submitForm(ROWebNavigationViewController* page) {
    // The form's user field has id "u" and its submit control "go"; the double's page supplies
    // both.
    auto* user = dynamic_cast<kit::TextField*>(page->webView()->viewForElement("u"));
    ASSERT_NE(user, nullptr);
    user->setText("camfan");
    tapView(page->webView()->viewForElement("go"));
  }
  void tapLink(ROWebNavigationViewController* page, const std::string& text) {
    for (auto& link : page->webView()->links())
      if (link.text == text) {
        tap(page->webView()->convertPointToView(link.frame.center(), window.get()));
        return;
      }
    ADD_FAILURE() << "no link " << text;
  }
  // The title is the text of the first QVLabel in the top bar, or empty if there is none.
  static std::string title(ROWebNavigationViewController* page) {
    for (auto& sub : page->topBar()->subviews())
      if (auto* label = dynamic_cast<QVLabel*>(sub.get())) return label->text();
    return {};
  }
  static kit::Value share(const char* key) { return QVSettingManager::getShareDefaults(key); }
  // Every cookie made here holds "old", so only its name and domain decide whether the login
  // clears it.
  static kit::Cookie cookie(const std::string& name, const std::string& domain) {
    kit::Cookie c;
    c.name = name;
    c.value = "old";
    c.domain = domain;
    return c;
  }
};

TEST_F(RenrenLoginTest, FullLoginStoresTheSessionEncipheredAtRest) {
  auto& cookies = kit::CookieStore::shared();
  cookies.setCookie(cookie("t", account().authHost));
  kit::Cookie widget = cookie("w", account().widgetHost);
  widget.expires = kit::Clock::date() + 86400;  // persistent ones go too
  cookies.setCookie(widget);
  cookies.setCookie(cookie("keep", "elsewhere.test"));

  auto page = startLogin();
  ASSERT_NE(page, nullptr);
  // Starting the login removed both Renren cookies, including the persistent one, and kept the one
  // for another domain.
  ASSERT_EQ(cookies.allCookies().size(), 1u);
  EXPECT_EQ(cookies.allCookies()[0].name, "keep");

  EXPECT_EQ(page->view()->superview(), window.get());
  EXPECT_EQ(page->cancelButton()->labelText(), "取消");
  EXPECT_EQ(title(page.get()), "登录人人网");
  EXPECT_EQ(page->webView()->frame(), kit::Rect(0, 54, 320, 514));
  EXPECT_TRUE(page->isAuthDialog());
  // The page starts one screen height (568) below its resting centre of 284 and needs 0.4 s to
  // slide up.
  EXPECT_DOUBLE_EQ(page->view()->presentationState().center.y, 284 + 568);
  advance(0.4);
  EXPECT_DOUBLE_EQ(page->view()->presentationState().center.y, 284);
  EXPECT_EQ(page->webView()->request().method, "POST");
  EXPECT_EQ(page->webView()->request().timeout, 30);

  ASSERT_TRUE(waitForPage(page.get()));
  auto loads = fake->authorizeLoads();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].method, "POST");
  EXPECT_EQ(loads[0].queryValue("scope"), "photo_upload");
  EXPECT_EQ(loads[0].queryValue("display"), "touch");
  EXPECT_EQ(loads[0].queryValue("ua"), account().ua);
  // The authorise request carries exactly six query items, among them scope, display and ua.
  EXPECT_EQ(loads[0].queryItems().size(), 6u);

  submitForm(page.get());
  ASSERT_TRUE(waitFor(recorder, 1));
  EXPECT_EQ(recorder.events, Events{"login"});
  EXPECT_EQ(fake->sessionLookups(), 2u);
  EXPECT_EQ(share("share_RenRenAccessToken").toString(), account().token);
  EXPECT_EQ(share("share_RenRenSecret").toString(), account().secret);
  EXPECT_EQ(share("share_RenRenSessionKey").toString(), account().sessionKey);
  ASSERT_NE(share("share_RenRenExpirationDate").date(), nullptr);
  // Expiry is the current clock plus 2592000 s, i.e. 30 × 86400.
  EXPECT_DOUBLE_EQ(share("share_RenRenExpirationDate").date()->secondsSince1970, kit::Clock::date() + 2592000);
  EXPECT_TRUE(Renren::sharedRenren().isSessionValid());

  // The share settings are flushed to disk, and neither token nor secret appears there as plain
  // text.
  ASSERT_TRUE(QVSettingManager::flushShare());
  auto stored = kit::readFile(QVSettingManager::shareFilePath());
  ASSERT_TRUE(stored);
  std::string bytes(stored->begin(), stored->end());
  EXPECT_EQ(bytes.find(account().token), std::string::npos);
  EXPECT_EQ(bytes.find(account().secret), std::string::npos);

  // After the second slide the view has left the window, and once the test drops its reference the
  // client reports no page.
  advance(0.4);
  EXPECT_EQ(page->view()->superview(), nullptr);
  page.reset();
  EXPECT_EQ(Renren::sharedRenren().loginPage(), nullptr);  // the page let itself go
}

TEST_F(RenrenLoginTest, AnAlreadyAuthorisedUserSentStraightBackIsLoggedIn) {
  // The double sends the browser straight back with a token, so login completes with no form
  // submitted.
  fake->setAlreadyAuthorised(true);
  auto page = startLogin();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(waitFor(recorder, 1));
  EXPECT_EQ(recorder.events, Events{"login"});
  EXPECT_EQ(share("share_RenRenAccessToken").toString(), account().token);
  EXPECT_TRUE(Renren::sharedRenren().isSessionValid());
  advance(0.8);
  EXPECT_EQ(page->view()->superview(), nullptr);
}

TEST_F(RenrenLoginTest, AValidStoredSessionShowsNothing) {
  storeSession();
  // A valid stored session makes the call end at once: no page, no delegate event and no request
  // to the double.
  EXPECT_EQ(startLogin(), nullptr);
  advance(1);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(fake->server().requestCount(), 0u);
}

TEST_F(RenrenLoginTest, LifetimesOfTheToken) {
  struct Case {
    FakeRenren::Lifetime lifetime;
    std::optional<kit::Date> expiry;
    bool valid;
  } cases[] = {
      {FakeRenren::Lifetime::Zero, kit::distantFuture(), true},
      {FakeRenren::Lifetime::Absent, std::nullopt, false},
  };
  for (auto& c : cases) {
    recorder.events.clear();
    // Clearing the expiry between cases keeps one case's stored date from passing for the next.
    QVSettingManager::setShareDefaultsWithValue("share_RenRenExpirationDate", kit::Value());
    fake->setLifetime(c.lifetime);
    auto page = startLogin();
    ASSERT_NE(page, nullptr);
    advance(0.4);
    ASSERT_TRUE(waitForPage(page.get()));
    submitForm(page.get());
    ASSERT_TRUE(waitFor(recorder, 1));
    EXPECT_EQ(recorder.events, Events{"login"});
    const kit::Value expiry = share("share_RenRenExpirationDate");
    const kit::Date* stored = expiry.date();
    EXPECT_EQ(stored ? std::optional<kit::Date>(*stored) : std::nullopt, c.expiry);
    EXPECT_EQ(Renren::sharedRenren().isSessionValid(), c.valid);
    advance(0.4);
  }
}

TEST_F(RenrenLoginTest, RefusalAndCancelEndAsCancelled) {
  struct Case {
    const char* what;
    std::function<void(RenrenLoginTest&, ROWebNavigationViewController*)> act;
  } cases[] = {
      {"refused",
       [](RenrenLoginTest& t, ROWebNavigationViewController* page) {
         t.fake->setRefuseLogin(true);
         t.submitForm(page);
       }},
      {"取消",
       [](RenrenLoginTest&, ROWebNavigationViewController* page) {
         page->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.events.clear();
    auto page = startLogin();
    ASSERT_NE(page, nullptr);
    advance(0.4);
    ASSERT_TRUE(waitForPage(page.get()));
    c.act(*this, page.get());
    ASSERT_TRUE(waitFor(recorder, 1));
    // After the first event the loop runs a further 0.2 s, so a second, late event would show up
    // in the comparison.
    kit::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(recorder.events, Events{"cancelled"});
    EXPECT_EQ(share("share_RenRenAccessToken").toString(), "");
    advance(0.4);
    EXPECT_EQ(page->view()->superview(), nullptr);
  }
  // Neither ending reached the session lookup, so no session was stored.
  EXPECT_EQ(fake->sessionLookups(), 0u);
}

TEST_F(RenrenLoginTest, ALoadFailureEndsTheLoginWithItsCode) {
  auto page = startLogin();
  advance(0.4);
  ASSERT_TRUE(waitForPage(page.get()));
  kit::HttpClient::setSimulatesNoConnection(true);
  submitForm(page.get());
  ASSERT_TRUE(waitFor(recorder, 1));
  // The failed load ends the login with the code of the simulated lost connection.
  EXPECT_EQ(recorder.events, Events{"login failed -1009"});
}

TEST_F(RenrenLoginTest, ALinkLeavingTheAuthorisationOpensOutside) {
  kit::SystemOpener::setRecordingForTesting(true);
  auto page = startLogin();
  advance(0.4);
  ASSERT_TRUE(waitForPage(page.get()));
  size_t requests = fake->server().requestCount();
  // The register link leads away from the authorisation host: it goes to the system opener, the
  // page makes no request and stays up, and the delegate hears nothing.
  tapLink(page.get(), "注册");
  advance(0.1);
  EXPECT_EQ(kit::SystemOpener::recordedURLs(), std::vector<std::string>{"https://www.renren.test/register"});
  EXPECT_EQ(fake->server().requestCount(), requests);
  EXPECT_FALSE(page->webView()->isLoading());
  EXPECT_EQ(page->view()->superview(), window.get());
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(RenrenLoginTest, ScreenshotOfTheLoginPageInBothSkins) {
  auto page = startLogin();
  advance(0.4);
  ASSERT_TRUE(waitForPage(page.get()));
  for (int mode : {0, 1}) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    kit::Image shot = kit::screenshot(2);
    // At scale 2 a 640-pixel width shows the window is 320 points wide.
    ASSERT_EQ(shot.pixelWidth(), 640);
    std::string file = "renren_login_" + std::to_string(mode) + ".png";
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
    // If QV_SCREENSHOT_DIR is set, each shot is also copied there.
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
      kit::writeFileAtomic(kit::joinPath(dir, file), kit::encodePNG(shot), 0644);
  }
}
