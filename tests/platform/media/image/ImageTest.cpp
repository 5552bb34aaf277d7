/*
 * Tests kit::Image: orientation, pixel layouts, stride handling, crop, resize, flip, and the
 * loader that looks images up by name. Orientation and crop cases use a 2 x 3 pattern whose red
 * values are letters, so rowsOf turns any result into rows of text that can be compared directly.
 * The named-image fixture points QV_RESOURCES at a scratch bundle directory. It reloads Paths and
 * clears the named cache on entry and again on exit, so each test sees only the files it writes
 * itself.
 */
#include "platform/media/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "tests/support/TestEnv.h"

namespace {

using kit::Image;
using kit::ImageOrientation;
using kit::PixelLayout;
using kit::RGBA8;

// 2 x 3 bitmap whose pixels are told apart by their red value:
//   a b
//   c d
//   e f
Image asymmetricPattern(ImageOrientation o) {
  // Each pixel's red value is the letter itself, from 'a' to 'f', in row-major order.
  std::vector<uint8_t> px;
  for (char c = 'a'; c <= 'f'; ++c) px.insert(px.end(), {uint8_t(c), 0, 0, 255});
  return Image::fromRGBA(px, 2, 3, 1.0, o);
}

// Reverses asymmetricPattern's encoding by reading each row's red values as characters. A turned
// image then reads as text, for example "eca".
std::vector<std::string> rowsOf(const Image& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.pixelHeight(); ++y) {
    std::string row;
    for (int x = 0; x < image.pixelWidth(); ++x) row += char(image.pixelAt(x, y).r);
    rows.push_back(row);
  }
  return rows;
}

TEST(ImageOrientationTest, UprightTurnsEveryOrientationLikeItsExifMeaning) {
  struct Case {
    ImageOrientation o;
    int exif;
    std::vector<std::string> drawn;
  };
  // For Right (Exif 6), the stored left column a c e is read bottom to top, giving the first drawn
  // row "eca". The right column gives "fdb".
  const Case cases[] = {
      {ImageOrientation::Up, 1, {"ab", "cd", "ef"}},
      {ImageOrientation::Down, 3, {"fe", "dc", "ba"}},
      {ImageOrientation::Left, 8, {"bdf", "ace"}},
      {ImageOrientation::Right, 6, {"eca", "fdb"}},
      {ImageOrientation::UpMirrored, 2, {"ba", "dc", "fe"}},
      {ImageOrientation::DownMirrored, 4, {"ef", "cd", "ab"}},
      {ImageOrientation::LeftMirrored, 5, {"ace", "bdf"}},
      {ImageOrientation::RightMirrored, 7, {"fdb", "eca"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.o));
    EXPECT_EQ(kit::exifFromOrientation(c.o), c.exif);
    EXPECT_EQ(kit::orientationFromExif(c.exif), c.o);
    // The scale of 2 checks that upright() carries the scale across and changes only the pixels
    // and the tag.
    Image tagged = asymmetricPattern(c.o).withScale(2.0);
    Image up = tagged.upright();
    EXPECT_EQ(up.orientation(), ImageOrientation::Up);
    EXPECT_EQ(up.scale(), 2.0);
    EXPECT_EQ(rowsOf(up), c.drawn);
    // The drawn size is known before turning the pixels.
    EXPECT_EQ(tagged.size(), up.size());
    // For the turned cases the width before turning is the stored height of 3, not 2.
    EXPECT_EQ(tagged.uprightPixelWidth(), up.pixelWidth());
    // The tagged image itself is untouched.
    EXPECT_EQ(rowsOf(tagged), (std::vector<std::string>{"ab", "cd", "ef"}));
  }
  // Exif values outside 1..8 fall back to Up. orientationFromCode(8) also gives Up, whereas Exif
  // value 8 means Left.
  EXPECT_EQ(kit::orientationFromExif(0), ImageOrientation::Up);
  EXPECT_EQ(kit::orientationFromExif(9), ImageOrientation::Up);
  EXPECT_EQ(kit::orientationFromCode(8), ImageOrientation::Up);
}

// Every pixel is opaque, so premultiplying changes nothing and each layout must round-trip byte
// for byte.
TEST(ImageLayoutTest, OpaquePixelsRoundTripExactlyThroughEveryLayout) {
  Image src = Image::fromRGBA({10, 20, 30, 255, 200, 100, 0, 255, 1, 2, 3, 255, 255, 255, 255, 255},
                              2, 2);
  for (PixelLayout layout : {PixelLayout::RGBA, PixelLayout::RGBAPremultiplied,
                             PixelLayout::BGRAPremultiplied, PixelLayout::BGRX}) {
    SCOPED_TRACE(int(layout));
    std::vector<uint8_t> bytes = src.toBytes(layout);
    // A stride of 0 is taken as tightly packed rows of width * 4 bytes.
    Image back = Image::fromBytes(bytes.data(), 2, 2, 0, layout);
    EXPECT_EQ(back.toBytes(PixelLayout::RGBA), src.toBytes(PixelLayout::RGBA));
  }
}

TEST(ImageLayoutTest, ByteOrderOfEachLayout) {
  Image px = Image::filled(1, 1, {200, 100, 50, 128});
  EXPECT_EQ(px.toBytes(PixelLayout::RGBA), (std::vector<uint8_t>{200, 100, 50, 128}));
  // Colour is scaled by 128/255: 200 gives 100, 100 gives 50, and 50 gives 25.
  EXPECT_EQ(px.toBytes(PixelLayout::RGBAPremultiplied), (std::vector<uint8_t>{100, 50, 25, 128}));
  EXPECT_EQ(px.toBytes(PixelLayout::BGRAPremultiplied), (std::vector<uint8_t>{25, 50, 100, 128}));
  // BGRX stores no alpha and writes 255 in the fourth byte.
  EXPECT_EQ(px.toBytes(PixelLayout::BGRX), (std::vector<uint8_t>{50, 100, 200, 255}));
  // BGRX input is opaque whatever its fourth byte holds.
  const uint8_t bgrx[4] = {1, 2, 3, 0};
  EXPECT_EQ(Image::fromBytes(bgrx, 1, 1, 0, PixelLayout::BGRX).pixelAt(0, 0), (RGBA8{3, 2, 1, 255}));
}

TEST(ImageLayoutTest, EveryValidPremultipliedPixelSurvivesImportAndExport) {
  // All (colour, alpha) pairs with colour <= alpha, as a 256-wide bitmap per alpha row.
  std::vector<uint8_t> bytes;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) {
      // Clamping to alpha keeps every pair a valid premultiplied value. Rows with alpha 0 are
      // therefore all zero.
      uint8_t v = uint8_t(std::min(c, a));
      bytes.insert(bytes.end(), {v, uint8_t(v / 2), 0, uint8_t(a)});
    }
  for (PixelLayout layout : {PixelLayout::RGBAPremultiplied, PixelLayout::BGRAPremultiplied}) {
    Image image = Image::fromBytes(bytes.data(), 256, 256, 0, layout);
    // Exact equality means that un-premultiplying on import and re-premultiplying on export round
    // back to the same bytes for every valid pair.
    EXPECT_EQ(image.toBytes(layout), bytes) << int(layout);
  }
  // Straight colour through premultiplied bytes loses at most the rounding of alpha/255.
  for (int a : {255, 128, 64}) {
    Image straight = Image::filled(1, 1, {201, 77, 3, uint8_t(a)});
    auto pre = straight.toBytes(PixelLayout::RGBAPremultiplied);
    RGBA8 back = Image::fromBytes(pre.data(), 1, 1, 0, PixelLayout::RGBAPremultiplied).pixelAt(0, 0);
    // With alpha 128 the tolerance is (1 + 1) / 2 + 1 = 2, and with alpha 64 it is (3 + 1) / 2 + 1
    // = 3. With alpha 255 the round trip must be exact.
    int tolerance = a == 255 ? 0 : (255 / a + 1) / 2 + 1;
    EXPECT_NEAR(back.r, 201, tolerance);
    EXPECT_NEAR(back.g, 77, tolerance);
    EXPECT_NEAR(back.b, 3, tolerance);
  }
}

TEST(ImageLayoutTest, RowPaddingAndBadArguments) {
  // 2 x 2 with 12 bytes per row: 4 bytes of padding that must not leak in.
  const uint8_t padded[24] = {1, 1, 1, 255, 2, 2, 2, 255, 9, 9, 9, 9,
                              3, 3, 3, 255, 4, 4, 4, 255, 9, 9, 9, 9};
  // A stride of 12 skips the trailing 9s, so the second row starts at byte 12.
  Image image = Image::fromBytes(padded, 2, 2, 12, PixelLayout::RGBA);
  EXPECT_EQ(image.pixelAt(0, 1), (RGBA8{3, 3, 3, 255}));
  std::vector<uint8_t> out(24, 0);
  // The copy writes 8 pixel bytes per row at the given stride. Bytes 8 to 11 are never touched.
  ASSERT_TRUE(image.copyBytes(PixelLayout::RGBA, out.data(), 12));
  EXPECT_EQ(out[12], 3);
  EXPECT_EQ(out[8], 0);  // padding of the destination left alone

  EXPECT_TRUE(Image::fromBytes(nullptr, 2, 2, 0, PixelLayout::RGBA).isEmpty());
  EXPECT_TRUE(Image::fromBytes(padded, 0, 2, 0, PixelLayout::RGBA).isEmpty());
  // The stride of 4 is shorter than the 8 bytes one row of two pixels needs.
  EXPECT_TRUE(Image::fromBytes(padded, 2, 2, 4, PixelLayout::RGBA).isEmpty());  // stride < row
  // Three bytes cannot hold a 1 x 1 RGBA pixel.
  EXPECT_TRUE(Image::fromRGBA({1, 2, 3}, 1, 1).isEmpty());
  EXPECT_FALSE(Image().copyBytes(PixelLayout::RGBA, out.data()));
  EXPECT_TRUE(Image().toBytes(PixelLayout::RGBA).empty());
  EXPECT_EQ(Image().size(), kit::Size{});
}

TEST(ImageTest, PointSizeFollowsScaleAndOrientation) {
  // 100 x 50 pixels at scale 2 give 50 x 25 points. Right swaps this to 25 x 50.
  Image image = Image::filled(100, 50, {0, 0, 0, 255}, 2.0);
  EXPECT_EQ(image.size(), (kit::Size{50, 25}));
  EXPECT_EQ(image.withOrientation(ImageOrientation::Right).size(), (kit::Size{25, 50}));
  Image retagged = image.withScaleAndOrientation(1.0, ImageOrientation::Down);
  // Retagging keeps the pixel buffer but changes scale and orientation, so it is not the same
  // image. upright() on an Up image returns that very image.
  EXPECT_TRUE(retagged.sharesPixelsWith(image));
  EXPECT_FALSE(retagged.isSameImage(image));
  EXPECT_TRUE(image.upright().isSameImage(image));
}

TEST(ImageTest, CropWorksOnStoredPixelsAndClips) {
  Image tagged = asymmetricPattern(ImageOrientation::Right).withScale(2.0);
  // The rectangle applies to stored pixels and ignores the Right tag: x 1, y 1, one wide and two
  // high selects d and f. The result drops both the tag and the scale.
  Image crop = tagged.cropped({1, 1, 1, 2});
  EXPECT_EQ(rowsOf(crop), (std::vector<std::string>{"d", "f"}));
  EXPECT_EQ(crop.orientation(), ImageOrientation::Up);
  EXPECT_EQ(crop.scale(), 1.0);
  // The rectangle is clipped to the bitmap, leaving only row 2 at full width. A start at x = 2
  // lies past the width, and a width of 0 leaves nothing.
  EXPECT_EQ(rowsOf(tagged.cropped({-5, 2, 100, 100})), (std::vector<std::string>{"ef"}));
  EXPECT_TRUE(tagged.cropped({2, 0, 1, 1}).isEmpty());
  EXPECT_TRUE(tagged.cropped({0, 0, 0, 3}).isEmpty());
}

TEST(ImageTest, ResizingDoesNotBleedColourOfTransparentPixels) {
  // Left half invisible red, right half opaque blue.
  std::vector<uint8_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      px.insert(px.end(), x < 2 ? std::initializer_list<uint8_t>{255, 0, 0, 0}
                                : std::initializer_list<uint8_t>{0, 0, 255, 255});
  // The middle output column straddles the boundary between red and blue. If colour were averaged
  // without weighting by alpha, the invisible red would raise its red value.
  Image src = Image::fromRGBA(px, 4, 4);
  for (auto filter : {kit::ResizeFilter::Bilinear, kit::ResizeFilter::Area}) {
    Image small = src.resized(3, 2, filter);
    ASSERT_EQ(small.pixelWidth(), 3);
    RGBA8 middle = small.pixelAt(1, 0);
    EXPECT_GT(middle.a, 0);
    EXPECT_LT(middle.a, 255);
    EXPECT_EQ(middle.r, 0) << "red bled in";
    EXPECT_GE(middle.b, 250);
  }
  EXPECT_TRUE(src.resized(0, 3).isEmpty());
}

TEST(ImageTest, FlipMirrorsStoredPixels) {
  EXPECT_EQ(rowsOf(asymmetricPattern(ImageOrientation::Up).flippedHorizontally()),
            (std::vector<std::string>{"ba", "dc", "fe"}));
}

// Each test gets a private resource bundle. The environment variable is set before Paths::reload
// so the new root is used. The cache is cleared so no image loaded by an earlier test is returned.
class NamedImageTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    const char* old = std::getenv("QV_RESOURCES");
    oldResources_ = old ? old : "";
    resources_ = dirs().file("bundle");
    kit::makeDirectories(resources_ + "/skin");
    ::setenv("QV_RESOURCES", resources_.c_str(), 1);
    kit::Paths::reload();
    Image::clearNamedCache();
  }
  void TearDown() override {
    ::setenv("QV_RESOURCES", oldResources_.c_str(), 1);
    kit::Paths::reload();
    Image::clearNamedCache();
    KitTest::TearDown();
  }
  // Writes a solid square PNG of width x width pixels under the bundle.
  void put(const std::string& file, int width) {
    ASSERT_TRUE(kit::writeFileAtomic(resources_ + "/" + file,
                                     kit::encodePNG(Image::filled(width, width, {1, 2, 3, 255}))));
  }
  std::string resources_, oldResources_;
};

TEST_F(NamedImageTest, PrefersDoubleScaleAndCaches) {
  put("btn.png", 10);
  // The @2x file wins: 20 pixels at scale 2 give a size of 10 x 10.
  put("btn@2x.png", 20);
  put("skin/plain.png", 8);
  for (const char* name : {"btn", "btn.png"}) {
    Image image = Image::named(name);
    EXPECT_EQ(image.scale(), 2.0) << name;
    EXPECT_EQ(image.size(), (kit::Size{10, 10})) << name;
  }
  Image plain = Image::named("skin/plain.png");
  EXPECT_EQ(plain.scale(), 1.0);
  EXPECT_EQ(plain.size(), (kit::Size{8, 8}));
  // A second lookup comes from the cache and shares the first one's pixels.
  EXPECT_TRUE(Image::named("btn").sharesPixelsWith(Image::named("btn")));
  // A JPEG is named with its extension and has "@2x" variants the same way.
  ASSERT_TRUE(kit::writeFileAtomic(resources_ + "/bg.jpg",
                                   kit::encodeJPEG(Image::filled(6, 4, {9, 9, 9, 255}), 0.9)));
  ASSERT_TRUE(kit::writeFileAtomic(resources_ + "/photo@2x.jpg",
                                   kit::encodeJPEG(Image::filled(12, 8, {9, 9, 9, 255}), 0.9)));
  EXPECT_EQ(Image::named("bg.jpg").size(), (kit::Size{6, 4}));
  EXPECT_EQ(Image::fromBundle("photo.jpg").size(), (kit::Size{6, 4}));
  EXPECT_EQ(Image::fromBundle("photo@2x.jpg").scale(), 2.0);
  // None of the lookups above may have logged an error.
  EXPECT_FALSE(logContains("E>"));
}

TEST_F(NamedImageTest, MissingBrokenOrEscapingNamesLogAndGiveEmpty) {
  put("real.png", 4);
  // A valid PNG signature followed by two stray bytes, so the image decoder fails and logs the
  // file name.
  ASSERT_TRUE(kit::writeFileAtomic(resources_ + "/broken.png", std::string("\x89PNG\r\n\x1a\nxx")));
  EXPECT_TRUE(Image::named("nothing_here").isEmpty());
  EXPECT_TRUE(logContains("nothing_here"));
  EXPECT_TRUE(Image::named("broken").isEmpty());
  EXPECT_TRUE(logContains("broken.png"));
  // A parent-directory step or an absolute path is refused, even though real.png exists in the
  // bundle.
  EXPECT_TRUE(Image::named("skin/../real").isEmpty());
  EXPECT_TRUE(Image::named("/etc/real").isEmpty());
  EXPECT_TRUE(Image::named("").isEmpty());
  // A missing image is not cached: it is found once it appears.
  put("nothing_here.png", 4);
  EXPECT_FALSE(Image::named("nothing_here").isEmpty());
}

}  // namespace
