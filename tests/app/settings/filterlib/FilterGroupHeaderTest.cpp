// The group header and the table tailer: name and dot, arrow turn, icon bounce, tap,
// highlight and corner drawing, and the tailer's masked border.
#include <gtest/gtest.h>

#include <cmath>

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVView.h"
#include "app/settings/filterlib/QVFilterGroupHeader.h"
#include "app/settings/filterlib/QVFilterGroupTableViewTailer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "tests/app/settings/filterlib/FilterLibFixture.h"

namespace {

using kit::Point;
using kit::Rect;

class FilterGroupHeaderTest : public filterlib_test::FilterLibTest {
 protected:
  std::shared_ptr<QVFilterGroupHeader> makeHeader() {
    auto h = std::make_shared<QVFilterGroupHeader>(Rect(0, 0, 294, 50));
    h->init();
    h->setNormalIcon("艺术_setting_off.png");
    h->setSelectedIcon("艺术_on.png");
    h->setName("艺术");
    return h;
  }
  static double rotationOf(const kit::LayerState& s) {
    return std::get<double>(*kit::valueForKeyPath(s, "transform.rotation"));
  }
  static kit::RGBA8 colorByte(int index) {
    kit::Color c = *QVSkinFactory::getColor(index);
    return {uint8_t(std::lround(c.r * 255)), uint8_t(std::lround(c.g * 255)), uint8_t(std::lround(c.b * 255)),
            uint8_t(std::lround(c.a * 255))};
  }
  static void expectNear(kit::RGBA8 a, kit::RGBA8 b, const char* what) {
    EXPECT_NEAR(a.r, b.r, 2) << what;
    EXPECT_NEAR(a.g, b.g, 2) << what;
    EXPECT_NEAR(a.b, b.b, 2) << what;
  }
};

// The label starts at (72, 15) and sizes to its text; the 9 by 9 dot takes the label's right edge
// as its x, so renaming moves the dot with it, and the dot stays hidden until setHasNew(true).
TEST_F(FilterGroupHeaderTest, NameSizesTheLabelAndPutsTheDotAfterIt) {
  auto h = makeHeader();
  EXPECT_EQ(h->nameLabel()->frame().origin, (Point{72, 15}));
  EXPECT_GT(h->nameLabel()->frame().width(), 20);
  EXPECT_EQ(h->dotView()->frame(), Rect(h->nameLabel()->frame().maxX(), 15, 9, 9));
  h->setName("最爱的滤镜组");
  EXPECT_EQ(h->dotView()->frame().x(), h->nameLabel()->frame().maxX());
  EXPECT_TRUE(h->dotView()->isHidden());
  h->setHasNew(true);
  EXPECT_FALSE(h->dotView()->isHidden());
  EXPECT_EQ(h->iconName(), "艺术_setting_off.png");
  EXPECT_FALSE(h->iconView()->image().isEmpty());
  EXPECT_FALSE(h->arrowView()->image().isEmpty());
}

// setOpened sets the arrow's model rotation to π/2 at once while its presentation starts at 0.
// After 0.1 s the shown angle lies strictly between 0.1 and π/2 − 0.1, and after 0.2 s it has
// arrived; closing takes the same 0.2 s back to 0.
TEST_F(FilterGroupHeaderTest, OpeningTurnsTheArrowOverAFifthOfASecond) {
  auto h = makeHeader();
  h->setOpened(true);
  EXPECT_EQ(h->iconName(), "艺术_on.png");
  EXPECT_NEAR(rotationOf(h->arrowView()->layerState()), M_PI / 2, 1e-9);
  EXPECT_NEAR(rotationOf(h->arrowView()->presentationState()), 0, 1e-9);
  advance(0.1);
  double halfway = rotationOf(h->arrowView()->presentationState());
  EXPECT_GT(halfway, 0.1);
  EXPECT_LT(halfway, M_PI / 2 - 0.1);
  advance(0.1);
  EXPECT_NEAR(rotationOf(h->arrowView()->presentationState()), M_PI / 2, 1e-9);
  h->setOpened(false);
  advance(0.2);
  EXPECT_NEAR(rotationOf(h->arrowView()->presentationState()), 0, 1e-9);
  EXPECT_EQ(h->iconName(), "艺术_setting_off.png");
}

// The bounce shows the open picture, grows it after 0.5 s and ends on the picture of
// the state the group is in then.
TEST_F(FilterGroupHeaderTest, BounceEndsOnThePictureOfTheCurrentState) {
  // The false pass leaves the group closed throughout; the true pass opens it mid-bounce. The
  // advance of 0.65 s is the 0.5 s delay plus 0.15 s into the growth, where the shown scale is
  // 1.3. After another 0.5 s the bounce is over and the picture matches the state at that moment.
  for (bool openDuring : {false, true}) {
    auto h = makeHeader();
    h->iconBounceAnimation();
    EXPECT_EQ(h->iconName(), "艺术_on.png");
    advance(0.5 + 0.15);
    EXPECT_NEAR(h->iconView()->presentationState().transform.a, 1.3, 1e-6);
    if (openDuring) h->setOpened(true);
    advance(0.5);
    EXPECT_EQ(h->iconName(), openDuring ? "艺术_on.png" : "艺术_setting_off.png") << openDuring;
    EXPECT_TRUE(h->iconView()->transform().isIdentity());
  }
}

TEST_F(FilterGroupHeaderTest, ATapAnywhereReportsTheHeader) {
  // Stores the header it was given, so the test can compare it with the one that was tapped.
  struct Listener : QVFilterGroupHeaderDelegate {
    QVFilterGroupHeader* tapped = nullptr;
    void didHeaderTapped(QVFilterGroupHeader& h) override { tapped = &h; }
  } listener;
  auto h = makeHeader();
  h->setDelegate(&listener);
  // The header sits at (13, 100) in the window, so the tap at (290, 110) lands at header point
  // (277, 10), close to its right edge, away from the label and the icon.
  h->setFrame(Rect(13, 100, 294, 50));
  window->addSubview(h);
  driver.tap({290, 110});
  EXPECT_EQ(listener.tapped, h.get());
}

// A highlighted header fills with colour 16, so does the tailer's border; the first
// header of a table rounds its top corners; the tailer lets only the lower part of its
// border through.
TEST_F(FilterGroupHeaderTest, HighlightRoundCornersAndTheTailersBorder) {
  // Both skins are checked because every expected colour comes from QVSkinFactory by index, and
  // those values differ per skin.
  for (int skin : {0, 1}) {
    useSkin(skin);
    auto h = makeHeader();
    // Rendered at scale 1, so pixel coordinates equal points; the header is 294 by 50, and rows 0
    // to 49 are its top and bottom lines.
    kit::Image plain = kit::renderViewToImage(*h, 1);
    expectNear(plain.pixelAt(150, 30), colorByte(6), "fill");
    expectNear(plain.pixelAt(150, 0), colorByte(7), "top line");
    expectNear(plain.pixelAt(150, 49), colorByte(6), "no bottom line");
    expectNear(plain.pixelAt(2, 2), colorByte(6), "square corner");
    h->setHighlight(true);
    h->setEnableTopRound(true);
    kit::Image lit = kit::renderViewToImage(*h, 1);
    expectNear(lit.pixelAt(150, 30), colorByte(16), "highlight");
    // An alpha of 0 at (2, 2) shows the top-left corner was cut away by the rounding.
    EXPECT_EQ(lit.pixelAt(2, 2).a, 0);  // round corner

    // The blue holder lets masked areas show through: wherever the tailer draws nothing, the pixel
    // stays pure blue.
    auto holder = std::make_shared<kit::View>(Rect(0, 0, 294, 60));
    holder->setBackgroundColor(kit::Color::fromBytes(0, 0, 255));
    auto tailer = std::make_shared<QVFilterGroupTableViewTailer>(Rect(0, 0, 294, 1));
    // The frame spans y 30 to 44, yet the border is sampled lit at y 25 and 29. So the border
    // reaches above the frame, while y 15 stays blue: only its lower part is let through.
    tailer->setFrame(Rect(0, 30, 294, 14));
    tailer->setHighlight(true);
    EXPECT_EQ(tailer->border()->backGroundStyle(), 16);
    holder->addSubview(tailer);
    kit::Image edge = kit::renderViewToImage(*holder, 1);
    expectNear(edge.pixelAt(150, 25), colorByte(16), "tailer border lit");
    expectNear(edge.pixelAt(150, 29), colorByte(7), "tailer bottom line");
    expectNear(edge.pixelAt(150, 15), {0, 0, 255, 255}, "upper border masked");
    // y 40 lies inside the tailer's frame, so something other than the holder's blue is drawn
    // there.
    EXPECT_NE(edge.pixelAt(150, 40), (kit::RGBA8{0, 0, 255, 255}));  // the page background below
    tailer->setHighlight(false);
    EXPECT_EQ(tailer->border()->backGroundStyle(), 6);
  }
}

}  // namespace
