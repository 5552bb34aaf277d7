/*
 * Exercises the face engine directly on packed four-byte pictures. It covers the X and Y morphing
 * passes driven by one-byte speed maps, face flash, whole-picture whitening, colour temperature,
 * face whitening under a shape mask, and the slots that hold tables, masks and maps. That data
 * lives in the engine's global state, so the fixture resets it before and after each test, and
 * loadFlash installs two known tables when a test needs them. Helpers build gradient and skin
 * pictures, speed maps whose header points into their own bytes, and a count of changed pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/engine/face/FaceAlgorithm.h"

namespace {

// A w x h picture, 4 bytes a pixel, from a colour function.
template <class F>
std::vector<unsigned char> picture(int w, int h, F colour) {
  // Rows are packed with no padding: pixel (x, y) starts at (y * w + x) * 4.
  std::vector<unsigned char> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<int, 4> c = colour(x, y);
      for (int k = 0; k < 4; ++k) px[(size_t(y) * w + x) * 4 + k] = static_cast<unsigned char>(c[size_t(k)]);
    }
  return px;
}

std::vector<unsigned char> gradient(int w, int h) {
  return picture(w, h, [](int x, int y) { return std::array<int, 4>{(x * 7) % 256, (y * 5) % 256, (x + y) % 256, 200}; });
}

// Skin (is_skin holds) everywhere.
std::vector<unsigned char> skin(int w, int h) {
  // Byte 0 runs from 190 to 198 against 140 and 120, which meets every bound of is_skin.
  return picture(w, h, [](int x, int y) { return std::array<int, 4>{190 + (x + y) % 9, 140, 120, 255}; });
}

// A filled speed map.
struct Plane {
  std::vector<unsigned char> bytes;
  ImageHeader header;
  // The header points into bytes, so it stays valid only while this Plane's vector keeps its
  // buffer; every Plane here is built in place and never copied.
  Plane(int w, int h, unsigned char value) : bytes(size_t(w) * h, value), header{bytes.data(), w, h, 1} {}
};

int changedPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    if (std::memcmp(&a[i], &b[i], 4) != 0) ++n;
  return n;
}

class FaceAlgorithmTest : public ::testing::Test {
 protected:
  void SetUp() override { face_reset_all_for_testing(); }
  void TearDown() override { face_reset_all_for_testing(); }

  // Flash tables: A lifts every level by 40 (capped), B darkens by 40.
  static void loadFlash() {
    // Table A takes the first 768 bytes and table B the next 768, three bytes a level.
    std::vector<unsigned char> tables(kFaceFlashBytes);
    for (int v = 0; v < 256; ++v)
      for (int j = 0; j < 3; ++j) {
        tables[size_t(v) * 3 + j] = static_cast<unsigned char>(std::min(255, v + 40));
        tables[768 + size_t(v) * 3 + j] = static_cast<unsigned char>(std::max(0, v - 40));
      }
    Java_com_quorvane_face_Algorithm_nativeSetFaceFlash(tables.data(), tables.size());
  }
};

}  // namespace

TEST_F(FaceAlgorithmTest, NeutralSpeedMapsAndClippedRectanglesKeepThePicture) {
  const int w = 40, h = 30;
  const std::vector<unsigned char> src = gradient(w, h);
  // Speed 128 is one source pixel per destination pixel (64, below, is half a step), so neither
  // pass may change anything.
  const Plane neutral(20, 16, 128);
  struct Case {
    const char* name;
    _Rect rect;
  };
  const Case cases[] = {{"inside", {5, 4, 20, 16}},
                        {"over the right and bottom edges", {30, 20, 20, 16}},
                        {"over the left and top edges", {-8, -6, 20, 16}},
                        {"wholly outside", {60, 50, 20, 16}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both outputs start as copies of the source, so any change would show, inside the rectangle
    // or out.
    std::vector<unsigned char> x = src, y = src;
    fnMorphingImageX(src.data(), x.data(), w, h, neutral.header, c.rect, 1.0);
    fnMorphingImageY(src.data(), y.data(), w, h, neutral.header, c.rect, 1.0);
    EXPECT_EQ(x, src);
    EXPECT_EQ(y, src);
  }
}

TEST_F(FaceAlgorithmTest, WarpsMoveTheLineAndNeverReadPastItsEnd) {
  const int w = 40, h = 10;
  const std::vector<unsigned char> src = gradient(w, h);
  // Fast steps: the line runs out of source early and repeats its last pixel.
  const Plane fast(16, 10, 255);
  std::vector<unsigned char> dst(src.size(), 0);
  // The rectangle starts at column 30 and is 16 wide, running past the 40-pixel row, so only
  // columns 30 to 39 can be written.
  fnMorphingImageX(src.data(), dst.data(), w, h, fast.header, {30, 0, 16, 10}, 1.0);
  for (int y = 0; y < h; ++y) {
    const unsigned char* last = &src[(size_t(y) * w + w - 1) * 4];
    const unsigned char* out = &dst[(size_t(y) * w + w - 1) * 4];
    // At the fastest speed the source line ends before the destination does, and the remainder
    // repeats the row's last source pixel; only bytes 0 to 2 are compared.
    EXPECT_EQ(std::memcmp(out, last, 3), 0) << "row " << y;
    EXPECT_EQ(dst[(size_t(y) * w + 29) * 4], 0) << "left of the rectangle untouched";
    EXPECT_EQ(dst[(size_t(y) * w + 30) * 4 + 3], 0) << "the X pass leaves byte 3";
  }
  // Slow steps magnify: pixel 1 of the line reads between source pixels 0 and 1.
  const Plane slow(8, 1, 64);
  std::vector<unsigned char> mag = src;
  fnMorphingImageX(src.data(), mag.data(), w, h, slow.header, {0, 0, 8, 1}, 1.0);
  // Speed 64 is half a step, so destination pixel 1 reads at source position 0.5: (src[4] * 64 +
  // src[0] * 64) >> 7 averages byte 0 of pixels 0 and 1.
  EXPECT_EQ(mag[4], (src[4] * 64 + src[0] * 64) >> 7);
  EXPECT_EQ(std::memcmp(&mag[w * 4], &src[w * 4], src.size() - w * 4), 0) << "only the map's one row moves";
}

TEST_F(FaceAlgorithmTest, ZeroStrengthAndModeZeroChangeNothing) {
  loadFlash();
  const int w = 16, h = 12;
  const std::vector<unsigned char> src = gradient(w, h);
  std::vector<unsigned char> px = src;
  // Strength 0 in mode 1, and mode 0 at full strength, must both leave the picture alone.
  Java_com_quorvane_face_Algorithm_nativeFaceFlash(px.data(), w, h, 1, 0.0);
  Java_com_quorvane_face_Algorithm_nativeFaceFlash(px.data(), w, h, 0, 1.0);
  face_algorithm_global_whiten(px.data(), w, h, 0.0);
  face_algorithm_image_temperature(px.data(), w, h, 0.0);
  // Negative zero is passed too, so any sign test on the amount must treat -0.0 as zero.
  face_algorithm_image_temperature(px.data(), w, h, -0.0);
  EXPECT_EQ(px, src);

  // And non-zero amounts do what they say.
  Java_com_quorvane_face_Algorithm_nativeFaceFlash(px.data(), w, h, 1, 1.0);
  // Table A lifts by 40, with the cap at 255.
  EXPECT_EQ(px[0], std::min(255, src[0] + 40));
  EXPECT_EQ(px[3], src[3]) << "alpha kept";
  px = src;
  face_algorithm_global_whiten(px.data(), w, h, 1.0);
  for (size_t i = 0; i < px.size(); ++i) {
    if (i % 4 != 3) {
      EXPECT_EQ(px[i], kWhitenCurve[src[i]]);
    }
  }
  px = src;
  face_algorithm_image_temperature(px.data(), w, h, -0.5);
  // At -0.5, byte 2 of the first pixel rises by 10 while byte 0 stays.
  EXPECT_EQ(px[2], std::min(255, src[2] + 10));
  EXPECT_EQ(px[0], src[0]);
  px = src;
  face_algorithm_image_temperature(px.data(), w, h, 1.0);
  // At 1.0, byte 0 of each pixel goes through column 0 of warm_curve, which has three entries a
  // level.
  for (size_t i = 0; i < px.size(); i += 4) EXPECT_EQ(px[i], warm_curve[size_t(src[i]) * 3]);
}

TEST_F(FaceAlgorithmTest, CurvesHaveTheirShape) {
  const std::pair<int, int> whiten[] = {{0, 0},     {32, 52},   {64, 102},  {96, 147}, {128, 184},
                                        {160, 212}, {192, 231}, {224, 244}, {255, 255}};
  // Sampled points of the whitening curve; the loop below adds that it never falls below the
  // identity.
  for (auto [v, w] : whiten) EXPECT_EQ(kWhitenCurve[size_t(v)], w) << v;
  for (int v = 0; v < 256; ++v) EXPECT_GE(kWhitenCurve[size_t(v)], v);
  const std::array<int, 3> warm[] = {{0, 0, 0}, {74, 65, 50}, {150, 130, 103}, {202, 192, 180}, {255, 255, 255}};
  const int rows[] = {0, 64, 128, 192, 255};
  for (int i = 0; i < 5; ++i)
    for (int n = 0; n < 3; ++n) EXPECT_EQ(warm_curve[size_t(rows[i]) * 3 + n], warm[i][size_t(n)]) << rows[i];
}

TEST_F(FaceAlgorithmTest, FaceWhiteningFollowsTheFaceAndSkipsPicturesWithoutSkin) {
  loadFlash();
  std::vector<unsigned char> shape(40 * 50, 255);
  // An all-255 shape mask of 40 x 50, the size of the face boxes used below, fills the face-shape
  // slot.
  Java_com_quorvane_face_Algorithm_nativeSetMask(shape.data(), 40, 50, kFaceShapeMask);
  const int w = 120, h = 100;
  const _Rect none{0, 0, 0, 0};

  // No skin-coloured pixel: nothing happens.
  const std::vector<unsigned char> blue = picture(w, h, [](int, int) { return std::array<int, 4>{40, 60, 200, 255}; });
  std::vector<unsigned char> px = blue;
  // Every blue pixel fails is_skin (byte 0 is 40, under 46), so the call must leave the picture
  // unchanged.
  face_algorithm_just_whiten_face(px.data(), w, h, {20, 20, 40, 50}, none, none, none, 1.0, 0.7);
  EXPECT_EQ(px, blue);

  // Skin: the face's area whitens; the rest stays.
  const std::vector<unsigned char> src = skin(w, h);
  auto whitened = [&](_Rect face) {
    std::vector<unsigned char> out = src;
    face_algorithm_just_whiten_face(out.data(), w, h, face, none, none, none, 0.8, 0.5);
    return out;
  };
  const _Rect a{10, 30, 40, 50}, b{70, 20, 40, 50};
  // Dropping the cached skin mask first makes the next call build it for face b alone.
  face_destroy_mask_image();
  const std::vector<unsigned char> freshB = whitened(b);
  EXPECT_GT(changedPixels(freshB, src), 500);
  // Pixel (5, 50) lies left of face b, which spans columns 70 to 109, so it must be unchanged.
  EXPECT_EQ(std::memcmp(&freshB[(size_t(50) * w + 5) * 4], &src[(size_t(50) * w + 5) * 4], 4), 0);
  // The mask is the face's own, not the one built for an earlier face.
  face_destroy_mask_image();
  whitened(a);
  // If the mask built for a were reused, b's result would differ from freshB.
  EXPECT_EQ(whitened(b), freshB);

  // A face reaching past the right and bottom edges changes only pixels inside.
  std::vector<unsigned char> padded(src.size() + 64, 7);
  std::memcpy(padded.data(), src.data(), src.size());
  face_algorithm_just_whiten_face(padded.data(), w, h, {100, 70, 40, 50}, none, none, none, 1.0, 0.9);
  for (size_t i = src.size(); i < padded.size(); ++i) ASSERT_EQ(padded[i], 7) << "wrote past the picture";
}

TEST_F(FaceAlgorithmTest, SlotsAndTablesRefuseWhatDoesNotFit) {
  std::vector<unsigned char> tables(kFaceFlashBytes - 1, 0);
  // The buffer is one byte short, so the setter refuses it and no flash table is loaded.
  Java_com_quorvane_face_Algorithm_nativeSetFaceFlash(tables.data(), tables.size());
  std::vector<unsigned char> px(4 * 4, 100);
  Java_com_quorvane_face_Algorithm_nativeFaceFlash(px.data(), 2, 2, 1, 1.0);
  EXPECT_EQ(px, std::vector<unsigned char>(16, 100)) << "no table, no flash";

  const unsigned char bytes[4] = {1, 2, 3, 4};
  // Width 0 is refused with a null result.
  EXPECT_EQ(Java_com_quorvane_face_Algorithm_nativeSetMask(bytes, 0, 4, 0), nullptr);
  const Image* mouth = Java_com_quorvane_face_Algorithm_nativeSetMask(bytes, 2, 2, 17);
  ASSERT_NE(mouth, nullptr) << "an unknown type lands in the mouth slot";
  // The slot holds the bytes given: byte 3 is the 4 passed in.
  EXPECT_EQ(mouth->data[3], 4);
  for (int type : {0, 1, 3, 4, 5}) EXPECT_NE(Java_com_quorvane_face_Algorithm_nativeSetMask(bytes, 2, 2, type), nullptr);
  // After the five further types fill the remaining slots, one more mask is refused with null.
  EXPECT_EQ(Java_com_quorvane_face_Algorithm_nativeSetMask(bytes, 2, 2, 0), nullptr) << "all six slots filled";
  // Warps without their map do nothing.
  face_reset_all_for_testing();
  const std::vector<unsigned char> src = gradient(20, 20);
  std::vector<unsigned char> dst = src;
  Java_com_quorvane_face_Algorithm_nativeEnlargeEye2(src.data(), dst.data(), 20, 20, {2, 2, 8, 4}, {10, 2, 8, 4}, 0.5);
  Java_com_quorvane_face_Algorithm_nativeSlimFace(src.data(), dst.data(), 20, 20, {2, 2, 16, 16}, 0.5, 0);
  EXPECT_EQ(dst, src);
}
