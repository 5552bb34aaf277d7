// The launch, the root pager and the application delegate, driven as the program runs:
// launch steps in order, the touch gate of the start, page settling, the paging gate,
// album callbacks with pushed screens, the background cover and the return, the
// keep-awake window, incoming URLs and the deferred checks.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/album/QVAlbumData.h"
#include "app/album/QVPhotoRootController.h"
#include "app/album/QVPhotoSimpleController.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/camera/QVCameraVideoView.h"
#include "app/camera/QVCameraToolBar.h"
#include "app/camera/QVCameraZoomBar.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVToolBar.h"
#include "app/root/QVPushedWebPage.h"
#include "app/services/QVPushFactory.h"
#include "app/settings/pages/QVSkillsViewController.h"
#include "app/share/SharePublishWithFriends.h"
#include "app/share/ShareServices.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"
#include "app/share/sina/ShareLoginSina.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "tests/app/root/RootTestSupport.h"
#include "tests/fakes/chat/FakeChatApp.h"

namespace {

using kit::Application;

TEST_F(RootTest, LaunchRunsItsStepsInOrderAndHoldsTouchesUntilTheViewerExists) {
  launch();
  EXPECT_EQ(delegate->steps,
            (std::vector<std::string>{"pushPayload", "preStartCameraDevice", "initSkin", "hideStatusBar",
                                      "createWindow", "scheduleInitEnv", "windowBackground", "rootController",
                                      "rootViewController", "backgroundView", "makeKeyAndVisible",
                                      "placeCameraPage", "welcomControlInit", "onAppBegin"}));
  EXPECT_TRUE(Application::shared().isStatusBarHidden());
  ASSERT_NE(delegate->window(), nullptr);
  EXPECT_TRUE(delegate->window()->isKeyWindow());
  EXPECT_EQ(delegate->window()->rootViewController(), root()->navigation());
  EXPECT_EQ(pager().getCurrentPage(), 1);
  EXPECT_DOUBLE_EQ(pager().contentOffset().x, 350);
  EXPECT_DOUBLE_EQ(camera().view()->frame().x(), 365);
  EXPECT_NE(QVCameraView::stillCamera(), nullptr);

  // Touches stay off until the viewer page is added, 0.2 s after the running camera asked.
  EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
  frames(2);
  advance(FilterCameraViewController::kLoadRestDelay + 0.1);
  EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
  EXPECT_EQ(pager().getPhotoScrollController(), nullptr);
  advance(0.15);
  ASSERT_NE(pager().getPhotoScrollController(), nullptr);
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  // The album data starts at 0.5 s and, before the album was ever opened, lists nothing.
  EXPECT_EQ(pager().albumData()->library(), nullptr);
  advance(0.3);
  EXPECT_NE(pager().albumData()->library(), nullptr);
  EXPECT_EQ(pager().albumData()->getCurrentGroup(), nullptr);
  EXPECT_EQ(pager().getPhotoScrollController()->currentIndex(), -1);
}

TEST_F(RootTest, TouchesComeBackWhenTheCameraNeverDeliversAFrame) {
  launch();
  // No frame ever comes: the start finishes after the grace time all the same.
  advance(FilterCameraViewController::kCameraStartGrace + QVRootScrollView::kDelayedLoad1 + 0.1);
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  EXPECT_NE(pager().getPhotoScrollController(), nullptr);
}

TEST_F(RootTest, ARestingOffsetPicksThePageEightyPointsBeforeIt) {
  launchAndSettle();
  ASSERT_DOUBLE_EQ(pager().bounds().width(), 350);
  pager().setContentOffset(kit::Point{270, 0});
  pager().scrollViewDidEndDecelerating(pager());
  EXPECT_EQ(pager().getCurrentPage(), 1);
  EXPECT_TRUE(camera().isAppeared());

  pager().setContentOffset(kit::Point{269, 0});
  pager().scrollViewDidEndDecelerating(pager());
  EXPECT_EQ(pager().getCurrentPage(), 0);
  EXPECT_DOUBLE_EQ(pager().contentOffset().x, 0);
  EXPECT_FALSE(camera().isAppeared());
  EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults("app_slideToPhotoTips"));
  EXPECT_EQ(Statistics::instance().getStatRecorderByID(15)->count, 1);
  EXPECT_EQ(pager().getPhotoScrollController()->albumReloadType(), 1);

  pager().setContentOffset(kit::Point{271, 0});
  pager().scrollViewDidEndDecelerating(pager());
  EXPECT_EQ(pager().getCurrentPage(), 1);
  EXPECT_TRUE(camera().isAppeared());
  EXPECT_EQ(pager().getPhotoScrollController()->albumReloadType(), 0);
}

TEST_F(RootTest, TheCameraCannotBeSwipedAwayBeforeTheAlbumWasOpened) {
  launchAndSettle();
  auto touch = std::make_shared<kit::Touch>();
  kit::TouchList touches{touch};
  kit::Event event;
  pager().touchesShouldBegin(touches, event, camera().view().get());
  EXPECT_FALSE(pager().isScrollEnabled());

  QVSettingManager::setUserDefaultsWithBOOLValue("app_clickedAlbum", true);
  pager().touchesShouldBegin(touches, event, camera().view().get());
  EXPECT_TRUE(pager().isScrollEnabled());
}

// The album button's first tap asks for the photo library. A desktop answers without a
// prompt, so the answer, not a second tap, opens the viewer (on a refusal it shows why).
class AlbumFirstTapTest : public RootTest, public ::testing::WithParamInterface<kit::AuthorizationStatus> {};

TEST_P(AlbumFirstTapTest, TheAnswerOpensTheViewer) {
  kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary, kit::AuthorizationStatus::NotDetermined);
  kit::Permission::setRequestAnswer(kit::Permission::Kind::PhotoLibrary, GetParam());
  launchAndSettle();
  ASSERT_FALSE(QVAuthorization::determined());
  const QVButton& album = *camera().toolbar()->btnAlbum();
  tap(album.convertPointToView(album.bounds().center(), nullptr));
  advance(1);
  EXPECT_TRUE(QVAuthorization::determined());
  EXPECT_NE(dynamic_cast<QVPhotoSimpleController*>(root()->navigation()->topViewController()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, AlbumFirstTapTest,
                         ::testing::Values(kit::AuthorizationStatus::Authorized, kit::AuthorizationStatus::Denied),
                         [](const auto& info) {
                           return std::string(info.param == kit::AuthorizationStatus::Authorized ? "Granted" : "Refused");
                         });

TEST_F(RootTest, DraggingTheZoomKnobZoomsWithoutPaging) {
  launchAndSettle();
  QVSettingManager::setUserDefaultsWithBOOLValue("app_clickedAlbum", true);  // swipes may page
  QVCameraVideoView& preview = *camera().cameraView()->videoView();
  QVCameraZoomBar& bar = *preview.zoomBar();
  // Two fingers spread on the preview: it zooms and the bar shows.
  kit::Point c = preview.convertPointToView({160, 230}, nullptr);
  Application::shared().sendTouches({{1, kit::TouchPhase::Began, {c.x - 30, c.y}}, {2, kit::TouchPhase::Began, {c.x + 30, c.y}}});
  for (double d = 35; d <= 50; d += 5)
    Application::shared().sendTouches({{1, kit::TouchPhase::Moved, {c.x - d, c.y}}, {2, kit::TouchPhase::Moved, {c.x + d, c.y}}});
  Application::shared().sendTouches({{1, kit::TouchPhase::Ended, {c.x - 50, c.y}}, {2, kit::TouchPhase::Ended, {c.x + 50, c.y}}});
  ASSERT_FALSE(bar.isHidden());
  double zoomed = preview.zoomScale();
  ASSERT_GT(zoomed, 1.0);

  // The knob is dragged up and far to the right, as a swipe to the viewer would go: the
  // camera is the last page, so only a drag that way could page.
  kit::Point knob = bar.slider()->convertPointToView(bar.slider()->bounds().center(), nullptr);
  double offset = pager().contentOffset().x;
  down(knob);
  advance(kit::ScrollView::kContentTouchDelay + 0.05);
  EXPECT_TRUE(bar.dragSlider());
  EXPECT_FALSE(pager().isScrollEnabled());
  for (int i = 1; i <= 6; ++i) move({knob.x + 40 * i, knob.y - 8 * i});
  EXPECT_EQ(pager().contentOffset().x, offset);
  up({knob.x + 240, knob.y - 48});
  advance(1);
  EXPECT_EQ(pager().getCurrentPage(), 1);
  EXPECT_EQ(pager().contentOffset().x, offset);
  EXPECT_GT(preview.zoomScale(), zoomed);
  // Paging comes back with the end of the drag.
  EXPECT_TRUE(pager().isScrollEnabled());
}

// Where a view's bounds stand on the screen.
kit::Rect rectOnScreen(const kit::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

void expectRect(const kit::Rect& actual, const kit::Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x(), expected.x(), 0.05) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 0.05) << what;
  EXPECT_NEAR(actual.width(), expected.width(), 0.05) << what;
  EXPECT_NEAR(actual.height(), expected.height(), 0.05) << what;
}

// The viewer fills the screen upright with its bars at the top and the bottom (the
// interface does not turn); its paging view, turned for the code, covers it as the mode
// gives; the photo shown stands inside the screen, as wide as the screen, in its middle;
// in full screen the delete button sits in the corner that is the user's bottom right.
void expectHeld(QVPhotoBaseController& viewer, int code) {
  const double W = 320, H = 568;
  SCOPED_TRACE("code " + std::to_string(code) + (viewer.bFullScreen() ? ", full screen" : ", bars"));
  const kit::Rect screen(0, 0, W, H);
  EXPECT_EQ(viewer.orientation(), code);
  EXPECT_TRUE(viewer.view()->transform().isIdentity());
  expectRect(rectOnScreen(*viewer.view()), screen, "viewer");

  const bool turned = code == 3 || code == 4;
  kit::ScrollView& paging = *viewer.scrollView();
  EXPECT_NEAR(paging.transform().b, code == 3 ? 1 : code == 4 ? -1 : 0, 1e-9);
  kit::Rect expected = QVPhotoBaseController::frameForPagingScrollView(code, viewer.bFullScreen(), W, H);
  expectRect(rectOnScreen(paging), expected, "paging view");
  kit::Size across{expected.height(), expected.width()};
  EXPECT_EQ(paging.bounds().size, turned ? across : expected.size);

  if (viewer.bFullScreen()) {
    EXPECT_TRUE(viewer.navigationBar()->isHidden());
    EXPECT_TRUE(viewer.toolBar()->isHidden());
    kit::Point corner = viewer.calcPointForDeleteBtnWhenOrientationChanged(code);
    EXPECT_FALSE(viewer.deleteButton()->isHidden());
    expectRect(rectOnScreen(*viewer.deleteButton()), {corner.x, corner.y, 50, 50}, "delete button");
  } else {
    expectRect(rectOnScreen(*viewer.navigationBar()), {0, 0, W, 54}, "top bar");
    expectRect(rectOnScreen(*viewer.toolBar()), {0, H - 54, W, 54}, "tool bar");
  }

  auto page = viewer.pageAt(viewer.currentIndex());
  ASSERT_TRUE(page);
  const kit::ImageView& image = *page->imageView();
  kit::Rect shown = image.convertRectToView(
      kit::ImageView::contentRect(kit::ContentMode::ScaleAspectFit, image.image().size(), image.bounds()), nullptr);
  EXPECT_TRUE(screen.insetBy(-0.5, -0.5).contains(shown))
      << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
  EXPECT_NEAR(shown.width(), W, 0.5);
  EXPECT_NEAR(shown.center().x, W / 2, 0.5);
  EXPECT_NEAR(shown.center().y, H / 2, 0.5);
}

// Held each way, both viewers (the one the album button pushes and the pager's viewer
// page) keep the whole screen and turn only the photos and the delete button: checked
// with bars and in full screen, a swipe along the photos as the user holds the device
// pages them, and across the turned viewer page the pager takes the finger back to the
// camera.
TEST_F(RootTest, BothViewersHeldEachWayKeepTheScreenAndTurnOnlyThePhotos) {
  launchAndSettle();
  for (int i = 0; i < 2; ++i)
    ASSERT_FALSE(photo_test::writeData(*pager().albumData()->library(), photo_test::jpegPhoto(400, 300)).error);
  // Lets the photo loads of the resource queue land, then runs the main loop dry.
  auto settle = [] {
    for (int i = 0; i < 2; ++i) {
      auto done = std::make_shared<std::atomic<bool>>(false);
      ResourceLoaderQueue::AddTask([done] { *done = true; });
      ASSERT_TRUE(kit::RunLoop::main().runUntil([done] { return done->load(); }, 10));
      kit::RunLoop::main().runUntilIdle();
    }
  };
  auto hold = [&](int code) {
    kit::Value info;
    info.set(kit::kOrientationKey, code);
    kit::NotificationCenter::defaultCenter().post(kit::kDeviceOrientationDidChange, nullptr, info);
    advance(0.5);
    settle();
  };
  auto swipe = [&](kit::Point from, kit::Point to) {
    down(from);
    for (int i = 1; i <= 8; ++i) {
      advance(0.016);
      move({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
    }
    up(to);
    advance(1);
    settle();
  };

  struct Viewer {
    const char* name;
    std::function<QVPhotoBaseController*()> open;
  };
  const Viewer viewers[] = {
      {"pushed by the album button",
       [&]() -> QVPhotoBaseController* {
         const QVButton& album = *camera().toolbar()->btnAlbum();
         tap(album.convertPointToView(album.bounds().center(), nullptr));
         advance(1);
         settle();
         return dynamic_cast<QVPhotoSimpleController*>(root()->navigation()->topViewController());
       }},
      {"the pager's viewer page",
       [&]() -> QVPhotoBaseController* {
         pager().changePage();
         advance(1);
         settle();
         return pager().getPhotoScrollController();
       }},
  };
  for (const Viewer& v : viewers) {
    SCOPED_TRACE(v.name);
    QVPhotoBaseController* viewer = v.open();
    ASSERT_NE(viewer, nullptr);
    const int newest = viewer->currentIndex();
    const int page = pager().getCurrentPage();
    for (int code : {3, 4, 1}) {
      hold(code);
      expectHeld(*viewer, code);
      // Along the photos as the user holds the device (down the screen with its left edge
      // down, up it with its right edge down) the older photo shows; back the other way.
      kit::Point from = code == 1 ? kit::Point{60, 300} : kit::Point{160, code == 3 ? 150.0 : 450.0};
      kit::Point to = code == 1 ? kit::Point{280, 300} : kit::Point{160, code == 3 ? 450.0 : 150.0};
      swipe(from, to);
      EXPECT_EQ(viewer->currentIndex(), newest - 1) << "code " << code;
      swipe(to, from);
      EXPECT_EQ(viewer->currentIndex(), newest) << "code " << code;
      EXPECT_EQ(pager().getCurrentPage(), page);
      viewer->changeFullScreen();
      advance(0.5);
      settle();
      expectHeld(*viewer, code);
    }
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    if (page == 0) {
      // Across the turned viewer page the finger takes the pager back to the camera.
      hold(4);
      swipe({300, 284}, {20, 284});
      EXPECT_EQ(pager().getCurrentPage(), 1);
    } else {
      static_cast<QVPhotoSimpleController*>(viewer)->btnbackToCamera();
      advance(1);
      EXPECT_EQ(root()->navigation()->viewControllers().size(), 1u);
    }
  }
}

TEST_F(RootTest, AlbumReadyWithAScreenPushedReachesThePagerASecondLater) {
  launchAndSettle();
  root()->getRootNavigation()->pushViewController(std::make_shared<kit::ViewController>(), false);
  root()->albumDataReady();
  EXPECT_EQ(linesWithID(60), 0);
  advance(0.9);
  EXPECT_EQ(linesWithID(60), 0);
  advance(0.2);
  EXPECT_EQ(linesWithID(60), 1);

  // With only the pager on the stack it is handled at once.
  root()->getRootNavigation()->popToRootViewControllerAnimated(false);
  root()->albumDataReady();
  EXPECT_EQ(linesWithID(60), 2);
}

TEST_F(RootTest, BackgroundCoverOnlyWhenTheCameraIsNotHandlingIt) {
  launchAndSettle();
  ASSERT_TRUE(camera().isFirstResponder());
  Application::shared().enterBackground();
  EXPECT_EQ(root()->cover(), nullptr);  // the camera page handled it
  Application::shared().enterForeground();
  advance(0.1);

  camera().resignFirstResponder();
  Application::shared().enterBackground();
  ASSERT_NE(root()->cover(), nullptr);
  EXPECT_EQ(root()->cover()->superview(), delegate->window());
  Application::shared().enterForeground();
  EXPECT_NE(root()->cover(), nullptr);
  advance(QVRootScrollViewController::kCoverRemovalDelay + 0.05);
  EXPECT_EQ(root()->cover(), nullptr);
  EXPECT_EQ(pager().getCurrentPage(), 1);

  // The pager was still turning to the camera page when the program went away, and the
  // page took over meanwhile: the return is the camera page's, and the cover still goes.
  camera().resignFirstResponder();
  Application::shared().enterBackground();
  ASSERT_NE(root()->cover(), nullptr);
  camera().becomeFirstResponder();
  Application::shared().enterForeground();
  advance(QVRootScrollViewController::kCoverRemovalDelay + 0.05);
  EXPECT_EQ(root()->cover(), nullptr) << "the launch picture stays over the camera";
}

TEST_F(RootTest, ReturnInSendBackModePopsEverythingAndUncoversAtOnce) {
  launchAndSettle();
  camera().setFromOhterApp(true);
  camera().resignFirstResponder();
  root()->getRootNavigation()->pushViewController(std::make_shared<kit::ViewController>(), false);
  pager().setContentOffset(kit::Point{0, 0});
  pager().scrollViewDidEndDecelerating(pager());
  ASSERT_EQ(pager().getCurrentPage(), 0);
  root()->qvWillForeGround();
  EXPECT_EQ(root()->getRootNavigation()->viewControllers().size(), 1u);
  EXPECT_EQ(pager().getCurrentPage(), 1);
  EXPECT_EQ(root()->cover(), nullptr);
}

TEST_F(RootTest, KeepAwakeRestartsOnTouchesThatBeginOrEndButNotOnMoves) {
  launchAndSettle();
  Application& app = Application::shared();
  app.setIdleTimerDisabled(true);
  ASSERT_TRUE(app.isIdleTimerDisabled());
  kit::Point p{160, 200};
  advance(100);
  down(p);  // restarts: awake until 220
  advance(60);
  move(kit::Point{170, 210});  // does not restart
  advance(61);
  EXPECT_FALSE(app.isIdleTimerDisabled());
  up(kit::Point{170, 210});  // restarts again
  EXPECT_TRUE(app.isIdleTimerDisabled());
  advance(119);
  EXPECT_TRUE(app.isIdleTimerDisabled());
  advance(2);
  EXPECT_FALSE(app.isIdleTimerDisabled());

  app.setIdleTimerDisabled(false);
  tap(p);
  EXPECT_FALSE(app.isIdleTimerDisabled());
}

TEST_F(RootTest, IncomingUrlsGoByHost) {
  launchAndSettle();
  kit::OpenedURL facebook{"qvfb://authorize?code=1", *kit::Url::parse("qvfb://authorize?code=1"), ""};
  EXPECT_FALSE(delegate->openURL(facebook));  // no Facebook client here
  EXPECT_TRUE(TJApi::registeredAppId().empty());

  kit::OpenedURL yomi{"qv://response_from_yomi?x=1", *kit::Url::parse("qv://response_from_yomi?x=1"), ""};
  EXPECT_TRUE(delegate->openURL(yomi));
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("app_feedBackCheck") & (1 << 2), 1 << 2);

  // Anything else is the chat library's, with the chat app id registered first.
  std::string appId = kit::Bundle::infoString(CameraAppDelegate::kTJAppIdKey);
  kit::UrlInbox::shared().claimScheme(appId);
  kit_test::FakeChatApp chat;
  kit::Value::Dictionary askForPicture{{"command", "2000"}, {"returnFromApp", "0"}, {"result", "1"},
                                       {"account", "friend-42"}, {"sdkver", "1.2"}};
  // From another app the request is refused.
  chat.writeRecord(appId, askForPicture);
  kit::OpenedURL forged{appId + "://pallowin/cmd", *kit::Url::parse(appId + "://pallowin/cmd"), "com.example.other"};
  EXPECT_FALSE(delegate->openURL(forged));
  EXPECT_EQ(TJApi::registeredAppId(), appId);
  EXPECT_FALSE(camera().fromOhterApp());

  ASSERT_TRUE(chat.openProgram(appId + "://pallowin/cmd"));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(camera().fromOhterApp());
}

TEST_F(RootTest, FirstLaunchHoldsTheShutterUntilTheWelcomeEndsThenChecks) {
  launch(true);
  EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults("app_firstStart"));
  ASSERT_NE(delegate->welcomePage(), nullptr);
  EXPECT_EQ(delegate->welcomePage()->superview(), delegate->window());
  EXPECT_FALSE(camera().takePhotoEnabled());
  advance(5);  // the deferred checks wait for the welcome pages
  EXPECT_TRUE(QVSettingManager::getUserDefaults("app_updateDate").isNull());
  EXPECT_FALSE(camera().takePhotoEnabled());
  delegate->welcomePage()->hiddenWithAnimation(false);
  EXPECT_EQ(delegate->welcomePage(), nullptr);
  EXPECT_TRUE(camera().takePhotoEnabled());
  EXPECT_TRUE(QVSettingManager::getUserDefaults("app_updateDate").isNull());
  advance(CameraAppDelegate::kCheckDelay + 0.01);
  // No stored date: the version check ran and was stamped; push registration followed.
  EXPECT_FALSE(QVSettingManager::getUserDefaults("app_updateDate").isNull());
  EXPECT_FALSE(QVSettingManager::getUserDefaults("app_checkActivityDate").isNull());
  EXPECT_EQ(kit::PushNotifications::shared().registrationCount(), 1);
}

TEST_F(RootTest, BackgroundAndForegroundOpenAndCloseStatisticsPeriods) {
  launchAndSettle();
  int periods = Statistics::instance().getStatRecorderByID(Statistics::kPeriodCounterID)->count;
  Application::shared().setApplicationIconBadgeNumber(3);
  Application::shared().enterBackground();
  EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_TRUE(delegate->hasEnterBackground());
  Application::shared().enterForeground();
  EXPECT_FALSE(delegate->hasEnterBackground());
  EXPECT_EQ(Statistics::instance().getStatRecorderByID(Statistics::kPeriodCounterID)->count, periods + 1);
}

}  // namespace

namespace {

TEST_F(RootTest, APushedPageShowsOnActivationAndStaysBuiltAfterBack) {
  launchAndSettle();
  auto page = [](const std::string& title, const std::string& address) {
    return R"({"type":"activity","seed":2,"aps":{"alert":{"body":")" + title + R"(","action-loc-key":")" +
           address + R"("}}})";
  };
  QVPushFactory::didReceiveRemoteNotification(*kit::valueFromJson(page("活动页", "http://127.0.0.1:9/a")));
  ASSERT_TRUE(QVPushFactory::hasUrlSet());
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  QVPushedWebPage* shown = delegate->pushedWebPage();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(QVPushFactory::hasUrlSet());
  EXPECT_EQ(shown->view()->superview(), delegate->window());
  EXPECT_FALSE(shown->view()->isHidden());
  EXPECT_EQ(shown->titleString(), "活动页");
  EXPECT_EQ(shown->urlString(), "http://127.0.0.1:9/a");

  shown->webBackButtonPressed();
  EXPECT_TRUE(shown->view()->isHidden());

  // The next pushed page reuses the built one; an activation with nothing pending shows nothing.
  QVPushFactory::didReceiveRemoteNotification(*kit::valueFromJson(page("第二页", "http://127.0.0.1:9/b")));
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  EXPECT_EQ(delegate->pushedWebPage(), shown);
  EXPECT_FALSE(shown->view()->isHidden());
  EXPECT_EQ(shown->titleString(), "第二页");
  shown->webBackButtonPressed();
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  EXPECT_TRUE(shown->view()->isHidden());
}

TEST_F(RootTest, APushedTipOpensTheTipsPageForThatTipOnActivation) {
  launchAndSettle();
  QVPushFactory::didReceiveRemoteNotification(
      *kit::valueFromJson(R"({"type":"activity","seed":3,"aps":{"alert":{"action-loc-key":"12"}}})"));
  ASSERT_TRUE(QVPushFactory::GetUsageID());
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  auto* page = dynamic_cast<QVSkillsViewController*>(root()->getRootNavigation()->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->modeType(), QVSkillsViewController::kModeSingleTip);
  EXPECT_FALSE(QVPushFactory::GetUsageID());  // taken by the page
  // Nothing pending: the next activation pushes nothing more.
  const size_t depth = root()->getRootNavigation()->viewControllers().size();
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  EXPECT_EQ(root()->getRootNavigation()->viewControllers().size(), depth);
}

}  // namespace

// The microblog and Sina logins hand every compose screen they make the friends
// library's hooks, which the delegate gave them.
TEST_F(RootTest, TheDelegateOffersTheShareLoginsWithTheirFriendHooks) {
  ShareServices::resetForTesting();
  RecordingAppDelegate program;
  for (int code : {ShareLoginYomiWeibo::kShareCode, ShareLoginSina::kShareCode}) {
    SCOPED_TRACE(code);
    auto login = ShareServices::makeLogin(code);
    ASSERT_TRUE(login);
    for (const auto& screen : {login->createSharePhotoBase(), login->createShareToFriendPhotoBase(),
                               login->createSuggestToFriendPhotoBase()}) {
      auto withFriends = std::dynamic_pointer_cast<SharePublishWithFriends>(screen);
      ASSERT_TRUE(withFriends);
      const ShareFriendHooks& hooks = withFriends->friends();
      EXPECT_TRUE(hooks.refreshFriendList && hooks.attentionStatus && hooks.saveAttentionStatus && hooks.follow &&
                  hooks.makePicker);
    }
  }
  ShareServices::resetForTesting();
}
