/*
 * Runs the offline looks (oil paint and its variants, ink wash, soft focus, round blur, tilt-shift
 * and the multi-frame merges) on synthetic pictures, checking output size, orientation tag,
 * repeatability under a reseeded PainterRandom and the result for empty, tiny or mismatched input.
 * Looks that need bundled textures are also run with the resource folder pointed at an empty
 * directory, to show which of them return an empty image and log the missing file name. The
 * fixture puts the resource variable back and reloads paths in TearDown; withoutTextures is meant
 * to be called once per test, since a second call would save the empty folder as the value to
 * restore.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include <opencv2/imgproc.hpp>

#include "app/engine/cpu/FrameMerge.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/offline/AverageRoundBlur.h"
#include "app/engine/offline/AxialTransfer.h"
#include "app/engine/offline/CPUGauss.h"
#include "app/engine/offline/FilterTextures.h"
#include "app/engine/offline/InkWra.h"
#include "app/engine/offline/MultiFrameFilters.h"
#include "app/engine/offline/OilPaint.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestEnv.h"

namespace {

// An opaque test picture with edges and colour, stored w x h.
kit::Image scene(int w, int h, kit::ImageOrientation o = kit::ImageOrientation::Up) {
  // The first channel ramps across x and the second down y with integer division; e.g. for w = 64
  // at x = 32 the first channel is 30 + 200*32/64 = 130.
  cv::Mat m(h, w, CV_8UC4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<uint8_t>(30 + 200 * x / w), static_cast<uint8_t>(50 + 150 * y / h), 120, 255);
  // A filled circle with a radius of a quarter of the shorter side and a 3-pixel dark diagonal
  // give hard edges for painting and edge-aware looks to work on.
  cv::circle(m, cv::Point(w / 3, h / 2), std::min(w, h) / 4, cv::Scalar(240, 220, 90, 255), cv::FILLED);
  cv::line(m, cv::Point(0, h - 8), cv::Point(w - 1, 8), cv::Scalar(10, 10, 20, 255), 3);
  // Bytes are read from the Mat with its own row step, at scale 1.0 and with the given tag.
  return kit::Image::fromBytes(m.data, w, h, m.step, kit::PixelLayout::RGBA, 1.0, o);
}

// True only when every pixel has equal red, green and blue; used to tell a coloured ink result
// from a grey one.
bool allGrey(const kit::Image& image) {
  for (int y = 0; y < image.pixelHeight(); ++y)
    for (int x = 0; x < image.pixelWidth(); ++x) {
      kit::RGBA8 p = image.pixelAt(x, y);
      if (p.r != p.g || p.g != p.b) return false;
    }
  return true;
}

class OfflineLooksTest : public kit_test::KitTest {
 protected:
  // Points the bundle at an empty folder for the rest of the test.
  void withoutTextures() {
    // An unset variable is saved as an empty string, so TearDown sets it to empty rather than
    // removing it.
    const char* old = std::getenv("QV_RESOURCES");
    saved_ = old ? old : "";
    ::setenv("QV_RESOURCES", dirs().path().c_str(), 1);
    // Reloading makes path lookups see the changed variable; the looks are run only after this.
    kit::Paths::reload();
    swapped_ = true;
  }
  // Restores only if withoutTextures ran, then reloads so later tests resolve the real resource
  // folder.
  void TearDown() override {
    if (swapped_) {
      ::setenv("QV_RESOURCES", saved_.c_str(), 1);
      kit::Paths::reload();
    }
    KitTest::TearDown();
  }

 private:
  std::string saved_;
  bool swapped_ = false;
};

}  // namespace

// Names include a subfolder path and a .bmp file; each must decode to a non-empty image, while an
// unknown name gives an empty image and a log line containing that name.
TEST_F(OfflineLooksTest, TexturesAreReadFromTheirStorageForm) {
  for (const char* name : {"Canvas.png", "watercolour.png", "contrastTexture.png", "InkBrush.png", "seal.png",
                           "paper.png", "cengjing.bmp", "Brush/brush00.png", "Brush/brush13.png"}) {
    kit::Image t = FilterTextures::decodeImageByName(name);
    EXPECT_FALSE(t.isEmpty()) << name;
  }
  EXPECT_GE(FilterTextures::decodeImageByName("contrastTexture.png").pixelWidth(), 256);
  EXPECT_TRUE(FilterTextures::decodeImageByName("nothing.png").isEmpty());
  EXPECT_TRUE(logContains("nothing.png"));
}

TEST_F(OfflineLooksTest, OilPaintOfAUniformPictureIsTheTextureOverlay) {
  const kit::Image flat = kit::Image::filled(300, 20, kit::RGBA8{200, 180, 160, 255})
                              .withOrientation(kit::ImageOrientation::Right);
  // These are the settings labelled gouache later in this file; the 300x20 stored picture is
  // tagged Right and must keep both its stored size and its tag.
  auto op = std::make_shared<OilPaint>(3, 255, 1);
  kit::Image out = op->processImageInstantly(flat);
  ASSERT_FALSE(out.isEmpty());
  EXPECT_EQ(out.pixelWidth(), 300);
  EXPECT_EQ(out.pixelHeight(), 20);
  EXPECT_EQ(out.orientation(), kit::ImageOrientation::Right);
  kit::Image canvas = FilterTextures::decodeImageByName("Canvas.png");
  ASSERT_FALSE(canvas.isEmpty());
  // On a uniform input only the canvas mark remains: each channel is the input plus a fifth of
  // (texture - 255), with the texture tiled by modulo; x = canvas width + 7 checks the wrap. E.g.
  // texture red 205 gives 200 + 0.2*(-50) = 190.
  for (int x : {0, 5, canvas.pixelWidth() + 7, 299}) {
    kit::RGBA8 t = canvas.pixelAt(x % canvas.pixelWidth(), 13 % canvas.pixelHeight());
    kit::RGBA8 o = out.pixelAt(x, 13);
    // The expected value is truncated toward zero before clamping, so 200 + 0.2*(-3) = 199.4 is
    // expected as 199.
    EXPECT_EQ(o.r, std::clamp(static_cast<int>(200 + 0.2f * (t.r - 255.0f)), 0, 255)) << x;
    EXPECT_EQ(o.b, std::clamp(static_cast<int>(160 + 0.2f * (t.b - 255.0f)), 0, 255)) << x;
  }
  // Without pre-smoothing's texture the look cannot render: nil, with an error line.
  withoutTextures();
  // Here the watercolour settings (5, 15, 0) must return empty and log the texture's file name.
  EXPECT_TRUE(std::make_shared<OilPaint>(5, 15, 0)->processImageInstantly(flat).isEmpty());
  EXPECT_TRUE(logContains("watercolour.png"));
}

TEST_F(OfflineLooksTest, WatercolourAndGouacheKeepSmallFeaturesAtEverySize) {
  // Eye-sized dark dots and a thin mouth line on a light face tone, at 512 pixels and at
  // a phone photo's size: the paint may simplify colours, but must not wash them away.
  for (int side : {512, 2048}) {
    // k scales the 512 layout, so at 2048 the eye sits at (800, 800) with radius 20 and the mouth
    // line is 8 pixels thick.
    const double k = side / 512.0;
    cv::Mat m(side, side, CV_8UC4, cv::Scalar(225, 190, 170, 255));
    const cv::Point eye(int(200 * k), int(200 * k));
    cv::circle(m, eye, int(5 * k), cv::Scalar(40, 35, 35, 255), cv::FILLED, cv::LINE_AA);
    cv::line(m, cv::Point(int(200 * k), int(320 * k)), cv::Point(int(300 * k), int(320 * k)), cv::Scalar(120, 50, 50, 255),
             std::max(2, int(2 * k)), cv::LINE_AA);
    const kit::Image face = kit::Image::fromBytes(m.data, side, side, m.step, kit::PixelLayout::RGBA);
    // Both setting rows run on the same face: (5, 15, 0) is traced as watercolour and (3, 255, 1)
    // as gouache.
    for (auto [blur, smooth, flag] : {std::tuple{5, 15, 0}, std::tuple{3, 255, 1}}) {
      SCOPED_TRACE(std::to_string(side) + (flag ? " gouache" : " watercolour"));
      const kit::Image out = std::make_shared<OilPaint>(blur, smooth, flag)->processImageInstantly(face);
      ASSERT_EQ(out.pixelWidth(), side);
      auto lum = [&](int x, int y) {
        const kit::RGBA8 c = out.pixelAt(x, y);
        return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
      };
      // Skin luminance, with the usual 0.299/0.587/0.114 weights, is read at (400k, 100k), away
      // from both features; the eye must be over 60 levels darker and the mouth over 25.
      const double skin = lum(int(400 * k), int(100 * k));
      EXPECT_LT(lum(eye.x, eye.y), skin - 60) << "the eye";
      EXPECT_LT(lum(int(250 * k), int(320 * k)), skin - 25) << "the mouth";
    }
  }
}

TEST_F(OfflineLooksTest, OilPaintProPaintsRepeatablyAndKeepsTinyPictures) {
  const kit::Image picture = scene(64, 48, kit::ImageOrientation::Left);
  // Seeding the shared generator with the same value before each run makes the two paintings
  // byte-identical; without the second seed b would continue the sequence and could differ.
  PainterRandom::shared().seed(4);
  kit::Image a = std::make_shared<OilPaintPro>(0)->processImageInstantly(picture);
  PainterRandom::shared().seed(4);
  kit::Image b = std::make_shared<OilPaintPro>(0)->processImageInstantly(picture);
  ASSERT_FALSE(a.isEmpty());
  EXPECT_EQ(a.orientation(), kit::ImageOrientation::Left);
  EXPECT_EQ(a.pixelWidth(), 64);
  EXPECT_EQ(a.toBytes(kit::PixelLayout::RGBA), b.toBytes(kit::PixelLayout::RGBA));
  // The result must also differ from the input, so passing the picture through untouched would
  // fail.
  EXPECT_NE(a.toBytes(kit::PixelLayout::RGBA), picture.toBytes(kit::PixelLayout::RGBA));
  EXPECT_FALSE(std::make_shared<OilPaintPro>(1)->processImageInstantly(picture).isEmpty());

  // A 2x2 picture must come back as the same image (isSameImage) rather than a painted copy, and
  // an empty input gives an empty result.
  const kit::Image tiny = scene(2, 2);
  EXPECT_TRUE(std::make_shared<OilPaintPro>(1)->processImageInstantly(tiny).isSameImage(tiny));
  EXPECT_TRUE(std::make_shared<OilPaintPro>(0)->processImageInstantly(kit::Image()).isEmpty());
}

TEST_F(OfflineLooksTest, InkWashKeepsTheStoredLayoutAndRefusesTinyPictures) {
  // Stored landscape, shown upright through its tag: the result has the stored layout, up.
  const kit::Image picture = scene(72, 56, kit::ImageOrientation::Right);
  PainterRandom::shared().seed(9);
  kit::Image grey = std::make_shared<InkWra>(0, 0)->processImageInstantly(picture);
  ASSERT_FALSE(grey.isEmpty());
  EXPECT_EQ(grey.pixelWidth(), 72);
  EXPECT_EQ(grey.pixelHeight(), 56);
  EXPECT_EQ(grey.orientation(), kit::ImageOrientation::Up);
  // The second argument 1 gives colour: at least one pixel must have unequal channels; this input
  // carries no Right tag.
  kit::Image colour = std::make_shared<InkWra>(0, 1)->processImageInstantly(scene(72, 56));
  ASSERT_FALSE(colour.isEmpty());
  EXPECT_FALSE(allGrey(colour));

  // 10x10, 1x150 and 201x1 are all refused with an empty result; the two thin cases show that one
  // long side is not enough.
  for (auto [w, h] : {std::pair{10, 10}, std::pair{1, 150}, std::pair{201, 1}})
    EXPECT_TRUE(std::make_shared<InkWra>(0, 0)->processImageInstantly(scene(w, h)).isEmpty()) << w << "x" << h;
  EXPECT_TRUE(logContains("too small for the ink painter"));
}

TEST_F(OfflineLooksTest, SoftFocusLooks) {
  const kit::Image picture = scene(40, 30, kit::ImageOrientation::Down);
  PainterRandom::shared().seed(1);
  kit::Image soft = std::make_shared<CPUGauss>(0)->processImageInstantly(picture);
  ASSERT_FALSE(soft.isEmpty());
  EXPECT_EQ(soft.orientation(), kit::ImageOrientation::Down);
  EXPECT_EQ(soft.pixelWidth(), 40);
  EXPECT_FALSE(std::make_shared<CPUGauss>(1)->processImageInstantly(picture).isEmpty());

  // The glow scales with the picture: a hard black-white edge keeps the same share of its
  // step a fixed fraction of the picture away, small or phone-sized, and stays a visible
  // step on a small picture instead of melting away.
  double steps[2] = {0, 0};
  // A dark left half (20) and a light right half (230) give an input step of 210; the look is run
  // at 480 and 1920 wide.
  for (int i : {0, 1}) {
    const int w = i == 0 ? 480 : 1920, h = w * 3 / 4;
    cv::Mat m(h, w, CV_8UC4, cv::Scalar(20, 20, 20, 255));
    m.colRange(w / 2, w).setTo(cv::Scalar(230, 230, 230, 255));
    // Reseeded for each size so both runs start the shared generator from the same state.
    PainterRandom::shared().seed(1);
    const kit::Image out = std::make_shared<CPUGauss>(0)->processImageInstantly(
        kit::Image::fromBytes(m.data, w, h, m.step, kit::PixelLayout::RGBA));
    ASSERT_EQ(out.pixelWidth(), w);
    double left = 0, right = 0;
    // Green is averaged over the middle half of the rows at one percent of the width on each side
    // of the edge, e.g. columns 236 and 244 at 480 wide, 941 and 979 at 1920.
    for (int y = h / 4; y < 3 * h / 4; ++y) {
      left += out.pixelAt(w / 2 - w / 100, y).g;
      right += out.pixelAt(w / 2 + w / 100, y).g;
    }
    // steps[i] is the mean light-minus-dark difference per row; the small picture must keep over
    // 80 of the 210 and the two sizes must agree within 25.
    steps[i] = (right - left) / (h / 2);
  }
  EXPECT_GT(steps[0], 80) << "the small picture keeps its edge";
  EXPECT_NEAR(steps[0], steps[1], 25) << "the same look at both sizes";

  // The plain soft focus never needs the lookup image; the old-photo look does.
  withoutTextures();
  EXPECT_FALSE(std::make_shared<CPUGauss>(0)->processImageInstantly(picture).isEmpty());
  EXPECT_TRUE(std::make_shared<CPUGauss>(1)->processImageInstantly(picture).isEmpty());
  EXPECT_TRUE(logContains("cengjing.bmp"));
}

TEST_F(OfflineLooksTest, RoundBlurHalvesTheSizeAndMakesEverythingOpaque) {
  // The 9x7 case checks that odd sides round down, to 4x3; the 8x8 case starts with alpha 0 and
  // must come out opaque with its colour channels unchanged.
  const struct {
    int w, h;
    kit::RGBA8 colour;
  } cases[] = {{9, 7, {90, 120, 150, 255}}, {8, 8, {90, 120, 150, 0}}};
  for (const auto& c : cases) {
    kit::Image in = kit::Image::filled(c.w, c.h, c.colour);
    kit::Image out = std::make_shared<AverageRoundBlur>()->processImageInstantly(in);
    ASSERT_EQ(out.pixelWidth(), c.w / 2);
    ASSERT_EQ(out.pixelHeight(), c.h / 2);
    for (int y = 0; y < out.pixelHeight(); ++y)
      for (int x = 0; x < out.pixelWidth(); ++x) {
        kit::RGBA8 expected = c.colour;
        expected.a = 255;
        EXPECT_EQ(out.pixelAt(x, y), expected) << x << "," << y;
      }
  }
  // A 1x5 picture, whose halved width would be 0, gives an empty result from ImageBlur.
  EXPECT_TRUE(AverageRoundBlur::ImageBlur(kit::Image::filled(1, 5, kit::RGBA8{1, 1, 1, 255})).isEmpty());
}

TEST_F(OfflineLooksTest, TiltShiftKeepsOrientationAndSharpInside) {
  const kit::Image picture = scene(50, 40, kit::ImageOrientation::Left);
  AxialTransfer tilt(picture);
  // Round blur centred at (25, 20) with inner and outer radius both 10: the centre pixel must
  // match the input and the corner (0, 0) must change, both read in stored coordinates.
  kit::Image round = tilt.blurRoundWithCenterXAndCenterYAndInnerRadiusAndOuterRadius(25, 20, 10, 10);
  ASSERT_FALSE(round.isEmpty());
  EXPECT_EQ(round.orientation(), kit::ImageOrientation::Left);
  EXPECT_EQ(round.pixelAt(25, 20), picture.pixelAt(25, 20));
  EXPECT_NE(round.pixelAt(0, 0), picture.pixelAt(0, 0));
  EXPECT_FALSE(tilt.blurParallelWithXAndYAndThetaAndInnerRadiusAndOuterRadius(25, 20, 0.3f, 5, 15).isEmpty());
  EXPECT_FALSE(tilt.blurEllipseWithAAndXAndYAndThetaAndInnerRadiusAndOuterRadius(1.5f, 25, 20, 0.3f, 5, 15).isEmpty());
  // An empty picture gives an empty tilt result.
  EXPECT_TRUE(AxialTransfer(kit::Image()).blurRoundWithCenterXAndCenterYAndInnerRadiusAndOuterRadius(0, 0, 1, 2).isEmpty());
}

TEST_F(OfflineLooksTest, BurstOperationsMergeAndKeepTheFirstFramesOrientation) {
  const kit::Image frame = scene(120, 90, kit::ImageOrientation::Right);
  // A dark copy: the night and HDR looks must lift it.
  cv::Mat dark(90, 120, CV_8UC4);
  // Each channel is divided by 4 with integer division, e.g. 130 becomes 32; alpha stays 255.
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      const kit::RGBA8 p = frame.pixelAt(x, y);
      dark.at<cv::Vec4b>(y, x) = cv::Vec4b(p.r / 4, p.g / 4, p.b / 4, 255);
    }
  const kit::Image darkFrame =
      kit::Image::fromBytes(dark.data, 120, 90, dark.step, kit::PixelLayout::RGBA, 1.0, kit::ImageOrientation::Right);
  // Seven identical dark frames: a plain averaging merge keeps the mean, which is what the
  // non-brightening SelfPhoto row expects within 2 levels.
  const std::vector<kit::Image> burst(7, darkFrame);
  auto meanOf = [](const kit::Image& image) {
    double sum = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
      for (int x = 0; x < image.pixelWidth(); ++x) sum += image.pixelAt(x, y).g;
    return sum / (image.pixelWidth() * image.pixelHeight());
  };
  const struct {
    const char* name;
    std::shared_ptr<CPUImageFilter> op;
    bool brightens;
  } ops[] = {{"SelfPhoto", std::make_shared<SelfPhoto>(), false},
             {"RudareNight", std::make_shared<RudareNight>(), true},
             {"HDR", std::make_shared<HDR>(), true},
             {"HDR_HSV", std::make_shared<HDR_HSV>(), true},
             {"HDR_AutoContrast", std::make_shared<HDR_AutoContrast>(), true}};
  for (const auto& [name, op, brightens] : ops) {
    SCOPED_TRACE(name);
    // setImages then main() runs the merge on the calling thread; the same operation object is
    // reused for the empty and mismatched checks below.
    op->setImages(burst);
    const kit::Image out = op->main();
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.pixelWidth(), 120);
    EXPECT_EQ(out.pixelHeight(), 90);
    EXPECT_EQ(out.orientation(), kit::ImageOrientation::Right);
    if (brightens) {
      // Brightening looks must raise the mean green by more than 30 levels over the dark frame.
      EXPECT_GT(meanOf(out), meanOf(darkFrame) + 30);
    } else {
      EXPECT_NEAR(meanOf(out), meanOf(darkFrame), 2);
    }
    // Nothing, or frames of two sizes, give nil.
    op->setImages({});
    EXPECT_TRUE(op->main().isEmpty());
    // HDR_AutoContrast is only checked with an empty burst, not with frames of two sizes.
    if (std::string(name) != "HDR_AutoContrast") {
      // 121 against 120 columns: a single column of difference must be enough to refuse.
      op->setImages({darkFrame, scene(121, 90)});
      EXPECT_TRUE(op->main().isEmpty());
    }
  }
}

// The night look on one photo gives, byte for byte, the night merge of that photo's
// record (whose bytes the look-bytes test holds), translucent pixels included.
TEST_F(OfflineLooksTest, TheNightLookOnOnePhotoIsTheNightMergeOfItsRecord) {
  const kit::Image opaque = scene(131, 97, kit::ImageOrientation::Left);
  std::vector<uint8_t> rgba = opaque.toBytes(kit::PixelLayout::RGBA);
  // Every seventh pixel gets alpha i mod 251, including 0 at i = 0, so the byte comparison also
  // covers translucent and fully clear pixels.
  for (size_t i = 0; i < rgba.size() / 4; ++i)
    if (i % 7 == 0) rgba[i * 4 + 3] = static_cast<uint8_t>(i % 251);
  const kit::Image photo =
      kit::Image::fromBytes(rgba.data(), 131, 97, 0, kit::PixelLayout::RGBA, 1.0, kit::ImageOrientation::Left);
  // The black and white points run as (-1, -1) and (40, 180); the look is built with the same pair
  // and 1.0 as the direct merge.
  for (const auto& [black, white] : {std::pair{-1, -1}, std::pair{40, 180}}) {
    SCOPED_TRACE(black);
    ImagePtr record = CPUImageFilter::UIImage2Image(photo);
    // image_rudare_night takes an array of raw frame pointers and a count; the record keeps owning
    // the frame, and night takes the returned image.
    Image* frames[] = {record.get()};
    ImagePtr night(image_rudare_night(frames, 1, black, white, 1.0));
    ASSERT_TRUE(night);
    // The merge result gets the record's orientation before conversion, so want carries the Left
    // tag just as the look's output does.
    night->orientation = record->orientation;
    const kit::Image want = CPUImageFilter::Image2UIImage(night.get());
    const kit::Image got = std::make_shared<RudareNight>(black, white, 1.0)->processImageInstantly(photo);
    ASSERT_EQ(got.pixelWidth(), 131);
    ASSERT_EQ(got.pixelHeight(), 97);
    EXPECT_EQ(got.orientation(), kit::ImageOrientation::Left);
    // Compares want's row stride times 97 rows, so both buffers are expected to share one row
    // layout.
    EXPECT_EQ(std::memcmp(got.rgba(), want.rgba(), want.bytesPerRow() * 97), 0);
  }
}
