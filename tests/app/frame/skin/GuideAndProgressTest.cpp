// The guide factory's pictures by language and system, and the progress box's frames.
#include <gmock/gmock.h>

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVViewFactory.h"
#include "platform/ui/Control.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

using kit::Point;
using kit::Rect;

TEST_F(SkinTest, GuidesPickTheirPictureByLanguageAtHalfItsSize) {
  struct Case {
    const char* language;
    std::shared_ptr<QVImageView> (*make)();
    const char* picture;
  };
  const Case cases[] = {
      {"en", QVViewFactory::createFilterLibrayFavoriteGuide, "filterlibrary_longpress_change_en.png"},
      {"zh-Hans", QVViewFactory::createFilterLibrayFavoriteGuide, "filterlibrary_longpress_change_cn.png"},
      {"zh-Hant", QVViewFactory::createPuzzleLongPressGuide, "puzzle_long_press_cn.png"},
      {"fr", QVViewFactory::createPuzzleDoubleClickGuide, "puzzle_double_click_en.png"},
      {"en", QVViewFactory::createFilterLibrayIconGuide, "filterlibrary_longpress_add_en.png"},
      {"en", QVViewFactory::createPuzzleGuide, "puzzle_guide_en.png"},
  };
  for (const auto& c : cases) {
    setLanguage(c.language);
    auto guide = c.make();
    EXPECT_EQ(guide->name(), c.picture);
    kit::Image picture = kit::Image::named(c.picture);
    // The assert stops a case whose picture is missing from the bundle, because an empty picture
    // would make the half-size frame check below meaningless.
    ASSERT_FALSE(picture.isEmpty()) << c.picture;
    // The frame is half the picture's pixel size at the origin; a picture of 640 by 960 pixels
    // would give (0, 0, 320, 480).
    EXPECT_EQ(guide->frame(), Rect(0, 0, picture.pixelWidth() / 2.0, picture.pixelHeight() / 2.0))
        << c.picture;
  }

  setLanguage("en");
  // With 1 the paint guide carries one extra subview at a fixed frame; with 0 it carries none.
  auto paint = QVViewFactory::createPaintGuideBlur(1);
  EXPECT_EQ(paint->name(), "paint_guide_bw_en.png");
  ASSERT_EQ(paint->subviews().size(), 1u);
  EXPECT_EQ(paint->subviews()[0]->frame(), Rect(18, 231, 127, 167));
  EXPECT_TRUE(QVViewFactory::createPaintGuideBlur(0)->subviews().empty());

  // Guides follow the skin like every skinned picture.
  QVSkinFactory::changeSkinMode(1);
  // The language is still en from the paint guide above, so the pink picture of the long-press
  // guide carries the en suffix.
  EXPECT_TRUE(shows(QVViewFactory::createPuzzleLongPressGuide()->image(),
                    "pink_puzzle_long_press_en.png"));
}

// A guide over a button: the touches that land on it, while it shows and while it fades,
// reach neither the button nor the view that holds both. Once it is gone they do.
TEST_F(SkinTest, AGuideKeepsTheTouchesThatLandOnIt) {
  // The host sits between the window and the button, so a tap that leaks past the guide would show
  // up both in the host's recorded phases and in the press count.
  auto host = std::make_shared<kit_test::RecordingView>(Rect(0, 0, 320, 568));
  window->addSubview(host);
  auto button = std::make_shared<kit::Control>(Rect(100, 200, 120, 80));
  host->addSubview(button);
  int pressed = 0;
  button->addTarget(this, [&](kit::Control&, const kit::Event*) { ++pressed; }, kit::ControlEventTouchUpInside);
  std::shared_ptr<QVImageView> guide = QVViewFactory::createPuzzleLongPressGuide();
  // The centre (160, 240) lies inside the button's frame (x 100 to 220, y 200 to 280), so without
  // the guide a tap there presses the button.
  guide->setCenter({160, 240});
  host->addSubview(guide);
  // The two times add up to 2.2 s, when the fade ends and the completion block takes the guide out
  // of the host.
  kit::ViewAnimation::animate(
      0.7, 1.5, kit::ViewAnimationOptionCurveLinear, [&] { guide->setAlpha(0); },
      [guide](bool) { guide->removeFromSuperview(); });
  // Waits add up, so the taps land at 0.2 s and at 1.8 s, both before the completion block runs.
  for (double wait : {0.2, 1.6}) {  // shown, then fading
    advance(wait);
    tap(Point{160, 240});
    EXPECT_EQ(pressed, 0) << wait;
    EXPECT_EQ(host->phases(), "") << wait;
  }
  // The clock now stands at 2.3 s, past the 2.2 s end of the fade.
  advance(0.5);
  EXPECT_EQ(guide->superview(), nullptr);
  tap(Point{160, 240});
  EXPECT_EQ(pressed, 1);
}

// Versions 6.0 and 6.0.1 both pick the os6 picture, and 7.0 and 5.1 both pick the plain one;
// Chinese takes no suffix, while English takes _en.
TEST_F(SkinTest, PermissionGuideBySystemVersionAndLanguage) {
  struct Case {
    const char* version;
    const char* language;
    const char* picture;
  };
  const Case cases[] = {
      {"6.0.1", "zh-Hans", "ap_guide_os6.png"},
      {"6.0", "en", "ap_guide_os6_en.png"},
      {"7.0", "zh-Hans", "ap_guide.png"},
      {"5.1", "en", "ap_guide_en.png"},
  };
  for (const auto& c : cases) {
    kit::Device::set("systemVersion", kit::Value(c.version));
    setLanguage(c.language);
    auto guide = QVViewFactory::createAuthorizedGuide();
    EXPECT_EQ(guide->name(), c.picture) << c.version;
    // The frame is the same 320 by 480 for every picture, although the fixture's screen is 568
    // tall.
    EXPECT_EQ(guide->frame(), Rect(0, 0, 320, 480));
    EXPECT_FALSE(guide->image().isEmpty());
  }
}

TEST_F(SkinTest, EmptyAlbumViewHasAFixedSize) {
  // useScreenHeight also rebuilds the skin factory, so the 480-point screen is what the factory
  // sees.
  useScreenHeight(480);
  auto view = QVViewFactory::createNoPhotoView();
  EXPECT_EQ(view->frame(), Rect(0, 0, 250, 230));
  ASSERT_EQ(view->subviews().size(), 2u);
  auto* label = dynamic_cast<QVLabel*>(view->subviews()[1].get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "无照片");
  EXPECT_EQ(label->labelStyle(), 28);
  EXPECT_EQ(label->frame(), Rect(0, 200, 250, 30));
}

TEST_F(SkinTest, ProgressBoxFramesFromBothInitialisersOnBothScreens) {
  auto withText = std::make_shared<QVProgressView>();
  // The 100 by 100 box is centred on (160, 240): its origin is 160 − 50 = 110 and 240 − 50 = 190.
  withText->initWithCenterAndStyle({160, 240}, 3);
  EXPECT_EQ(withText->frame(), Rect(110, 190, 100, 100));
  EXPECT_TRUE(withText->isHidden());
  // With a text line the spinner sits at a third of the box height (33.3) and the text at three
  // quarters (75).
  EXPECT_NEAR(withText->indicator()->center().y, 100 / 3.0, 1e-9);
  EXPECT_EQ(withText->indicator()->center().x, 50);
  ASSERT_NE(withText->description(), nullptr);
  EXPECT_EQ(withText->description()->text(), "发送中...");
  EXPECT_EQ(withText->description()->center(), (Point{50, 75}));
  // The box lies behind the spinner.
  EXPECT_EQ(withText->subviews().front().get(), withText->background());
  EXPECT_EQ(withText->background()->frame(), Rect(0, 0, 100, 100));

  struct Case {
    double screenHeight;
    Point offset;
    Rect frame;
  };
  // The three cases fit y = (height − 100) / 2 − 27 + offset.y: 568 gives 234 − 27 = 207, 480
  // gives 190 − 27 = 163, and an offset of 54 gives 261; x is (320 − 100) / 2 = 110.
  for (auto c : {Case{568, {0, 0}, {110, 207, 100, 100}}, Case{480, {0, 0}, {110, 163, 100, 100}},
                 Case{568, {0, 54}, {110, 261, 100, 100}}}) {
    useScreenHeight(c.screenHeight);
    auto plain = std::make_shared<QVProgressView>();
    plain->initWithOffset(c.offset);
    EXPECT_EQ(plain->frame(), c.frame) << c.screenHeight;
    EXPECT_EQ(plain->description(), nullptr);
    // Without a text line the spinner sits at the exact centre of the box.
    EXPECT_EQ(plain->indicator()->center(), (Point{50, 50}));
  }
}

TEST_F(SkinTest, ProgressStartsAndStopsAsOftenAsNeeded) {
  auto progress = std::make_shared<QVProgressView>();
  progress->initWithCenterAndStyle({160, 240}, 0);
  progress->stopProgress();  // never started: stays hidden
  EXPECT_TRUE(progress->isHidden());
  EXPECT_FALSE(progress->indicator()->isAnimating());
  // Two rounds show that a stopped box can be started again and that each stop hides it.
  for (int i = 0; i < 2; ++i) {
    progress->startProgress();
    EXPECT_FALSE(progress->isHidden());
    EXPECT_TRUE(progress->indicator()->isAnimating());
    progress->stopProgress();
    EXPECT_TRUE(progress->isHidden());
    EXPECT_FALSE(progress->indicator()->isAnimating());
  }
}
