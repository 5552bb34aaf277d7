// Every CPU look gives the same bytes on one worker thread and on many, and the same bytes
// as the single-threaded code it replaced (the hashes below were taken from that code on
// these fixtures; a look that changes on purpose must say so where its hash changes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/cpu/AxialTransferProcessor.h"
#include "app/engine/cpu/ColorConversion.h"
#include "app/engine/cpu/FrameMerge.h"
#include "app/engine/cpu/InkFilter.h"
#include "app/engine/cpu/NewOilPaintWithTwoBrush.h"
#include "app/engine/cpu/OilPaintCore.h"
#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/PixelBasics.h"
#include "app/engine/cpu/RecursiveBlur.h"
#include "app/engine/cpu/SoftBlurs.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/engine/cpu/CpuTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hashes the bytes in order with the 64-bit FNV-1a pattern: xor each byte into the state, then
// multiply. A changed, missing or reordered byte gives a different hash with near certainty, so
// one number per case stands for the whole output. An empty vector returns the starting value
// unchanged.
uint64_t fnv1a(const Bytes& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// A photo-like picture: gradients, a few discs and a bar, and noise; odd sizes so that
// rows do not split evenly between threads.
Bytes photo(int w, int h) {
  // Each pixel is set explicitly with alpha 255. Byte 0 climbs with x from 30 to just under 200;
  // at x = 86 it is 30 + 170 x 86 / 173 = 114. Byte 1 climbs with y, and byte 2 swings about 128
  // along a diagonal sine.
  cv::Mat m(h, w, CV_8UC4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<uint8_t>(30 + 170 * x / w), static_cast<uint8_t>(50 + 140 * y / h),
                                        static_cast<uint8_t>(128 + 90 * std::sin(x * 0.05 + y * 0.07)), 255);
  cv::circle(m, cv::Point(w / 3, h / 3), std::min(w, h) / 5, cv::Scalar(230, 200, 60, 255), cv::FILLED);
  cv::circle(m, cv::Point(2 * w / 3, h / 2), std::min(w, h) / 7, cv::Scalar(20, 90, 200, 255), cv::FILLED);
  cv::rectangle(m, cv::Point(w / 2, 2 * h / 3), cv::Point(w - 5, 2 * h / 3 + 6), cv::Scalar(20, 20, 30, 255),
                cv::FILLED);
  // The fixed seed 5 makes every call draw the same noise, so the picture is identical for every
  // run and thread count. Filling an unsigned 8-bit matrix saturates the normal draws, so negative
  // ones become 0. The addition below saturates at 255, and alpha stays 255.
  cv::Mat noise(h, w, CV_8UC4);
  cv::RNG(5).fill(noise, cv::RNG::NORMAL, 0, 8);
  m += noise;
  // m is freshly allocated and therefore continuous, so its rows can be copied out as one block of
  // w x h x 4 bytes.
  return Bytes(m.data, m.data + m.total() * 4);
}

// The shared fixture size for most cases. 173 and 131 are both prime, so no thread count above one
// splits the rows evenly.
constexpr int W = 173, H = 131;

Bytes oilPaint(int r, int levels) {
  Bytes src = photo(W, H), dst(src.size());
  oil_paint_new(src.data(), dst.data(), r, levels, W, H);
  return dst;
}

Bytes oilPaintSmoothed() {
  Bytes src = photo(W, H), dst(src.size());
  ImageHeader s{src.data(), W, H, 4}, d{dst.data(), W, H, 4};
  image_oil_paint(&s, &d, 5, 15, 0);
  return dst;
}

// The 37 x 29 texture sizes divide neither 173 nor 131, so the tiling wraps in the middle of the
// picture. The overlay changes px in place.
Bytes textureOverlay() {
  Bytes px = photo(W, H), tex = cpu_test::randomPixels(37, 29, 3);
  oil_texture_overlay(px.data(), W, H, tex.data(), 37, 29, 0.3f);
  return px;
}

Bytes recursiveBlur(int pixelBytes, float sigma) {
  Bytes px = photo(W, H);
  // The grey path takes byte 1 of each pixel as a W x H image of one byte per pixel, so the
  // one-channel branch of the blur gets its own hash.
  if (pixelBytes == 1) {
    Bytes grey(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = px[i * 4 + 1];
    recursive_blur_8bit(grey.data(), W, H, 1, sigma);
    return grey;
  }
  recursive_blur_8bit(px.data(), W, H, 4, sigma);
  return px;
}

Bytes roundBlurWithHoles(int radius) {
  Bytes px = photo(W, H);
  // Transparent holes: a block, a stripe and scattered pixels.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The holes are the block x 21..39, y 31..59; every row with y % 17 == 3 (rows 3, 20, 37,
      // ...); and scattered pixels where (7x + 13y) % 29 == 0, such as (0, 0) and (29, 0).
      const bool hole = (x > 20 && x < 40 && y > 30 && y < 60) || (y % 17 == 3) || ((x * 7 + y * 13) % 29 == 0);
      if (hole) px[(static_cast<size_t>(y) * W + x) * 4 + 3] = 0;
    }
  // unique_ptr<uint8_t[]> owns the returned buffer and releases it with delete[]. The copy reads
  // as many bytes as the input holds.
  std::unique_ptr<uint8_t[]> out(roundBlur(px.data(), W, H, radius));
  return Bytes(out.get(), out.get() + px.size());
}

Bytes halfSize() {
  Bytes px = photo(W, H);
  std::unique_ptr<uint8_t[]> out(scaleSrcImg(px.data(), W, H, 2));
  // With factor 2 the hashed length is (173 / 2) x (131 / 2) x 4 = 86 x 65 x 4 = 22360 bytes.
  return Bytes(out.get(), out.get() + static_cast<size_t>(W / 2) * (H / 2) * 4);
}

Bytes tiltShift() {
  Bytes px = photo(W, H), out;
  AxialTransferProcessor proc;
  proc.attach(px.data(), W, H);
  Bytes dst(px.size());
  // The three blurs share dst, so each result is appended to out before the next call overwrites
  // it. out ends up holding 3 x W x H x 4 bytes, and one hash covers all three blurs.
  proc.blurRound(px.data(), dst.data(), W, H, 60.5f, 70.0f, 20, 55);
  out.insert(out.end(), dst.begin(), dst.end());
  proc.blurParallel(px.data(), dst.data(), W, H, 80.0f, 40.0f, 0.4f, 10, 30);
  out.insert(out.end(), dst.begin(), dst.end());
  proc.blurEllipse(px.data(), dst.data(), W, H, 1.7f, 90.0f, 66.0f, -0.3f, 15, 15);
  out.insert(out.end(), dst.begin(), dst.end());
  return out;
}

Bytes hsvRoundTrip() {
  Bytes px = photo(W, H), hsv(static_cast<size_t>(W) * H * 3), back(px.size());
  rgb2hsv(px.data(), hsv.data(), W, H);
  hsv2rgb(hsv.data(), back.data(), W, H);
  // The result is the W x H x 3 HSV bytes followed by the W x H x 4 bytes converted back, so both
  // directions are hashed.
  hsv.insert(hsv.end(), back.begin(), back.end());
  return hsv;
}

// The soft-focus steps on an image record: lookup, blur, grain.
Bytes softFocus(bool lookup) {
  Bytes px = photo(W, H);
  // A record's rows lie stride bytes apart, and stride may exceed W x 4. The picture is therefore
  // copied in row by row and read back the same way below.
  ImagePtr record = makeImage(W, H, 4);
  for (int y = 0; y < H; ++y)
    std::memcpy(record->data + static_cast<size_t>(y) * record->stride, &px[static_cast<size_t>(y) * W * 4], W * 4);
  if (lookup) {
    ImagePtr grade = makeImage(256, 256, 4);
    Bytes g = cpu_test::randomPixels(256, 256, 9);
    for (int y = 0; y < 256; ++y)
      std::memcpy(grade->data + static_cast<size_t>(y) * grade->stride, &g[static_cast<size_t>(y) * 256 * 4], 256 * 4);
    thoseYearLookup(record.get(), grade.get());
  }
  recursive_blur_8bit(record->data, record->width, record->height, 4, 20);
  // The shared generator is reseeded right before the grain, so both runs of a case draw the same
  // grain whatever ran before.
  PainterRandom::shared().seed(11);
  addGrain(record.get());
  Bytes out;
  for (int y = 0; y < H; ++y)
    out.insert(out.end(), record->data + static_cast<size_t>(y) * record->stride,
               record->data + static_cast<size_t>(y) * record->stride + W * 4);
  return out;
}

// Uses a 150 x 121 picture. The generator is seeded before initilize, and all four brushes are the
// same round tip sized to the painter's own radius.
Bytes oilPaintPro(int flag) {
  const int w = 150, h = 121;
  Bytes px = photo(w, h);
  PainterRandom::shared().seed(21);
  NewOilPaintWithTwoBrush painter;
  painter.initilize(px.data(), w, h, 4, flag);
  Bytes tip = cpu_test::roundTip(painter.brushRadius());
  for (int i = 0; i < 4; ++i) painter.addBrush(tip.data());
  painter.paint();
  return Bytes(painter.getResult(), painter.getResult() + px.size());
}

Bytes inkWash(int colour) {
  const int w = 190, h = 143;
  Bytes px = photo(w, h);
  PainterRandom::shared().seed(31);
  InkFilter painter;
  painter.initilize(px.data(), w, h, 4, colour);
  Bytes curve(256 * 4);
  // A tone curve of 256 entries, each made of four equal bytes 255 x (i / 255)^0.8, truncated. For
  // i = 128 that is 255 x 0.576 = 146.
  for (int i = 0; i < 256; ++i) std::fill_n(&curve[i * 4], 4, static_cast<uint8_t>(255 * std::pow(i / 255.0, 0.8)));
  painter.addTexture(curve.data(), 256, 1);
  Bytes tip = cpu_test::roundTip(painter.brushRadius());
  painter.addBrush(tip.data());
  const int S = painter.sealSize();
  Bytes seal = cpu_test::randomPixels(S, S, 4), paper = cpu_test::randomPixels(w, h, 6);
  // Paper bytes are folded into 200..255 by 200 + b % 56.
  for (auto& b : paper) b = static_cast<uint8_t>(200 + b % 56);
  painter.addSeal(seal.data(), S, S);
  painter.addPaper(paper.data(), w, h);
  painter.paint();
  return Bytes(painter.getResult(), painter.getResult() + px.size());
}

// The merges on a burst cut from one larger picture at a few offsets (the night merge
// levels its frames in place, so every run makes its own), and on one frame alone.
Bytes merged(int frames, bool night) {
  const int big = 40;
  // Frames are cut from a scene 40 pixels larger each way. The largest offsets, 27 across and 31
  // down, keep 173 + 27 and 131 + 31 inside 213 x 171. frames may not exceed the five offsets
  // listed.
  const Bytes scene = photo(W + big, H + big);
  const int shifts[][2] = {{20, 20}, {13, 26}, {27, 15}, {22, 9}, {8, 31}};
  // records own the frames and must outlive the merge call, which receives only the raw pointers.
  std::vector<ImagePtr> records;
  std::vector<Image*> pointers;
  for (int k = 0; k < frames; ++k) {
    records.push_back(makeImage(W, H, 4));
    for (int y = 0; y < H; ++y)
      std::memcpy(records.back()->data + static_cast<size_t>(y) * records.back()->stride,
                  &scene[(static_cast<size_t>(y + shifts[k][1]) * (W + big) + shifts[k][0]) * 4], W * 4);
    pointers.push_back(records.back().get());
  }
  // out owns the merged result. Only the first W x 4 bytes of each row are hashed.
  ImagePtr out(night ? image_rudare_night(pointers.data(), frames, -1, -1, 1.0)
                     : multi_images_deblur(pointers.data(), frames));
  Bytes bytes;
  for (int y = 0; y < H; ++y)
    bytes.insert(bytes.end(), out->data + static_cast<size_t>(y) * out->stride,
                 out->data + static_cast<size_t>(y) * out->stride + W * 4);
  return bytes;
}

// One look: its label for the failure trace, a function that builds its input from scratch and
// returns the output bytes, and the expected hash of those bytes.
struct Case {
  const char* name;
  std::function<Bytes()> run;
  uint64_t hash;
};

const Case kCases[] = {
    {"oil paint r3 L255", [] { return oilPaint(3, 255); }, 0xe9f6b39ea303b183ull},
    {"oil paint r5 L15", [] { return oilPaint(5, 15); }, 0xc0f8b5b0338a1c8eull},
    {"oil paint r0 L1", [] { return oilPaint(0, 1); }, 0xdf1d29314b685a32ull},
    {"oil paint smoothed", oilPaintSmoothed, 0x189283d54cc18b41ull},
    {"texture overlay", textureOverlay, 0x9638cd42ef8bf27cull},
    {"recursive blur grey", [] { return recursiveBlur(1, 10); }, 0xd5eaecf31cf39895ull},
    {"recursive blur colour", [] { return recursiveBlur(4, 20); }, 0x6123e801ce5e3ab6ull},
    {"round blur r4", [] { return roundBlurWithHoles(4); }, 0x50a9dfe0e80930b3ull},
    {"round blur r7", [] { return roundBlurWithHoles(7); }, 0x165c19ea7a2d37bcull},
    {"half size", halfSize, 0xcb38b8f45971388full},
    {"tilt-shift", tiltShift, 0x5878c44bd062b863ull},
    {"hsv round trip", hsvRoundTrip, 0x8012312cf9dd24bdull},
    {"soft focus", [] { return softFocus(false); }, 0xb8c424cdb2893fb7ull},
    {"old photo", [] { return softFocus(true); }, 0x178ef1512c536bfull},
    {"oil paint pro", [] { return oilPaintPro(0); }, 0x3e83644a1a816ff2ull},
    {"oil paint pro two passes", [] { return oilPaintPro(1); }, 0xf7d3d1e2bffaa315ull},
    {"ink wash grey", [] { return inkWash(0); }, 0x9ca590ab3ea033d8ull},
    {"ink wash colour", [] { return inkWash(1); }, 0x272ac320e1ce6837ull},
    {"night one frame", [] { return merged(1, true); }, 0x4c4f31f045e4c6c9ull},
    {"night five frames", [] { return merged(5, true); }, 0xc3aab0a05af71a07ull},
    {"merge five frames", [] { return merged(5, false); }, 0x71b8f3780a0dedc7ull},
};

// Sets OpenCV's thread count for one scope and restores the previous count when the scope ends.
// The restore also happens when an assertion returns early.
class ThreadCount {
 public:
  explicit ThreadCount(int n) : saved_(cv::getNumThreads()) { cv::setNumThreads(n); }
  ~ThreadCount() { cv::setNumThreads(saved_); }

 private:
  int saved_;
};

}  // namespace

TEST(LookBytesTest, OneThreadAndManyGiveTheBytesOfTheSerialCode) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes one, many;
    {
      ThreadCount threads(1);
      one = c.run();
    }
    {
      ThreadCount threads(8);
      many = c.run();
    }
    // An empty output would hash to the starting value, so the test stops here rather than compare
    // it.
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(one == many);
    // On a mismatch the actual hash is printed in hex next to the failure.
    EXPECT_EQ(fnv1a(one), c.hash) << std::hex << "0x" << fnv1a(one);
  }
}

TEST(LookBytesTest, LooksOffTheMainThreadRunBelowItsPriority) {
  // Makes this test thread the run loop's main thread, which parallelRows is expected to leave at
  // its own priority.
  kit::RunLoop::main().adoptCurrentThread();
  // On Linux, where nice values are per thread, getpriority with PRIO_PROCESS and a thread id
  // reads the nice value of that one thread.
  auto niceness = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); };
  const int mainBefore = niceness();
  // -100 lies outside the nice range -20..19, so the check fails if the worker never writes it.
  int background = -100;
  std::thread offline([&] {
    cpuimg::parallelRows(64, [](int, int) {});
    background = niceness();
  });
  offline.join();
  cpuimg::parallelRows(64, [](int, int) {});
  // The worker must end 5 nice steps above the main thread, capped at 19. A main thread at 0 gives
  // 5; one at 17 gives 19.
  EXPECT_EQ(background, std::min(19, mainBefore + 5));
  EXPECT_EQ(niceness(), mainBefore);
}
