/*
 * Checks the image helpers by building bitmaps whose pixels record their own coordinates, then
 * turning each result into a short string of size, scale and orientation tag, or reading sample
 * pixels. One test runs a table of edge cases, and each case's lambda must give exactly its
 * expected string. The other tests cover rendering a view, re-tagging and restoring orientation,
 * flipping, cropping, aspect-fit frames and reading files from the main bundle. The bundle fixture
 * points QV_RESOURCES at the test's own directory and reloads the paths, then restores the old
 * value, so files the test writes are the ones read back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/frame/DIYUIImageUtils.h"
#include "app/base/UIImageUtils.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/View.h"
#include "tests/support/TestEnv.h"

namespace {

using kit::Image;
using kit::ImageOrientation;
using kit::Rect;
using kit::Size;

// A w x h bitmap whose red channel is the column and green channel the row, so any
// crop or flip shows where its pixels came from.
Image coordinates(int w, int h, double scale = 1.0,
                  ImageOrientation o = ImageOrientation::Up) {
  // Pixels go in row by row, four RGBA bytes each; the uint8_t casts wrap past 255, so coordinates
  // only stay distinct in images up to 256 pixels on a side.
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x), uint8_t(y), 7, 255});
  return Image::fromRGBA(px, w, h, scale, o);
}

// Gives "pixelWidth x pixelHeight s<scale> o<orientation>", for example "100x50 s1 o0" for an
// upright image at scale 1; %g prints 2.0 as "2".
std::string describe(const Image& i) {
  char s[96];
  std::snprintf(s, sizeof s, "%dx%d s%g o%d", i.pixelWidth(), i.pixelHeight(), i.scale(),
                int(i.orientation()));
  return s;
}

// Prints x, y, width and height with %g, so 32.5 stays 32.5 and 50.0 prints as 50.
std::string describe(const Rect& r) {
  char s[96];
  std::snprintf(s, sizeof s, "(%g, %g, %g, %g)", r.x(), r.y(), r.width(), r.height());
  return s;
}

TEST(ImageUtilsTest, EdgeCases) {
  const Image wide = coordinates(100, 50);
  const Image panorama = coordinates(300, 100);
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  };
  // Each lambda captures wide and panorama by reference; they outlive the table because the loop
  // runs inside this test.
  const Case cases[] = {
      {"fit never enlarges", [&] { return describe(UIImageUtils::imageScaleToSize(wide, {400, 400})); },
       "100x50 s1 o0"},
      {"fit shrinks to the tighter side",
       [&] { return describe(UIImageUtils::imageScaleToSize(wide, {40, 40})); }, "40x20 s1 o0"},
      {"fit ignores the orientation tag",
       [&] {
         // A Right tag would make the image draw as 50x100, yet the fit still gives 40x20, so the
         // fit works on the stored pixel size and returns an untagged image.
         return describe(UIImageUtils::imageScaleToSize(
             wide.withOrientation(ImageOrientation::Right), {40, 40}));
       },
       "40x20 s1 o0"},
      {"thumb of a wide image is the middle square",
       [&] {
         // The 100 high panorama already matches the target height, so no scaling is needed; the
         // middle square then starts at column (300 - 100) / 2 = 100, and that is the red value at
         // its origin.
         Image t = UIImageUtils::thumbImageScaleToSize(panorama, {100, 100});
         return describe(t) + " from x=" + std::to_string(t.pixelAt(0, 0).r);
       },
       "100x100 s1 o0 from x=100"},
      {"thumb of a tall image is the middle band",
       [&] {
         // The width already fits at 100, so a 50 point band is cut from the middle: (250 - 50) /
         // 2 = 100, which is the green value of the first row.
         Image t = UIImageUtils::thumbImageScaleToSize(coordinates(100, 250), {100, 50});
         return describe(t) + " from y=" + std::to_string(t.pixelAt(0, 0).g);
       },
       "100x50 s1 o0 from y=100"},
      {"fill layout, wider image", [] { return describe(DIYUIImageUtils::getImageLayoutWithSize(Rect(0, 0, 100, 100), {200, 100})); },
       "(50, 0, 200, 100)"},
      {"fill layout, taller image", [] { return describe(DIYUIImageUtils::getImageLayoutWithSize(Rect(7, 7, 100, 100), {100, 200})); },
       "(0, 50, 100, 200)"},
      {"fill layout, same aspect", [] { return describe(DIYUIImageUtils::getImageLayoutWithSize(Rect(7, 7, 100, 50), {20, 10})); },
       "(0, 0, 100, 50)"},
      {"layout in main, wider image",
       [] {
         // A 2:1 image in a 100x100 main size keeps width 100 and gets height 50; the expected y
         // is 10 - 50 / 2 = -15 and x stays 10, so the 1x1 size of the rect plays no part.
         return describe(DIYUIImageUtils::getImageLayoutInMainWithMainSizeImageSize(
             Rect(10, 10, 1, 1), {100, 100}, {200, 100}));
       },
       "(10, -15, 100, 50)"},
      {"layout in main, taller image",
       [] {
         // The same case turned round: width 50, and x is 10 - 50 / 2 = -15.
         return describe(DIYUIImageUtils::getImageLayoutInMainWithMainSizeImageSize(
             Rect(10, 10, 1, 1), {100, 100}, {100, 200}));
       },
       "(-15, 10, 50, 100)"},
      {"layout in main, same aspect",
       [] {
         // When the aspects match, the expected result is the rect's origin with the main size,
         // unchanged.
         return describe(DIYUIImageUtils::getImageLayoutInMainWithMainSizeImageSize(
             Rect(3, 4, 1, 1), {100, 50}, {20, 10}));
       },
       "(3, 4, 100, 50)"},
      {"orientation code 1 is not re-tagged",
       [&] { return std::to_string(UIImageUtils::imageSetOrientationOrientation(wide, 1).isSameImage(wide)); },
       "1"},
      {"orientation code 7 is not re-tagged",
       [&] { return std::to_string(UIImageUtils::imageSetOrientationOrientation(wide, 7).isSameImage(wide)); },
       "1"},
      {"cut from the bitmap in pixels",
       [&] {
         // The source is tagged Left at scale 2, yet the cut takes 30x20 pixels at pixel offset
         // (10, 5) and returns an untagged image at scale 1.
         Image c = DIYUIImageUtils::renderImageFromImageAndSizeAndOffset(
             coordinates(80, 60, 2.0, ImageOrientation::Left), {30, 20}, {10, 5});
         // The red and green values at the cut's origin are the source column and row it came
         // from.
         return describe(c) + " at " + std::to_string(c.pixelAt(0, 0).r) + "," +
                std::to_string(c.pixelAt(0, 0).g);
       },
       "30x20 s1 o0 at 10,5"},
      {"cut past the edge is clipped",
       [&] { return describe(DIYUIImageUtils::renderImageFromImageAndSizeAndOffset(wide, {30, 30}, {90, 40})); },
       "10x10 s1 o0"},
      {"scaled drawing uses the point size",
       [&] { return describe(DIYUIImageUtils::ScaleImageAndScale(coordinates(100, 50, 2.0), 2.0)); },
       "100x50 s1 o0"},
      {"scaled drawing applies the orientation",
       [&] {
         // Tagged Left, the 100x50 bitmap draws as 50x100; half of that is 25x50, so the rotation
         // ends up in the pixels and the tag is cleared.
         return describe(UIImageUtils::imageScaleToScale(
             coordinates(100, 50, 1.0, ImageOrientation::Left), 0.5));
       },
       "25x50 s1 o0"},
      {"a view renders at its bounds times the scale",
       [] {
         // The view's 320x480 point bounds at scale 2 give 640x960 pixels, yet the image reports
         // scale 1.
         auto view = std::make_shared<kit::View>(Rect(0, 0, 320, 480));
         return describe(DIYUIImageUtils::renderImageFromViewAndScale(view, 2.0));
       },
       "640x960 s1 o0"},
      {"zero target sizes give nothing",
       [&] {
         // A zero target width yields an empty 0x0 image from both the thumbnail and the fit, not
         // an error.
         return describe(UIImageUtils::thumbImageScaleToSize(wide, {0, 100})) + " | " +
                describe(UIImageUtils::imageScaleToSize(wide, {0, 100}));
       },
       "0x0 s1 o0 | 0x0 s1 o0"},
  };
  // EXPECT_EQ lets every case run after a failure, and `what` names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// The view sits at (50, 50), but the output is 40x30 points times 1.5, which is 60x45 pixels, so
// the view's position does not shift the picture.
TEST(ImageUtilsTest, RenderedViewIsUpright) {
  auto view = std::make_shared<kit::View>(Rect(50, 50, 40, 30));
  view->setBackgroundColor(kit::Color::rgba(0, 0, 1));
  auto corner = std::make_shared<kit::View>(Rect(0, 0, 10, 5));
  corner->setBackgroundColor(kit::Color::rgba(1, 0, 0));
  view->addSubview(corner);
  // The red corner is 10x5 points, which is 15x7.5 pixels, so pixel (2, 2) is inside it.
  Image image = DIYUIImageUtils::renderImageFromViewAndScale(view, 1.5);
  ASSERT_EQ(describe(image), "60x45 s1 o0");
  EXPECT_EQ(image.pixelAt(2, 2), (kit::RGBA8{255, 0, 0, 255}));    // top left: red
  // Row 40 is near the bottom and shows the blue parent, so row 0 is the top of the view and the
  // image is not stored flipped.
  EXPECT_EQ(image.pixelAt(2, 40), (kit::RGBA8{0, 0, 255, 255}));   // bottom left: blue
  // A null view gives an empty image.
  EXPECT_TRUE(DIYUIImageUtils::renderImageFromViewAndScale(nullptr, 2.0).isEmpty());
}

TEST(ImageUtilsTest, RetaggingAndRestoringOrientation) {
  const Image image = coordinates(4, 2, 2.0);
  // Each code from 2 to 6 gives orientation code - 1 (code 4 gives 3), drops the scale from 2 to 1
  // and keeps the same pixel buffer.
  for (int code = 2; code <= 6; ++code) {
    Image tagged = UIImageUtils::imageSetOrientationOrientation(image, code);
    EXPECT_EQ(int(tagged.orientation()), code - 1) << code;
    EXPECT_EQ(tagged.scale(), 1.0) << code;
    EXPECT_TRUE(tagged.sharesPixelsWith(image)) << code;
  }
  // These codes, like 1 and 7 in the edge-case table, return the very same image.
  for (int code : {-1, 0, 8, 100})
    EXPECT_TRUE(UIImageUtils::imageSetOrientationOrientation(image, code).isSameImage(image));

  // Expected restore values: Up 0, Down 1, Left 3, Right 2, and 0 for both mirrored tags listed.
  const std::pair<ImageOrientation, int> restore[] = {
      {ImageOrientation::Up, 0},         {ImageOrientation::Down, 1},
      {ImageOrientation::Left, 3},       {ImageOrientation::Right, 2},
      {ImageOrientation::UpMirrored, 0}, {ImageOrientation::RightMirrored, 0},
  };
  for (auto [o, expected] : restore)
    EXPECT_EQ(UIImageUtils::getImageRestoreOrientation(image.withOrientation(o)), expected)
        << int(o);
}

TEST(ImageUtilsTest, FlippedImageMirrorsWhatIsDrawn) {
  // Stored 2 x 3, drawn turned right (3 x 2): the flip works on the drawn picture.
  Image tagged = coordinates(2, 3, 1.0, ImageOrientation::Right);
  // upright() is the reference drawn picture, 3x2, that the flip is compared against.
  Image upright = tagged.upright();
  Image flipped = UIImageUtils::CPUFlippedImage(tagged);
  ASSERT_EQ(describe(flipped), "3x2 s1 o0");
  // Flipped pixel (x, y) must equal upright pixel (2 - x, y), a left-right mirror of the 3 pixel
  // wide drawn picture.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(flipped.pixelAt(x, y), upright.pixelAt(2 - x, y));
  // A double-scale image keeps its point size; a point becomes a pixel.
  EXPECT_EQ(describe(UIImageUtils::CPUFlippedImage(coordinates(40, 20, 2.0))), "20x10 s1 o0");
}

TEST(ImageUtilsTest, CropToRectShowsTheDrawnImageThroughTheRect) {
  Image image = coordinates(10, 10);
  // The rect is 8 wide but starts at column 6 of a 10 wide image, so only 4 of its columns lie
  // over image pixels.
  Image crop = UIImageUtils::imageCropToRect(image, Rect(6, 2, 8, 4));
  ASSERT_EQ(describe(crop), "8x4 s1 o0");
  // Crop pixel (0, 0) has red 6 and green 2, so it comes from source (6, 2); (3, 3) comes from (9,
  // 5).
  EXPECT_EQ(crop.pixelAt(0, 0), (kit::RGBA8{6, 2, 7, 255}));
  EXPECT_EQ(crop.pixelAt(3, 3), (kit::RGBA8{9, 5, 7, 255}));
  // Crop column 4 would be source column 10, past the last column 9.
  EXPECT_EQ(crop.pixelAt(4, 0).a, 0);  // beyond the image: transparent
}

TEST(ImageUtilsTest, FrameFromImageIsCentredAspectFit) {
  // At scale 2 the image is 100x50 points; fitted into 50x50 it becomes 50x25 and is centred, so y
  // = 20 + (50 - 25) / 2 = 32.5.
  Rect r = UIImageUtils::frameFromImageWithLimits(coordinates(200, 100, 2.0), Rect(10, 20, 50, 50));
  EXPECT_EQ(describe(r), "(10, 32.5, 50, 25)");
}

class BundleImageUtilsTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // getenv may return null, so the old value is saved as an empty string in that case.
    const char* old = std::getenv("QV_RESOURCES");
    oldResources_ = old ? old : "";
    ::setenv("QV_RESOURCES", dirs().path().c_str(), 1);
    // Paths are reloaded after the variable changes so lookups see the new resource directory;
    // TearDown reloads again after restoring it.
    kit::Paths::reload();
  }
  void TearDown() override {
    ::setenv("QV_RESOURCES", oldResources_.c_str(), 1);
    kit::Paths::reload();
    KitTest::TearDown();
  }
  std::string oldResources_;
};

TEST_F(BundleImageUtilsTest, MainBundleFileIsReadEveryTime) {
  // Each call writes a fresh 3 pixel high PNG of width w atomically under the same name.
  auto put = [&](int w) {
    ASSERT_TRUE(kit::writeFileAtomic(dirs().file("pic.png"),
                                     kit::encodePNG(Image::filled(w, 3, {1, 2, 3, 255}))));
  };
  put(5);
  EXPECT_EQ(UIImageUtils::imageFromMainBundleFile("pic.png").pixelWidth(), 5);
  put(6);
  // After the rewrite the read returns width 6, so nothing is cached between reads.
  EXPECT_EQ(UIImageUtils::imageFromMainBundleFile("pic.png").pixelWidth(), 6);
  // Bundle files are not only PNGs ("aboutus_bg.jpg").
  ASSERT_TRUE(kit::writeFileAtomic(dirs().file("bg.jpg"),
                                   kit::encodeJPEG(Image::filled(7, 3, {1, 2, 3, 255}), 0.9)));
  EXPECT_EQ(UIImageUtils::imageFromMainBundleFile("bg.jpg").pixelWidth(), 7);
  // A missing file gives an empty image, and a log line names the file.
  EXPECT_TRUE(UIImageUtils::imageFromMainBundleFile("gone.png").isEmpty());
  EXPECT_TRUE(logContains("gone.png"));
}

}  // namespace
