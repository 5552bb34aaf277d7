// The viewer's share bar and what its targets do: sliding the bar, the picture prepared
// for the messenger and the chat app, the install tips, network logins and their
// toasts, the compose screen that follows a login, and Twitter's tweet sheet.
#include <atomic>
#include <cstdlib>
#include <memory>

#include "app/album/QVPhotoSharePanel.h"
#include "app/base/Recorder.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSquareTips.h"
#include "app/harlune/TJApi.h"
#include "app/harlune/YomiApi.h"
#include "app/harlune/YomiApiDatastore.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/ShareQueue.h"
#include "app/share/ShareServices.h"
#include "app/share/SharePublishBase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/AccountStore.h"
#include "platform/services/UrlInbox.h"
#include "platform/services/UrlSchemes.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComposeSheet.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"
#include "tests/fakes/chat/FakeChatApp.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"
#include "tests/fakes/twitter/FakeTwitter.h"
#include "tests/support/Waits.h"

using namespace album_test;

namespace {

// A network service's login as the panel meets it: it records its starts, and the test
// decides how each ends.
class RecordingLogin : public ShareLoginBase {
 public:
  int starts = 0;
  void shareLogin() override { ++starts; }
  std::shared_ptr<SharePublishBase> createSharePhotoBase() override { return std::make_shared<SharePublishBase>(); }
};

class SharePanelTest : public AlbumTest {
 protected:
  void SetUp() override {
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
    AlbumTest::SetUp();
    ::setenv("QV_PASTEBOARDS", dirs().file("boards").c_str(), 1);
    kit::Bundle::reload();
    kit::Bundle::setInfoValueForTesting(ShareLoginStatus::kChatAppIdKey, kit::Value("tj00aa11bb22cc33dd"));
    YomiApiDatastore::instance().resetForTesting();
    TJApi::resetForTesting();
    ShareServices::resetForTesting();
  }
  void TearDown() override {
    ShareServices::resetForTesting();
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
    TJApi::resetForTesting();
    ::unsetenv("QV_PASTEBOARDS");
    kit::Bundle::reload();
    AlbumTest::TearDown();
  }

  // A viewer with its bars shown and its share bar loaded.
  std::shared_ptr<QVPhotoRootController> openViewerWithBars() {
    auto viewer = openRootViewer();
    viewer->changeFullScreen();
    advanceAndSettle(QVPhotoBaseController::kShareControlDelay);
    return viewer;
  }
  // Registers service `code` with a recording login; `last` is the newest one made.
  void registerLogin(int code) {
    ShareServices::registerLogin(code, [this] {
      lastLogin = std::make_shared<RecordingLogin>();
      return lastLogin;
    });
  }
  static void tapTarget(QVPhotoBaseController& viewer, int code) {
    kit::Button* button = viewer.shareControl()->buttonForService(code);
    ASSERT_TRUE(button) << "no button for service " << code;
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  }
  // Waits for the share queue, then runs the main loop dry.
  static void settleShares() {
    drain(ShareQueue::AddTask);
    settle();
  }
  static std::string toastText(QVPhotoSharePanel& panel) {
    return panel.toast() && panel.toast()->description() ? panel.toast()->description()->text() : "";
  }
  SharePublishBase* composeScreen() {
    return dynamic_cast<SharePublishBase*>(root->navigation->topViewController());
  }
  static bool viewerTakesTouches(QVPhotoBaseController& viewer) { return viewer.view()->isUserInteractionEnabled(); }
  // The screen as it stands, beside the test binary (and in QV_SCREENSHOT_DIR when set).
  static void saveScreenshot(const std::string& file) {
    kit::Data png = kit::encodePNG(kit::screenshot(2));
    EXPECT_TRUE(kit::writeFileAtomic(file, png));
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR")) kit::writeFileAtomic(kit::joinPath(dir, file), png, 0644);
  }

  std::shared_ptr<RecordingLogin> lastLogin;
};

}  // namespace

TEST_F(SharePanelTest, TheBarSlidesUpOnlyWithTheBarsShownAndOnceForADoubleTap) {
  fillLibrary(2);
  startAlbum();
  auto viewer = openRootViewer();
  advanceAndSettle(QVPhotoBaseController::kShareControlDelay);
  ASSERT_TRUE(viewer->shareControl());
  viewer->btnSharePress();  // full screen: nothing
  EXPECT_FALSE(viewer->isShareControlOpen());

  viewer->changeFullScreen();
  advanceAndSettle(0.5);
  viewer->btnSharePress();
  viewer->btnSharePress();  // the second tap of a quick pair is ignored
  EXPECT_TRUE(viewer->isShareControlOpen());
  advance(QVPhotoBaseController::kShareSlideDuration + 0.01);
  EXPECT_EQ(viewer->shareControl()->transform(), kit::AffineTransform::translation(0, -100));
  EXPECT_EQ(viewer->shareControl()->frame().y(), 568 - 54 - 100);
  EXPECT_EQ(viewer->shareButton()->normalName(), "share_highlight.png");
  EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults("app_sharePhotoTips"));
  EXPECT_EQ(Statistics::instance().getStatRecorderByID(62)->count, 1);

  // Scrolling the bar's row keeps the root pager still until it rests.
  viewer->sharePanel()->ShareScrollBeginDrag();
  EXPECT_EQ(root->scrollStates.back(), false);
  viewer->sharePanel()->ShareScrollEndDecelerate();
  EXPECT_EQ(root->scrollStates.back(), true);  // on the newest photo

  // Back to the camera closes it.
  viewer->changeToFullScreen();
  advance(QVPhotoBaseController::kShareSlideDuration + 0.01);
  EXPECT_FALSE(viewer->isShareControlOpen());
  EXPECT_EQ(viewer->shareControl()->transform(), kit::AffineTransform::identity());
  EXPECT_EQ(viewer->shareButton()->normalName(), "share_normal.png");
  EXPECT_FALSE(viewer->isIgNoreEvents());
}

TEST_F(SharePanelTest, PictureSizesForTheAppsComeFromTheUprightPhoto) {
  using O = kit::ImageOrientation;
  auto library = kit::PhotoLibrary::create();
  struct Case {
    const char* what;
    int w, h;  // upright
    O stored;
    int outW, outH;
  } cases[] = {
      {"tall and narrow: full", 600, 2000, O::Up, 600, 2000},
      {"tall and wide: 640 across", 800, 2000, O::Up, 640, 1600},
      {"tall, stored on its side", 800, 2000, O::Right, 640, 1600},
      {"wide and high: 960 high", 3000, 1000, O::Up, 2880, 960},
      {"wide and low: full", 2000, 900, O::Up, 2000, 900},
      {"camera portrait: the full-screen image", 2448, 3264, O::Right, 720, 960},
  };
  for (const auto& c : cases)
    ASSERT_FALSE(photo_test::writeData(*library, orientedJPEG(kit::Image::filled(c.w, c.h, {90, 140, 200, 255}), c.stored))
                     .error);
  startAlbum();
  for (size_t i = 0; i < std::size(cases); ++i) {
    kit::Image out = QVPhotoSharePanel::ajustImageSize(*album, int(i));
    EXPECT_EQ(out.uprightPixelWidth(), cases[i].outW) << cases[i].what;
    EXPECT_EQ(out.uprightPixelHeight(), cases[i].outH) << cases[i].what;
  }
}

TEST_F(SharePanelTest, MessengerAndChatGetThePictureOrAnInstallTip) {
  fillLibrary(2, false);
  startAlbum();
  auto viewer = openViewerWithBars();
  auto* panel = viewer->sharePanel();
  ASSERT_TRUE(panel);

  // Neither app: the tips to install them.
  tapTarget(*viewer, QVPhotoSharePanel::kMessenger);
  ASSERT_TRUE(panel->tipYomiVersionLow());
  EXPECT_EQ(panel->tipYomiVersionLow()->description(), "请安装Yomi或升级到最新版本");
  EXPECT_EQ(panel->tipYomiVersionLow()->center(), (kit::Point{160, 568 - 150}));
  tapTarget(*viewer, QVPhotoSharePanel::kChatTimeline);
  ASSERT_TRUE(panel->tipTovanuVersionLow());
  EXPECT_EQ(panel->tipTovanuVersionLow()->description(), "请安装Pallowin或升级到最新版本");
  advanceAndSettle(2.5);
  EXPECT_FALSE(panel->tipYomiVersionLow());
  EXPECT_FALSE(panel->tipTovanuVersionLow());

  // The messenger: the picture is prepared behind the progress view and handed over.
  yomi_test::YomiMessengerDouble messenger;
  YomiApi::registerPluginWithId("Yomi5e6f7a8b");
  kit::Image expected = album->imageAtIndex(viewer->currentIndex());
  tapTarget(*viewer, QVPhotoSharePanel::kMessenger);
  EXPECT_FALSE(viewer->processView()->isHidden());
  EXPECT_FALSE(viewerTakesTouches(*viewer));
  settleShares();
  EXPECT_TRUE(viewer->processView()->isHidden());
  EXPECT_TRUE(viewerTakesTouches(*viewer));
  kit::Value record = messenger.largeData();
  auto bytes = record["file_data"].data();
  ASSERT_TRUE(bytes);
  kit::Image sent = kit::decodeImage(*bytes);
  EXPECT_EQ(sent.pixelWidth(), expected.pixelWidth());
  EXPECT_EQ(sent.pixelHeight(), expected.pixelHeight());
  EXPECT_FALSE(panel->tipYomiVersionLow());
  auto shares = linesOf(18);  // the bar counts every app tap, sent or not
  ASSERT_EQ(shares.size(), 3u);
  EXPECT_TRUE(endsWith(shares.back(), ",1,1]")) << shares.back();

  // The chat app: the timeline message goes out the same way.
  kit_test::FakeChatApp chat;
  tapTarget(*viewer, QVPhotoSharePanel::kChatTimeline);
  settleShares();
  EXPECT_FALSE(panel->tipTovanuVersionLow());
  EXPECT_EQ(chat.openedUrls().size(), 1u);
  EXPECT_TRUE(chat.payload().has_value());
  EXPECT_TRUE(viewerTakesTouches(*viewer));
}

TEST_F(SharePanelTest, LoginFailuresShowTheirToastsAndMissingClientsDoNothing) {
  fillLibrary(2, false);
  startAlbum();
  auto viewer = openViewerWithBars();
  auto* panel = viewer->sharePanel();

  // No client for the service yet: nothing starts, nothing breaks.
  tapTarget(*viewer, QVPhotoSharePanel::kDouban);
  EXPECT_FALSE(panel->shareLoginControl());
  EXPECT_TRUE(viewerTakesTouches(*viewer));

  registerLogin(QVPhotoSharePanel::kSina);
  struct Case {
    const char* text;
    void (ShareLoginDelegate::*result)(ShareLoginBase&);
  } cases[] = {
      {"无网络", &ShareLoginDelegate::shareDidNotNetWork},
      {"连接超时", &ShareLoginDelegate::shareDidLoginTimeOut},
  };
  for (const auto& c : cases) {
    tapTarget(*viewer, QVPhotoSharePanel::kSina);
    ASSERT_TRUE(lastLogin);
    EXPECT_EQ(panel->shareLoginControl(), lastLogin.get());
    EXPECT_EQ(lastLogin->starts, 1);
    ShareLoginDelegate* delegate = lastLogin->delegate();
    ASSERT_EQ(delegate, panel);
    (delegate->*c.result)(*lastLogin);
    EXPECT_EQ(toastText(*panel), c.text);
    EXPECT_EQ(panel->toast()->center(), (kit::Point{160, 240}));
    EXPECT_FALSE(viewerTakesTouches(*viewer));
    advanceAndSettle(1.6);
    EXPECT_FALSE(panel->toast());
    EXPECT_TRUE(viewerTakesTouches(*viewer));
  }
  // A refused login ends silently.
  tapTarget(*viewer, QVPhotoSharePanel::kSina);
  lastLogin->delegate()->shareDidNotLogin(*lastLogin);
  EXPECT_FALSE(panel->toast());
}

TEST_F(SharePanelTest, ALoginLeadsToTheComposeScreenOfThePhotoTappedAndPostsEndInToasts) {
  fillLibrary(3, false);
  startAlbum();
  auto viewer = openViewerWithBars();
  auto* panel = viewer->sharePanel();
  registerLogin(QVPhotoSharePanel::kSina);
  const int tapped = viewer->currentIndex();
  tapTarget(*viewer, QVPhotoSharePanel::kSina);
  ASSERT_TRUE(lastLogin);
  viewer->reloadWithIndex(0);  // the user pages on while the login runs
  lastLogin->delegate()->shareDidLogin(*lastLogin);
  advanceAndSettle(0.5);
  auto* screen = composeScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->delegate(), panel);
  EXPECT_TRUE(screen->imageFromAlbum());
  EXPECT_EQ(screen->indexInAlbum(), tapped);
  EXPECT_EQ(screen->image().size(), album->imageAtIndex(tapped).size());

  // The service refused the stored login: the long toast over everything.
  panel->SharePublishWrongToken(*screen);
  auto& windows = kit::Application::shared().windows();
  auto* last = windows.back();
  bool shown = false;
  for (auto& view : last->subviews())
    if (auto* toast = dynamic_cast<QVLongTextSquareTips*>(view.get()))
      shown = toast->description() && toast->description()->text() == "非法token";
  EXPECT_TRUE(shown);
  EXPECT_FALSE(viewerTakesTouches(*viewer));
  advanceAndSettle(2.1);
  EXPECT_TRUE(viewerTakesTouches(*viewer));

  // A post went out: the success toast and the rating-prompt trigger.
  panel->SharePublishSuccess(*screen);
  EXPECT_EQ(toastText(*panel), "分享成功");
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("app_feedBackCheck") & 4, 4);
  advanceAndSettle(1.6);
  root->navigation->popToRootViewControllerAnimated(false);
  advanceAndSettle(0.1);

  // Logged in already: straight to the compose screen, no login.
  QVSettingManager::setShareDefaultsWithValue("share_SinaAccessToken", kit::Value("token"));
  QVSettingManager::setShareDefaultsWithValue("share_SinaExpireTime",
                                              kit::Value(int64_t(kit::Clock::date()) + 3600));
  int logins = lastLogin->starts;
  tapTarget(*viewer, QVPhotoSharePanel::kSina);
  advanceAndSettle(0.5);
  ASSERT_TRUE(composeScreen());
  EXPECT_EQ(composeScreen()->indexInAlbum(), 0);
  EXPECT_EQ(lastLogin->starts, 0);  // a fresh login object, never started
  EXPECT_EQ(logins, 1);
}

TEST_F(SharePanelTest, TwitterPostsThroughTheTweetSheetWithASavedAccountAndLogsInOtherwise) {
  kit_test::FakeTwitter twitter;
  kit::Bundle::setInfoValueForTesting("TwitterHost", twitter.account().host);
  kit::Bundle::setInfoValueForTesting("TwitterConsumerKey", twitter.account().consumerKey);
  kit::Bundle::setInfoValueForTesting("TwitterConsumerSecret", twitter.account().consumerSecret);
  kit::AccountStore::removeAllAccountsForTesting();
  // The English bar has the Twitter button.
  kit::Device::set("languages", kit::Value(kit::Value::Array{kit::Value("en")}));
  fillLibrary(2, false);
  startAlbum();
  auto viewer = openViewerWithBars();
  registerLogin(QVPhotoSharePanel::kTwitter);

  // No saved account: the login page first.
  tapTarget(*viewer, QVPhotoSharePanel::kTwitter);
  ASSERT_TRUE(lastLogin);
  EXPECT_EQ(lastLogin->starts, 1);
  EXPECT_EQ(viewer->presentedViewController(), nullptr);

  // The login saved the account: the sheet comes up with the photo.
  // The answer comes on the store's queue while the main thread waits for it.
  auto saved = std::make_shared<std::atomic<bool>>(false);
  kit::AccountStore::saveAccountWithCredential({"", kit::AccountStore::kTypeTwitter, "camfan"},
                                               {twitter.account().accessToken, twitter.account().accessSecret},
                                               [saved](bool ok, int) { *saved = ok; });
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return saved->load(); }, 5));
  lastLogin->delegate()->shareDidLogin(*lastLogin);
  EXPECT_FALSE(viewer->processView()->isHidden());
  settleShares();
  advanceAndSettle(kit::ComposeSheet::kModalDuration + 0.1);
  auto* sheet = dynamic_cast<kit::ComposeSheet*>(viewer->presentedViewController());
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->images().size(), 1u);
  const kit::Size picture = sheet->images()[0].size();
  EXPECT_EQ(picture, album->imageAtIndex(viewer->currentIndex()).size());
  EXPECT_TRUE(viewer->processView()->isHidden());
  EXPECT_TRUE(viewerTakesTouches(*viewer));
  auto shares = linesOf(18);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_TRUE(endsWith(shares[0], ",9,1]")) << shares[0];
  saveScreenshot("tweet_sheet_0.png");
  sheet->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advanceAndSettle(kit::ComposeSheet::kModalDuration + 0.1);
  ASSERT_EQ(viewer->presentedViewController(), nullptr);

  // With the account saved the button goes straight to the sheet (here in the pink
  // skin); the post reaches Twitter.
  QVSkinFactory::changeSkinMode(1);
  tapTarget(*viewer, QVPhotoSharePanel::kTwitter);
  EXPECT_EQ(lastLogin->starts, 1);
  settleShares();
  advanceAndSettle(kit::ComposeSheet::kModalDuration + 0.1);
  sheet = dynamic_cast<kit::ComposeSheet*>(viewer->presentedViewController());
  ASSERT_TRUE(sheet);
  saveScreenshot("tweet_sheet_1.png");
  kit::Keyboard::typeText("海边");
  kit::View* post = sheet->postButton();
  kit::Point p = post->convertPointToView(post->bounds().center(), nullptr);
  down(p);
  up(p);
  // The posts go from the double's thread; the sheet slides away on the clock.
  EXPECT_TRUE(kit_test::waitTickingUntil([&] { return viewer->presentedViewController() == nullptr; },
                                         [&](double seconds) { advanceAndSettle(seconds); }))
      << "the sheet stays up";
  // The sheet is held by its own slide away until the slide ends: let it end.
  advanceAndSettle(kit::ComposeSheet::kModalDuration + 0.1);
  auto calls = twitter.postCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].failure, "");
  EXPECT_EQ(kit::decodeImage(calls[0].media).size(), picture);
  EXPECT_EQ(calls[1].failure, "");
  EXPECT_EQ(calls[1].status, "海边");
  kit::AccountStore::removeAllAccountsForTesting();
}
