// The skin: tables, mode changes and the skinned base views that follow them.
#include <gmock/gmock.h>

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVNotTouchView.h"
#include "app/frame/QVScrollView.h"
#include "app/frame/QVView.h"
#include "app/frame/QVViewController.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

using kit::Color;
using kit::Rect;

namespace {

// Bit flags kept in settings; the skin change sets or clears one of them.
int feedbackBits() { return QVSettingManager::getIntUserDefaults("app_feedBackCheck"); }
// Bit value 8 is the one the tests below expect the skin change to set and clear.
constexpr int kSkinBit = 1 << 3;

}  // namespace

// Valid colour indexes run 0 to 16 and label styles 0 to 33; outside these ranges getColor gives
// an empty colour and getLabelStyle gives null, in both modes.
TEST_F(SkinTest, ColourAndStyleTablesPerModeAndNothingOutsideThem) {
  struct Case {
    int mode, index;
    Color expected;
  };
  const Case colours[] = {
      {0, 0, Color::black()},
      {1, 0, Color::fromBytes(24, 1, 8, 255)},
      {0, 3, Color::white()},
      {0, 9, Color::fromBytes(255, 105, 157, 255)},
      {1, 9, Color::black()},
      {0, 14, Color::fromBytes(255, 255, 255, 20)},
      {1, 16, Color::fromBytes(255, 240, 240, 255)},
  };
  for (const auto& c : colours) {
    // changeSkin on the style sheet selects the mode it is given, unlike changeSkinMode, which
    // toggles.
    QVSkinStyleSheet::changeSkin(c.mode);
    EXPECT_EQ(QVSkinFactory::getColor(c.index), c.expected) << c.mode << "/" << c.index;
  }
  for (int mode : {0, 1}) {
    QVSkinStyleSheet::changeSkin(mode);
    // −1 and 17 sit just outside the colour range and 1000 far outside it; 34 plays the same role
    // for styles.
    for (int index : {-1, 17, 1000}) EXPECT_FALSE(QVSkinFactory::getColor(index)) << index;
    for (int index : {-1, 34, 1000}) EXPECT_EQ(QVSkinFactory::getLabelStyle(index), nullptr) << index;
  }

  // A style the pink skin changes, one it keeps, and the unfilled entry 26.
  QVSkinStyleSheet::changeSkin(1);
  const QVLabelStyleRecord* s8 = QVSkinFactory::getLabelStyle(8);
  EXPECT_EQ(QVColorStyle::getColor(s8->text), Color::fromBytes(115, 80, 70, 255));
  const QVLabelStyleRecord* s21 = QVSkinFactory::getLabelStyle(21);
  EXPECT_EQ(QVColorStyle::getColor(s21->shadow), Color::fromBytes(0, 0, 0, 127));
  QVSkinStyleSheet::changeSkin(0);
  EXPECT_EQ(QVColorStyle::getColor(QVSkinFactory::getLabelStyle(8)->text), Color::white());
  EXPECT_EQ(QVColorStyle::getColor(QVSkinFactory::getLabelStyle(21)->shadow), Color::clear());
  // Entry 26 is present but unfilled, so it reads as a clear text colour and a font size of 0.
  const QVLabelStyleRecord* s26 = QVSkinFactory::getLabelStyle(26);
  EXPECT_EQ(QVColorStyle::getColor(s26->text), Color::clear());
  EXPECT_EQ(s26->fontSize, 0);

  // With 4 as the first argument no colour is made, whatever the four components are.
  EXPECT_FALSE(QVColorStyle::getColor(4, 1, 2, 3, 4));
  EXPECT_EQ(QVFontItem::getLabelFont(3, 40)->name(), "HelveticaNeue-Bold");
  EXPECT_TRUE(QVFontItem::getLabelFont(1, 12)->isBold());
  EXPECT_FALSE(QVFontItem::getLabelFont(6, 12));
  // Every font type of the tables resolves here, at the size asked for.
  for (int type = 0; type <= 5; ++type) {
    auto font = QVFontItem::getLabelFont(type, 9);
    ASSERT_TRUE(font) << type;
    EXPECT_EQ(font->pointSize(), 9) << type;
  }
  EXPECT_TRUE(QVFontItem::getLabelFont(2, 7)->isItalic());
  EXPECT_TRUE(QVFontItem::getLabelFont(5, 9)->isBold());
}

namespace {
// Counts updateSkin calls, so the test can show that each skin change reaches a live controller.
struct SkinnedScreen : QVViewController {
  int restyled = 0;
  void updateSkin() override { ++restyled; }
};
}  // namespace

// changeSkinMode(1) toggles: the first call enters mode 1, stores it, sets bit 8 and writes a date
// to app_lastActivityDate; the second call returns to 0 and clears the bit.
TEST_F(SkinTest, ToggleTwiceReturnsToDefaultWithTheRatingTriggerCleared) {
  auto screen = std::make_shared<SkinnedScreen>();
  EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(3));
  int posts = 0;
  auto watch = kit::NotificationCenter::defaultCenter().observe(
      QVSkinFactory::kNotifyUpdateSkin, [&](const kit::Notification&) { ++posts; });

  QVSkinFactory::changeSkinMode(1);
  EXPECT_EQ(QVSkinFactory::getCurrentSkinMode(), 1);
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("app_skinMode"), 1);
  EXPECT_EQ(feedbackBits() & kSkinBit, kSkinBit);
  EXPECT_TRUE(QVSettingManager::getUserDefaults("app_lastActivityDate").isDate());

  QVSkinFactory::changeSkinMode(1);  // the skin button always asks for the pink skin
  EXPECT_EQ(QVSkinFactory::getCurrentSkinMode(), 0);
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("app_skinMode"), 0);
  EXPECT_EQ(feedbackBits() & kSkinBit, 0);
  // Each toggle posts the update notification once and restyles the screen once, so both counts
  // are 2.
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(screen->restyled, 2);
  EXPECT_EQ(QVSkinFactory::getColor(0), Color::black());
}

// Once app_hasfeedBack is set, the skin change leaves the feedback bits at 1 rather than adding 8.
TEST_F(SkinTest, RatingTriggersStayOnceFeedbackWasGiven) {
  QVSettingManager::setUserDefaultsWithBOOLValue("app_hasfeedBack", true);
  QVSettingManager::setUserDefaultsWithIntValue("app_feedBackCheck", 1);
  QVSkinFactory::changeSkinMode(1);
  EXPECT_EQ(QVSkinFactory::getCurrentSkinMode(), 1);
  EXPECT_EQ(feedbackBits(), 1);
}

// initDefaultFactory reads app_skinMode at launch; 1 selects the pink_ names and colours, while 7,
// an unknown mode, falls back to mode 0.
TEST_F(SkinTest, StoredModeIsReadAtLaunchAndAnUnknownModeReadsAsDefault) {
  QVSettingManager::setUserDefaultsWithIntValue("app_skinMode", 1);
  QVSkinFactory::initDefaultFactory();
  EXPECT_EQ(QVSkinFactory::getCurrentSkinMode(), 1);
  EXPECT_EQ(QVSkinFactory::getResourceName("center_background.png"), "pink_center_background.png");
  EXPECT_EQ(QVSkinFactory::getColor(1), Color::fromBytes(255, 105, 157, 255));

  QVSettingManager::setUserDefaultsWithIntValue("app_skinMode", 7);
  QVSkinFactory::initDefaultFactory();
  EXPECT_EQ(QVSkinFactory::getCurrentSkinMode(), 0);
  EXPECT_EQ(QVSkinFactory::getResourceName("center_background.png"), "center_background.png");
  EXPECT_EQ(QVSkinFactory::getColor(1), Color::fromBytes(128, 128, 128, 255));
}

// A label with a style follows its style at each skin change (style 13 turns from black to the
// pink colour at font size 15); a label with only a directly set colour and font keeps both.
TEST_F(SkinTest, LiveLabelRestylesAtOnceAndAnUnstyledLabelIsLeftAlone) {
  QVLabel styled, unstyled;
  styled.setLabelStyle(13);
  EXPECT_EQ(styled.textColor(), Color::black());
  unstyled.setTextColor(Color::red());
  unstyled.setFont(kit::Font::systemFont(9));

  QVSkinFactory::changeSkinMode(1);
  EXPECT_EQ(styled.textColor(), Color::fromBytes(134, 99, 86, 255));
  EXPECT_EQ(styled.font(), kit::Font::systemFont(15));
  EXPECT_EQ(unstyled.textColor(), Color::red());
  EXPECT_EQ(unstyled.font(), kit::Font::systemFont(9));

  QVSkinFactory::changeSkinMode(1);
  EXPECT_EQ(styled.textColor(), Color::black());

  // A style outside the table changes nothing.
  styled.setLabelStyle(99);
  EXPECT_EQ(styled.textColor(), Color::black());
}

TEST_F(SkinTest, SkinnedImagesSwitchToPinkNamesAndBack) {
  // The resizable image keeps its cap insets when the skin swaps the picture underneath.
  QVImageView background(kit::Rect(0, 0, 320, 54));
  background.setImageNameResizableImageWithCapInsets("top_background.png", {1, 2, 3, 4});
  auto button = QVButton::buttonWithFrame({0, 0, 50, 50}, "labelbutton_normal.png", std::nullopt, std::nullopt);
  QVView view;
  // Colour styles 1 and 3 are resolved again on each skin change; in the default mode the border
  // is white.
  view.setBackGroundColorStyle(1);
  view.setBorderColorStyle(3);
  auto fullScreen = QVSkinFactory::getBackgroundView();

  EXPECT_TRUE(shows(background.image(), "top_background.png"));
  EXPECT_TRUE(shows(fullScreen->image(), "center_background.png"));
  EXPECT_EQ(fullScreen->frame(), kit::Rect(0, 0, 320, 568));

  QVSkinFactory::changeSkinMode(1);
  EXPECT_TRUE(shows(background.image(), "pink_top_background.png"));
  EXPECT_EQ(background.capInsets(), (kit::EdgeInsets{1, 2, 3, 4}));
  EXPECT_TRUE(shows(button->imageForState(kit::ControlStateNormal), "pink_labelbutton_normal.png"));
  EXPECT_TRUE(shows(fullScreen->image(), "pink_center_background.png"));
  EXPECT_EQ(view.backgroundColor(), Color::fromBytes(255, 105, 157, 255));
  EXPECT_EQ(view.borderColor(), Color::fromBytes(0, 153, 0, 255));
  // getResourceDefaultImage ignores the current skin and always gives the unprefixed picture.
  EXPECT_TRUE(shows(QVSkinFactory::getResourceDefaultImage("top_background.png"), "top_background.png"));

  QVSkinFactory::changeSkinMode(1);
  EXPECT_TRUE(shows(background.image(), "top_background.png"));
  EXPECT_TRUE(shows(button->imageForState(kit::ControlStateNormal), "labelbutton_normal.png"));
  EXPECT_EQ(view.backgroundColor(), Color::fromBytes(128, 128, 128, 255));
  EXPECT_EQ(view.borderColor(), Color::white());
}

TEST_F(SkinTest, ImageFromBundleReadsTheSkinnedFileUncached) {
  QVImageView view;
  // Set before the name, so the picture is read from the file instead of the image cache; hence
  // the pixels are not shared with Image::named and, after the skin change, the pink file is
  // compared byte by byte.
  view.setImageFromBundle();
  view.setImageName("ps_nophoto.png");
  ASSERT_FALSE(view.image().isEmpty());
  EXPECT_FALSE(view.image().sharesPixelsWith(kit::Image::named("ps_nophoto.png")));
  QVSkinFactory::changeSkinMode(1);
  EXPECT_EQ(view.image().toBytes(kit::PixelLayout::RGBA),
            kit::Image::named("pink_ps_nophoto.png").toBytes(kit::PixelLayout::RGBA));
}

TEST_F(SkinTest, MissingImageIsLoggedAndShowsNothing) {
  // An unknown name leaves the image empty and writes the name to the log.
  QVImageView view(std::string("no_such_skin_image.png"));
  EXPECT_TRUE(view.image().isEmpty());
  EXPECT_TRUE(logContains("no_such_skin_image"));
}

// The highlighted and disabled images are loaded on the first touch down, before the touch-down
// targets run, so the target already sees the pressed picture.
TEST_F(SkinTest, ButtonLoadsPressedImagesOnlyFromItsFirstTouchDown) {
  auto button = QVButton::buttonWithFrame({10, 10, 60, 60}, "labelbutton_normal.png",
                                          "labelbutton_highlight.png", "labelbutton_disable.png");
  window->addSubview(button);
  const kit::Image normal = kit::Image::named("labelbutton_normal.png");
  // Before any touch the pressed state falls back to the normal image.
  EXPECT_TRUE(button->imageForState(kit::ControlStateHighlighted).isSameImage(normal));
  EXPECT_FALSE(button->otherStateLoaded());

  bool pressedImageWhenHighlighted = false;
  button->addTarget(nullptr, [&](kit::Control& c, const kit::Event*) {
    pressedImageWhenHighlighted = shows(static_cast<kit::Button&>(c).imageForState(kit::ControlStateHighlighted),
                                        "labelbutton_highlight.png");
  }, kit::ControlEventTouchDown);
  down({30, 30});
  EXPECT_TRUE(button->otherStateLoaded());
  EXPECT_TRUE(pressedImageWhenHighlighted);
  EXPECT_TRUE(shows(button->imageForState(kit::ControlStateDisabled), "labelbutton_disable.png"));
  up({30, 30});

  // A button never touched still shows its disabled image once it is disabled.
  auto other = QVButton::buttonWithFrame({}, "labelbutton_normal.png", "labelbutton_highlight.png",
                                         "labelbutton_disable.png");
  // Disabling the button loads the disabled image without any touch, while the highlighted state
  // still falls back to the normal image.
  other->setEnabled(false);
  EXPECT_TRUE(shows(other->imageForState(kit::ControlStateDisabled), "labelbutton_disable.png"));
  EXPECT_TRUE(other->imageForState(kit::ControlStateHighlighted).isSameImage(normal));
}

TEST_F(SkinTest, NotTouchViewLetsTouchesOnItsOwnAreaThrough) {
  auto below = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 568));
  auto container = std::make_shared<QVNotTouchView>(kit::Rect(0, 0, 320, 200));
  auto child = std::make_shared<kit::View>(kit::Rect(10, 10, 50, 50));
  container->addSubview(child);
  window->addSubview(below);
  window->addSubview(container);
  // A point on the container's own area with no child under it goes to the view below; a point on
  // the child goes to the child.
  EXPECT_EQ(window->hitTest({100, 100}, nullptr), below.get());
  EXPECT_EQ(window->hitTest({20, 20}, nullptr), child.get());
}

TEST_F(SkinTest, FullScreenBoundsAreReadOnce) {
  // The bounds are read at init; reconfiguring the screen to 480 afterwards still reports 568.
  EXPECT_EQ(QVSkinFactory::getFullScreenHeight(), 568);
  kit::Screen::main().configure({320, 480}, 2);
  EXPECT_EQ(QVSkinFactory::getFullScreenBound(), kit::Rect(0, 0, 320, 568));
  EXPECT_EQ(QVSkinFactory::getFullScreenWidth(), 320);
}

TEST_F(SkinTest, ScrollViewNeverRestsExactlyOnAHorizontalEnd) {
  QVScrollView strip(Rect(0, 0, 320, 60));
  strip.setContentSize({800, 60});
  struct Case {
    double x, expected;
  };
  // On the left, x at or below 1 gains 1 (0 → 1, 0.5 → 1.5, 1 → 2, −5 → −4); from the right end
  // 800 − 320 = 480 on, x loses 1 (480 → 479, 600 → 599); y stays 3.
  for (auto c : {Case{0, 1}, {0.5, 1.5}, {1, 2}, {200, 200}, {480, 479}, {600, 599}, {-5, -4}}) {
    strip.setContentOffset({c.x, 3});
    EXPECT_EQ(strip.contentOffset(), (kit::Point{c.expected, 3})) << c.x;
  }
  // setContentOffsetDirect skips the nudge, so 0 stays 0.
  strip.setContentOffsetDirect({0, 0});
  EXPECT_EQ(strip.contentOffset().x, 0);

  // Content no wider than the view: only the left-end rule applies.
  strip.setContentSize({320, 60});
  strip.setContentOffset({0, 0});
  EXPECT_EQ(strip.contentOffset().x, 1);
  strip.setContentOffset({40, 0});
  EXPECT_EQ(strip.contentOffset().x, 40);
}
