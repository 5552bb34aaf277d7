/*
 * Tests the multi-frame merge, its night-level and HDR entry points, and the tone-mapping tables,
 * using crops of one large synthetic scene. Each frame is a crop taken at a planted offset, so the
 * correct alignment is known exactly. Merged output is compared with the bilateral filter of the
 * middle frame, the crop at offset zero. The failure cases check that unmergeable inputs give a
 * null result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "app/engine/cpu/FrameMerge.h"
#include "app/engine/cpu/ToneMapping.h"

namespace {

// A textured landscape-like picture: smooth colour noise over a gradient, bigger than any
// frame cut from it so that shifted frames are just other crops.
cv::Mat bigScene(int width, int height) {
  cv::Mat noise(height, width, CV_8UC3);
  cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 0, 256);
  // Blurring the uniform noise gives texture with no sharp pixel-level detail; normalize then
  // stretches the narrowed range back to 0..255.
  cv::GaussianBlur(noise, noise, cv::Size(0, 0), 3.0);
  cv::normalize(noise, noise, 0, 255, cv::NORM_MINMAX);
  cv::Mat bgra;
  // Adds an alpha channel so crops have the same 4-byte layout as the images they are copied into.
  cv::cvtColor(noise, bgra, cv::COLOR_BGR2BGRA);
  return bgra;
}

// A record of a crop of the scene (bytes copied).
ImagePtr cropOf(const cv::Mat& scene, int x, int y, int w, int h) {
  ImagePtr image = makeImage(w, h, 4);
  scene(cv::Rect(x, y, w, h)).copyTo(matOf(*image));
  return image;
}

ImagePtr copyOf(const Image& image) {
  ImagePtr copy = makeImage(image.width, image.height, 4);
  matOf(image).copyTo(matOf(*copy));
  return copy;
}

// The finishing pass on its own, for comparing with the merge.
cv::Mat bilateralOf(const Image& image) {
  cv::Mat colour, out;
  cv::cvtColor(matOf(image), colour, cv::COLOR_BGRA2BGR);
  // The tests require zero difference from the merge, so this 3-pixel, 11/11 bilateral must match
  // the merge's own finishing pass exactly.
  cv::bilateralFilter(colour, out, 3, 11.0, 11.0);
  return out;
}

cv::Mat colourOf(const Image& image) {
  cv::Mat colour;
  cv::cvtColor(matOf(image), colour, cv::COLOR_BGRA2BGR);
  return colour;
}

double rmsAgainst(const cv::Mat& a, const cv::Mat& b) {
  // Divides by the square root of the sample count to give a per-sample RMS; if every sample is
  // off by 2, the result is sqrt(4N)/sqrt(N) = 2.
  return cv::norm(a, b, cv::NORM_L2) / std::sqrt(double(a.total() * a.channels()));
}

std::vector<Image*> pointers(const std::vector<ImagePtr>& frames) {
  std::vector<Image*> out;
  for (const auto& f : frames) out.push_back(f.get());
  return out;
}

ImagePtr flat(int w, int h, uint8_t value) {
  ImagePtr image = makeImage(w, h, 4);
  matOf(*image).setTo(cv::Scalar(value, value, value, 255));
  return image;
}

// The 40-pixel margin is larger than every shift used (at most 24), so each shifted crop stays
// inside the scene.
constexpr int kW = 200, kH = 160, kMargin = 40;

}  // namespace

TEST(FrameMergeTest, AlignmentRecoversPlantedShiftsWithinTheWindow) {
  const cv::Mat scene = bigScene(kW + 2 * kMargin, kH + 2 * kMargin);
  ImagePtr reference = cropOf(scene, kMargin, kMargin, kW, kH);
  // Shifts reach 16 on each axis, so exact recovery requires the search window to cover at least
  // that far.
  const cv::Point shifts[] = {{0, 0}, {5, -3}, {-16, 16}, {16, -16}, {-7, -11}, {1, 0}};
  for (const cv::Point s : shifts) {
    SCOPED_TRACE(testing::Message() << "shift " << s);
    ImagePtr frame = cropOf(scene, kMargin + s.x, kMargin + s.y, kW, kH);
    // 99 lies outside any searched offset, so outputs that are left unwritten fail the checks.
    int dx = 99, dy = 99;
    frame_merge::matchOffset(reference.get(), frame.get(), &dx, &dy);
    EXPECT_EQ(dx, s.x);
    EXPECT_EQ(dy, s.y);
  }
  // Beyond the window the best offset inside it is taken.
  ImagePtr far = cropOf(scene, kMargin + 24, kMargin, kW, kH);
  int dx = 99, dy = 99;
  frame_merge::matchOffset(reference.get(), far.get(), &dx, &dy);
  EXPECT_LE(std::abs(dx), frame_merge::kSearchRadius);
  EXPECT_LE(std::abs(dy), frame_merge::kSearchRadius);
}

TEST(FrameMergeTest, ShiftedCropsMergeBackToTheMiddleFrame) {
  const cv::Mat scene = bigScene(kW + 2 * kMargin, kH + 2 * kMargin);
  {
    SCOPED_TRACE("seven identical frames");
    ImagePtr frame = cropOf(scene, kMargin, kMargin, kW, kH);
    std::vector<ImagePtr> frames;
    for (int k = 0; k < 7; ++k) frames.push_back(copyOf(*frame));
    ImagePtr merged(multi_images_deblur(pointers(frames).data(), 7));
    ASSERT_TRUE(merged);
    // NORM_INF of 0 requires every byte to be equal: averaging identical frames must give back the
    // frame unchanged before the bilateral pass.
    EXPECT_EQ(cv::norm(colourOf(*merged), bilateralOf(*frame), cv::NORM_INF), 0);
  }
  {
    // Every frame shows the same scene, so wherever frames overlap the average is the
    // middle frame itself, negative offsets (with their dropped edge) included.
    SCOPED_TRACE("seven shifted crops");
    // Index 3 is the zero shift, and it is the frame the result is compared against.
    const cv::Point shifts[] = {{-9, 4}, {3, -12}, {-2, -2}, {0, 0}, {14, 6}, {-16, 16}, {8, -5}};
    std::vector<ImagePtr> frames;
    for (const cv::Point s : shifts) frames.push_back(cropOf(scene, kMargin + s.x, kMargin + s.y, kW, kH));
    ImagePtr merged(multi_images_deblur(pointers(frames).data(), 7));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->stride, frames[0]->stride);
    EXPECT_EQ(cv::norm(colourOf(*merged), bilateralOf(*frames[3]), cv::NORM_INF), 0);
  }
  {
    SCOPED_TRACE("one frame");
    ImagePtr frame = cropOf(scene, kMargin, kMargin, kW, kH);
    Image* one[] = {frame.get()};
    ImagePtr merged(multi_images_deblur(one, 1));
    ASSERT_TRUE(merged);
    EXPECT_EQ(cv::norm(colourOf(*merged), bilateralOf(*frame), cv::NORM_INF), 0);
  }
}

TEST(FrameMergeTest, SevenNoisyShiftedFramesHaveFarLessNoiseThanOne) {
  const cv::Mat scene = bigScene(kW + 2 * kMargin, kH + 2 * kMargin);
  const cv::Mat clean = colourOf(*cropOf(scene, kMargin, kMargin, kW, kH));
  const cv::Point shifts[] = {{-6, 2}, {4, -3}, {1, 5}, {0, 0}, {-3, -4}, {7, 1}, {2, -6}};
  std::vector<ImagePtr> frames;
  cv::RNG rng(11);
  for (const cv::Point s : shifts) {
    ImagePtr f = cropOf(scene, kMargin + s.x, kMargin + s.y, kW, kH);
    cv::Mat noise(kH, kW, CV_16SC4);
    // Adds Gaussian noise with sigma 18 in signed 16-bit so sums can go negative; the conversion
    // back to 8 bits saturates at 0 and 255.
    rng.fill(noise, cv::RNG::NORMAL, 0, 18);
    cv::Mat noisy;
    matOf(*f).convertTo(noisy, CV_16SC4);
    noisy += noise;
    noisy.convertTo(matOf(*f), CV_8UC4);
    frames.push_back(std::move(f));
  }
  // Clamping at the byte limits trims some noise, which is why the check below asks only for more
  // than 15 rather than 18.
  const double single = rmsAgainst(colourOf(*frames[3]), clean);
  ImagePtr merged(multi_images_deblur(pointers(frames).data(), 7));
  ASSERT_TRUE(merged);
  // Drops a 16-pixel border where shifted frames do not all overlap. Seven averaged frames would
  // ideally cut noise by sqrt(7), about 2.65; the test asks for 2.2.
  const cv::Rect inner(16, 16, kW - 32, kH - 32);
  const double after = rmsAgainst(colourOf(*merged)(inner), clean(inner));
  EXPECT_GT(single, 15);
  EXPECT_LT(after, single / 2.2);
}

TEST(FrameMergeTest, FramesThatCannotBeMergedGiveNull) {
  // b is one row taller than a; the 63-wide pair is expected to be refused for its size alone.
  ImagePtr a = flat(100, 100, 90), b = flat(100, 101, 90), tiny = flat(63, 100, 90), tiny2 = flat(63, 100, 90);
  Image* mismatch[] = {a.get(), b.get()};
  Image* small[] = {tiny.get(), tiny2.get()};
  EXPECT_EQ(multi_images_deblur(mismatch, 2), nullptr);
  EXPECT_EQ(image_rudare_night(mismatch, 2, -1, -1, 1.0), nullptr);
  EXPECT_EQ(image_hdr(mismatch, 2), nullptr);
  EXPECT_EQ(image_hdr_hsv(mismatch, 2), nullptr);
  EXPECT_EQ(multi_images_deblur(small, 2), nullptr);
  // A zero count and a null array must also give null rather than read memory.
  EXPECT_EQ(multi_images_deblur(mismatch, 0), nullptr);
  EXPECT_EQ(multi_images_deblur(nullptr, 3), nullptr);
}

TEST(FrameMergeTest, NightLevelsFromTheFirstFrame) {
  for (const uint8_t tone : {uint8_t(0), uint8_t(255)}) {
    SCOPED_TRACE(int(tone));
    ImagePtr frame = flat(80, 80, tone);
    EXPECT_EQ(frame_merge::getImageAutoThreshold(frame.get(), -1, -1).gamma, 1.0);
    // A picture of one tone keeps it (levels whose thresholds meet would flip it).
    Image* one[] = {frame.get()};
    ImagePtr night(image_rudare_night(one, 1, -1, -1, 1.0));
    ASSERT_TRUE(night);
    EXPECT_EQ(matOf(*night).at<cv::Vec4b>(40, 40)[1], tone);
  }
  // A dark ramp: black at its lowest level, white at 95 %, the mean lifted to the middle.
  ImagePtr ramp = makeImage(100, 100, 4);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      // Values run from 10 at x = 0 up to 69; their mean is about 39 and the 95 % point is about
      // 67.
      const uint8_t v = uint8_t(10 + x * 0.6);
      matOf(*ramp).at<cv::Vec4b>(y, x) = {v, v, v, 255};
    }
  const frame_merge::NightLevels levels = frame_merge::getImageAutoThreshold(ramp.get(), -1, -1);
  EXPECT_EQ(levels.black, 10);
  EXPECT_NEAR(levels.white, 67, 1);
  // After levels, the mean of 39 raised to gamma should land near 0.5.
  EXPECT_NEAR(std::pow((39.0 - levels.black) / (levels.white - levels.black), levels.gamma), 0.5, 0.03);
  // Given thresholds stay; the mean outside them gives gamma 1.
  const frame_merge::NightLevels given = frame_merge::getImageAutoThreshold(ramp.get(), 50, 200);
  EXPECT_EQ(given.black, 50);
  EXPECT_EQ(given.white, 200);
  EXPECT_EQ(given.gamma, 1.0);
  Image* one[] = {ramp.get()};
  ImagePtr night(image_rudare_night(one, 1, -1, -1, 1.0));
  ASSERT_TRUE(night);
  // The dark picture spans the whole range afterwards.
  EXPECT_LT(matOf(*night).at<cv::Vec4b>(50, 2)[0], 20);
  EXPECT_GT(matOf(*night).at<cv::Vec4b>(50, 97)[0], 235);
}

TEST(ToneMappingTest, TableSpotValuesAndClamp) {
  // The table is indexed by two bytes, the first in the high byte; these spot values are fixed
  // reference outputs for power 25.
  const auto table = tone_mapping::tableForPower(25);
  EXPECT_EQ((*table)[128 << 8 | 0], 226);
  EXPECT_EQ((*table)[128 << 8 | 255], 28);
  EXPECT_EQ((*table)[128 << 8 | 127], 128);
  EXPECT_EQ((*table)[0], 0);
  EXPECT_EQ((*table)[255 << 8 | 255], 255);
  // Asking again for the same power returns the same shared table, not a new one.
  EXPECT_EQ(tone_mapping::tableForPower(25), table);  // built once, shared
  EXPECT_EQ(tone_mapping::clampByte(-512), 0);
  EXPECT_EQ(tone_mapping::clampByte(-1), 0);
  EXPECT_EQ(tone_mapping::clampByte(77), 77);
  EXPECT_EQ(tone_mapping::clampByte(767), 255);
  const unsigned char bgr[3] = {100, 200, 50};
  // Weights 38, 15 and 75 out of 128 on bytes 0, 1 and 2: (3800 + 3000 + 3750) >> 7 = 82.
  EXPECT_EQ(tone_mapping::greyOf(bgr), (38 * 100 + 15 * 200 + 75 * 50) >> 7);
}

TEST(ToneMappingTest, TablesAreSafeFromSeveralThreads) {
  std::vector<std::shared_ptr<const tone_mapping::Table>> got(8);
  std::vector<std::thread> threads;
  // Eight threads request the same power at once; all receiving one pointer shows only one table
  // survived.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&got, i] { got[size_t(i)] = tone_mapping::tableForPower(31.5f); });
  for (auto& t : threads) t.join();
  for (const auto& t : got) EXPECT_EQ(t, got[0]);
  EXPECT_EQ((*got[0])[128 << 8 | 127], 128);
}

TEST(ToneMappingTest, HdrTest) {
  const struct {
    const char* name;
    uint8_t low, high;
    double lowShare;
    bool hdr;
  } cases[] = {{"dark", 60, 90, 0.5, true},        {"mid grey", 130, 150, 0.5, false},
               {"bright and dark", 10, 240, 0.3, true}, {"bright only", 200, 240, 0.3, false},
               {"mostly bright, few darks", 10, 240, 0.1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePtr image = flat(100, 100, c.high);
    // Sets the left lowShare of the columns to the low tone; the rest keeps the high tone.
    matOf(*image)(cv::Rect(0, 0, int(100 * c.lowShare), 100)).setTo(cv::Scalar(c.low, c.low, c.low, 255));
    EXPECT_EQ(is_hdr(image.get()), c.hdr);
  }
}

TEST(ToneMappingTest, LiftsShadowsOfADarkPictureAndKeepsItsSize) {
  const cv::Mat scene = bigScene(240, 200);
  ImagePtr dark = makeImage(240, 200, 4);
  scene.convertTo(matOf(*dark), CV_8UC4, 0.3);
  Image* one[] = {dark.get()};
  for (auto* hdr : {&image_hdr, &image_hdr_hsv}) {
    ImagePtr out(hdr(one, 1));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 240);
    // Green-channel mean must rise by more than 40 for both HDR entry points.
    EXPECT_GT(cv::mean(colourOf(*out))[1], cv::mean(colourOf(*dark))[1] + 40);
  }
  // One frame is tone-mapped as it is.
  ImagePtr direct = makeImage(240, 200, 4);
  // With a single frame, image_hdr must match this direct call with 25 and 80 byte for byte.
  image_filter_hdr(dark.get(), direct.get(), 25, 80);
  ImagePtr viaEntry(image_hdr(one, 1));
  EXPECT_EQ(cv::norm(colourOf(*direct), colourOf(*viaEntry), cv::NORM_INF), 0);
  ImagePtr contrast(image_autocontrast(dark.get()));
  ASSERT_TRUE(contrast);
  double lo = 0, hi = 0;
  // reshape(1) flattens the channels so minMaxLoc scans every colour byte.
  cv::minMaxLoc(colourOf(*contrast).reshape(1), &lo, &hi);
  EXPECT_LT(lo, 3);
  EXPECT_GT(hi, 250);
}
