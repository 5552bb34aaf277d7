/*
 * Checks the CPU pixel helpers against hand-worked numbers and OpenCV: image records and
 * rectangles, RGB/HSV conversion, saturation, histogram percentiles and means, stretch,
 * auto-contrast, levels, curves, the skin test, block resampling and the time recorder. The two
 * helpers build four-byte records through makeImage. One fills a solid colour with byte 3 set to
 * 7, so tests can see that byte is left alone. The other fills seeded uniform noise through an
 * OpenCV view of the record. Each test builds its own images; only the time recorder is reached by
 * name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "app/engine/cpu/ColorConversion.h"
#include "app/engine/cpu/PixelBasics.h"
#include "app/engine/cpu/TimeRecorder.h"

namespace {

// A record filled with one colour (bytes 0, 1, 2), byte 3 = 7.
ImagePtr solid(int w, int h, uint8_t b0, uint8_t b1, uint8_t b2) {
  // Stride comes from makeImage, so pixels are addressed row by row through it rather than as w *
  // 4 packed bytes.
  ImagePtr img = makeImage(w, h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img->data + y * img->stride + x * 4;
      p[0] = b0, p[1] = b1, p[2] = b2, p[3] = 7;
    }
  return img;
}

ImagePtr randomImage(int w, int h, int seed) {
  ImagePtr img = makeImage(w, h, 4);
  // matOf gives an OpenCV view over the record's bytes, so filling the view fills the record.
  cv::Mat m = matOf(*img);
  // The fixed seed gives every run the same noise; the upper bound 256 is exclusive for an integer
  // uniform fill, so bytes span 0 to 255.
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
  return img;
}

}  // namespace

TEST(ImageRecordTest, DefaultStrideIsRoundedToFourAndCopyIsDeep) {
  // Width 5 at one byte a pixel rounds up to a stride of 8, the next multiple of four.
  ImagePtr mask = makeImage(5, 3, 1);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->stride, 8);
  EXPECT_EQ(mask->orientation, 0);
  // Filling stride * height bytes also sets the padding, so the copy check below can tell whether
  // whole padded rows come across.
  std::memset(mask->data, 9, mask->stride * mask->height);
  Image copy{};
  // image_copy gives the stack record its own pixel bytes, which the test releases itself with
  // std::free at the end.
  image_copy(mask.get(), &copy);
  EXPECT_NE(copy.data, mask->data);
  EXPECT_EQ(copy.stride, 8);
  EXPECT_EQ(copy.data[2 * 8 + 4], 9);  // last pixel of a padded row is copied too
  Image* heap = create_image(1, 1, 4, 0);
  // free_image takes the address of the pointer so it can set the caller's pointer to null after
  // freeing.
  free_image(&heap);
  EXPECT_EQ(heap, nullptr);
  free_image(&heap);  // a null record is ignored
  std::free(copy.data);
  // Width 0 makes the rectangle empty even with a non-zero height; after width 3 makes it
  // non-empty, clear_mrect must empty it again.
  _Rect r{1, 2, 0, 5};
  EXPECT_TRUE(is_empty_rect(&r));
  r.width = 3;
  EXPECT_FALSE(is_empty_rect(&r));
  clear_mrect(&r);
  EXPECT_TRUE(is_empty_rect(&r));
}

TEST(PixelBasicsTest, GreyHasNoHueNorSaturationAndKeepsUnderSaturation) {
  for (int v : {0, 1, 77, 128, 254, 255}) {
    ImagePtr img = solid(3, 2, v, v, v);
    ImagePtr hsv = makeImage(3, 2, 3);
    rgb2hsv(img.get(), hsv.get());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        // Grey has three equal bytes, so max minus min is 0 and both hue and saturation must be 0
        // while value keeps the level.
        const uint8_t* p = hsv->data + y * hsv->stride + x * 3;
        EXPECT_EQ(p[0], 0) << v;
        EXPECT_EQ(p[1], 0) << v;
        EXPECT_EQ(p[2], v);
      }
    // The amounts run one after another on the same image, so each call starts from the previous
    // result, which must still be the original grey.
    for (float amount : {-0.5f, 0.5f, 1.0f}) {
      image_saturation(img.get(), amount);
      EXPECT_EQ(img->data[0], v);
      EXPECT_EQ(img->data[2], v);
    }
  }
}

TEST(PixelBasicsTest, SaturationFollowsItsLightnessAndAmountBranches) {
  // (170, 100, 60): L < 0.5, S = 0.478, 255 L = 115. (220, 180, 120): L >= 0.5,
  // S = 0.588, 255 L = 170. Amounts whose amount + S reach 1 use a = S.
  const struct {
    uint8_t in[3];
    float amount;
    int out[3];
  } cases[] = {
      {{170, 100, 60}, 0.3f, {193, 93, 36}},    // a = 1 - amount, k = 0.4286
      {{170, 100, 60}, 0.6f, {230, 83, 0}},     // a = S, k = 1.0909
      {{170, 100, 60}, -0.5f, {142, 107, 87}},  // k = amount
      {{220, 180, 120}, 0.3f, {241, 184, 98}},
      {{220, 180, 120}, 0.5f, {255, 187, 85}},  // a = S, k = 0.7
  };
  for (const auto& c : cases) {
    // Two pixels; only the second, at bytes 4 to 6, is checked, within one level for rounding.
    ImagePtr img = solid(2, 1, c.in[0], c.in[1], c.in[2]);
    image_saturation(img.get(), c.amount);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(img->data[4 + k], c.out[k], 1) << int(c.in[0]) << " amount " << c.amount << " byte " << k;
    EXPECT_EQ(img->data[7], 7);  // byte 3 untouched
  }
}

TEST(PixelBasicsTest, Rgb2HsvMatchesOpenCVWithinOne) {
  const int w = 64, h = 64;
  // Seed 3 fixes the noise; the special pixels then overwrite the first seven pixels of row 0.
  ImagePtr img = randomImage(w, h, 3);
  // Add the corner cases: primaries, ties between channels.
  const uint8_t special[][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 255}, {10, 10, 20}, {20, 10, 10}};
  // Only bytes 0 to 2 are copied, so byte 3 keeps its noise and must not affect the result.
  for (size_t i = 0; i < std::size(special); ++i) std::memcpy(img->data + i * 4, special[i], 3);
  ImagePtr hsv = makeImage(w, h, 3);
  rgb2hsv(img.get(), hsv.get());
  std::vector<uint8_t> packed(w * h * 3);
  // The packed overload writes three bytes a pixel with no row padding and must agree byte for
  // byte with the record overload.
  rgb2hsv(img->data, packed.data(), w, h);

  cv::Mat bgr, ref;
  // Byte 3 is dropped first because BGR2HSV takes three channels; the comparison holds only if
  // rgb2hsv reads bytes 0 to 2 in the order OpenCV takes as B, G, R.
  cv::cvtColor(matOf(*img), bgr, cv::COLOR_BGRA2BGR);
  cv::cvtColor(bgr, ref, cv::COLOR_BGR2HSV);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = hsv->data + y * hsv->stride + x * 3;
      ASSERT_EQ(0, std::memcmp(p, &packed[(y * w + x) * 3], 3));
      cv::Vec3b r = ref.at<cv::Vec3b>(y, x);
      // Hue is circular over 0 to 179, so the distance goes the shorter way round: hues 179 and 0
      // give dh = 179 and 180 - 179 = 1, which passes.
      int dh = std::abs(p[0] - r[0]);
      EXPECT_LE(std::min(dh, 180 - dh), 1) << x << "," << y;
      EXPECT_LE(std::abs(p[1] - r[1]), 1);
      // Value is the largest of the three bytes, so no rounding is allowed here.
      EXPECT_EQ(p[2], r[2]);
    }
}

TEST(PixelBasicsTest, Hsv2RgbMatchesOpenCVAndSetsOpaque) {
  const int w = 300, h = 2;  // more than one block of 256 pixels
  ImagePtr hsv = makeImage(w, h, 3);
  cv::Mat m = matOf(*hsv);
  cv::RNG(5).fill(m, cv::RNG::UNIFORM, 0, 256);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) hsv->data[y * hsv->stride + x * 3] %= 180;
  ImagePtr out = makeImage(w, h, 4);
  hsv2rgb(hsv.get(), out.get());
  cv::Mat ref;
  // The reference has three bytes a pixel and the output four, so output pixels are read at x * 4
  // and compared on bytes 0 to 2.
  cv::cvtColor(matOf(*hsv), ref, cv::COLOR_HSV2BGR);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = out->data + y * out->stride + x * 4;
      cv::Vec3b r = ref.at<cv::Vec3b>(y, x);
      for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(p[c] - r[c]), 1) << x << "," << y << " c" << c;
      // There is no alpha in HSV, so byte 3 must come out 255 in every pixel of both rows.
      EXPECT_EQ(p[3], 255);
    }
}

TEST(PixelBasicsTest, PercentileAndMeanEdges) {
  int hist[256] = {};
  // An empty histogram must give 0 from both helpers instead of dividing by a zero total.
  EXPECT_EQ(getPercentile(hist, 0.5f), 0);
  EXPECT_EQ(getMeanColor(hist), 0);
  hist[42] = 10;
  // With a single filled level, any share, however small or large, lands on that level.
  EXPECT_EQ(getPercentile(hist, 0.001f), 42);
  EXPECT_EQ(getPercentile(hist, 0.999f), 42);
  EXPECT_EQ(getMeanColor(hist), 42);
  hist[0] = 10;  // half at 0: the median is the first level whose share exceeds one half
  EXPECT_EQ(getPercentile(hist, 0.5f), 42);
  // Level 0 alone holds 10 of 20 samples, a share of 0.5, which exceeds 0.49 but not 0.5; the 0.5
  // query therefore moves on to 42.
  EXPECT_EQ(getPercentile(hist, 0.49f), 0);
  // The mean is (0 * 10 + 42 * 10) / 20 = 21.
  EXPECT_EQ(getMeanColor(hist), 21);
}

TEST(PixelBasicsTest, HistogramHelpersNeedFourBytes) {
  ImagePtr mask = makeImage(2, 2, 1);
  int hist[256];
  // getRGBHistogram asserts on bpp, so a one-byte mask aborts the process; the death test matches
  // the assertion text.
  EXPECT_DEATH(getRGBHistogram(mask.get(), hist), "srcImage->bpp == 4");
}

TEST(PixelBasicsTest, StretchOfOneLevelSplitsAtThatLevel) {
  // 100 x 100 pixels at 100 and a few darker ones, too few to move the percentiles.
  ImagePtr img = solid(100, 100, 100, 100, 100);
  // Byte 0 of the first five pixels drops to 50: 5 of 10000 samples, too few to become the low
  // percentile.
  for (int i = 0; i < 5; ++i) img->data[i * 4] = 50;
  ImagePtr out = makeImage(100, 100, 4);
  imageHistogramStretch(img.get(), out.get());
  EXPECT_EQ(out->data[0], 0);      // below the level
  EXPECT_EQ(out->data[1], 255);    // at the level
  // Pixel 5 comes after the dark ones, so its byte 0 is still 100 and maps to 255.
  EXPECT_EQ(out->data[5 * 4], 255);

  // Auto-contrast of a one-level picture falls back to the identity.
  ImagePtr flat = solid(10, 10, 100, 100, 100);
  // Source and destination are the same record, so auto-contrast must work in place.
  imageAutoContrast(flat.get(), flat.get());
  EXPECT_EQ(flat->data[0], 100);
  EXPECT_EQ(flat->data[3], 7);  // byte 3 untouched
}

TEST(PixelBasicsTest, StretchCopiesAFullRangePictureAndMapsOthersLinearly) {
  ImagePtr img = makeImage(256, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) std::memset(img->data + y * img->stride + x * 4, x, 4);
  ImagePtr out = makeImage(256, 4, 4);
  // Prefilling the output with 1 makes a stretch that skipped writing fail the comparison below.
  std::memset(out->data, 1, out->stride * 4);
  imageHistogramStretch(img.get(), out.get());
  // A picture already spanning 0 to 255 maps each level to itself, so the whole rows match, byte 3
  // included.
  EXPECT_EQ(0, std::memcmp(img->data, out->data, img->stride * 4));

  // Levels 64..191: the stretch multiplies by 256, auto-contrast by 255.
  ImagePtr mid = makeImage(128, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 128; ++x) std::memset(mid->data + y * mid->stride + x * 4, 64 + x, 4);
  ImagePtr s = makeImage(128, 4, 4), a = makeImage(128, 4, 4);
  imageHistogramStretch(mid.get(), s.get());
  imageAutoContrast(mid.get(), a.get());
  EXPECT_EQ(s->data[0], 0);
  // Column 64 holds level 128. The stretch gives (128 - 64) * 256 / 127 = 129 after integer
  // division, and auto-contrast gives 64 * 255 / 127 = 128.
  EXPECT_EQ(s->data[64 * 4], 64 * 256 / 127);
  EXPECT_EQ(a->data[64 * 4], 64 * 255 / 127);
  // Column 127 holds level 191, where 127 * 256 / 127 would be 256; the expected byte is 255.
  EXPECT_EQ(s->data[127 * 4], 255);
}

TEST(PixelBasicsTest, LevelsTable) {
  ImagePtr img = makeImage(5, 1, 4);
  const uint8_t in[5] = {10, 20, 60, 100, 200};
  for (int i = 0; i < 5; ++i) std::memset(img->data + i * 4, in[i], 4);
  // With black point 20, white point 100 and gamma 1, levels at or below 20 go to 0 and levels at
  // or above 100 go to 255. Level 60 gives (60 - 20) * 255 / 80 = 127.5, stored as 127.
  imageLevelRGB(img.get(), img.get(), 20, 100, 1.0);
  const uint8_t expected[5] = {0, 0, 127, 255, 255};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(img->data[i * 4], expected[i]) << i;
  EXPECT_EQ(img->data[2 * 4 + 3], 60);  // byte 3 untouched
}

TEST(PixelBasicsTest, CurveAmountsZeroAndOne) {
  // The header's rows are packed: 4 pixels of 3 bytes make 12 bytes a row and 48 in all, as the
  // flat loops assume.
  ScopedImageHeader hdr(4, 4, 3);
  for (int i = 0; i < 48; ++i) hdr->data[i] = static_cast<uint8_t>(i * 5);
  std::vector<uint8_t> original(hdr->data, hdr->data + 48);
  uint8_t curve[768];
  for (int c = 0; c < 256; ++c)
    for (int n = 0; n < 3; ++n) curve[3 * c + n] = static_cast<uint8_t>(255 - c + n);
  apply_curve_to_image(hdr.get(), curve, 0.0);
  EXPECT_EQ(0, std::memcmp(hdr->data, original.data(), 48));
  apply_curve_to_image(hdr.get(), curve, 1.0);
  // At amount 1 each byte takes its channel's entry; i % 3 gives the channel because each 12-byte
  // row holds whole pixels.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(hdr->data[i], curve[3 * original[i] + i % 3]) << i;
}

TEST(PixelBasicsTest, SkinTest) {
  const struct {
    uint8_t p[3];
    bool skin;
  } cases[] = {{{200, 150, 120}, true}, {{46, 41, 21}, true}, {{46, 44, 21}, false},
               {{120, 118, 100}, false}, {{45, 41, 21}, false}, {{200, 200, 100}, false}, {{90, 60, 30}, true}};
  for (const auto& c : cases) {
    // The rule is restated in the test and checked against the table first, so a wrong table row
    // fails on its own. (46, 44, 21) meets every bound but 46 - 44 = 2 is under 3, and (200, 200,
    // 100) fails because byte 0 is not above byte 1.
    bool expected = c.p[0] >= 46 && c.p[1] >= 41 && c.p[2] >= 21 && c.p[0] > c.p[1] && c.p[0] > c.p[2] &&
                    c.p[0] - std::min(c.p[1], c.p[2]) >= 4 && c.p[0] - c.p[1] >= 3;
    EXPECT_EQ(expected, c.skin) << "table entry inconsistent";
    EXPECT_EQ(is_skin(c.p), c.skin) << int(c.p[0]) << "," << int(c.p[1]) << "," << int(c.p[2]);
  }
}

TEST(PixelBasicsTest, SketchToResamplesAndStaysInsideTheDestination) {
  // 3 x 3 source with distinct bytes; 2 x 2 block picks the corners.
  ImagePtr src = makeImage(3, 3, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src->data[y * src->stride + x] = static_cast<uint8_t>(10 * y + x);
  // The packed 4 x 4 one-byte destination has a row stride of 4, so index 4 starts row 1.
  ScopedImageHeader dst(4, 4, 1);
  std::memset(dst->data, 0xEE, 16);
  // A 2 x 2 block over the 3 x 3 source samples rows and columns 0 and 2. Destination (1, 0) takes
  // source (2, 0) = 2, and (0, 1) takes (0, 2) = 20.
  sketch_to(src.get(), dst.get(), 0, 0, 2, 2, 0);
  EXPECT_EQ(dst->data[0], 0);
  EXPECT_EQ(dst->data[1], 2);
  EXPECT_EQ(dst->data[4], 20);
  EXPECT_EQ(dst->data[5], 22);
  // Byte 2 lies outside the 2 x 2 block and keeps its fill.
  EXPECT_EQ(dst->data[2], 0xEE);

  // One row or one column: the first row or column, no division by zero.
  std::memset(dst->data, 0xEE, 16);
  // Width 1 and height 3 copy source column 0, so destination row 2, at index 8, gets 20.
  sketch_to(src.get(), dst.get(), 0, 0, 1, 3, 0);
  EXPECT_EQ(dst->data[0], 0);
  EXPECT_EQ(dst->data[8], 20);
  sketch_to(src.get(), dst.get(), 0, 0, 3, 1, 0);
  // Width 3 and height 1: destination (2, 0) takes source (2, 0) = 2.
  EXPECT_EQ(dst->data[2], 2);

  // A block running past the destination is clipped.
  ScopedImageHeader small(2, 2, 1);
  // The block starts at (1, 1) of a 2 x 2 packed destination, so only index 3 lies inside it.
  sketch_to(src.get(), small.get(), 1, 1, 3, 3, 0);
  EXPECT_EQ(small->data[3], 0);  // (1, 1) takes the source's (0, 0)

  // Darkest wins with the flag.
  std::memset(dst->data, 5, 16);
  // Flag 1 writes a sample only where it is darker than the byte already there: 0 and 2 beat 5,
  // but 20 does not.
  sketch_to(src.get(), dst.get(), 0, 0, 2, 2, 1);
  EXPECT_EQ(dst->data[0], 0);
  EXPECT_EQ(dst->data[1], 2);
  EXPECT_EQ(dst->data[4], 5);
}

TEST(TimeRecorderTest, CountsPausesAndIgnoresUnknownNames) {
  // One start and one pause make one counted interval under that name.
  start_time_recorder("pixel-basics");
  pause_time_recorder("pixel-basics");
  // A pause for a name that was never started must be ignored and create no entry.
  pause_time_recorder("never-started");
  int total = -1, count = 0;
  ASSERT_TRUE(time_recorder_totals("pixel-basics", &total, &count));
  EXPECT_EQ(count, 1);
  EXPECT_GE(total, 0);
  // Unknown names report false, and the null outputs passed here must not be written through.
  EXPECT_FALSE(time_recorder_totals("never-started", nullptr, nullptr));
}
