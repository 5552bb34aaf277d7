#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "app/engine/offline/CartoonDog.h"
#include "tests/support/TestEnv.h"

namespace {

// 4-byte picture: dark (40) left of column `edge`, light (220) from it on; alpha `alpha`.
cv::Mat stepPicture(int width, int height, int edge, uint8_t alpha = 255) {
  cv::Mat m(height, width, CV_8UC4, cv::Scalar(220, 220, 220, alpha));
  m(cv::Rect(0, 0, edge, height)).setTo(cv::Scalar(40, 40, 40, alpha));
  return m;
}

class CartoonDogTest : public kit_test::KitTest {};

}  // namespace

TEST_F(CartoonDogTest, FlatPicturesAreBlankPaperWithTheirAlpha) {
  for (uint8_t alpha : {uint8_t(255), uint8_t(90)}) {
    cv::Mat flat(30, 40, CV_8UC4, cv::Scalar(70, 160, 30, alpha)), out;
    dog_handle(flat, out);
    ASSERT_EQ(out.type(), CV_8UC4);
    ASSERT_EQ(out.size(), flat.size());
    std::vector<cv::Mat> planes;
    cv::split(out, planes);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(cv::countNonZero(planes[size_t(c)] != 255), 0) << c;
    EXPECT_EQ(cv::countNonZero(planes[3] != alpha), 0);
  }
  // Through the operation: white paper, the input's orientation kept.
  const kit::Image grey = kit::Image::filled(24, 16, kit::RGBA8{120, 120, 120, 255}).withOrientation(kit::ImageOrientation::Right);
  const kit::Image drawing = std::make_shared<CartoonDog>()->processImageInstantly(grey);
  ASSERT_FALSE(drawing.isEmpty());
  EXPECT_EQ(drawing.orientation(), kit::ImageOrientation::Right);
  for (int y = 0; y < 16; y += 5)
    for (int x = 0; x < 24; x += 5) EXPECT_EQ(drawing.pixelAt(x, y), (kit::RGBA8{255, 255, 255, 255}));
}

TEST_F(CartoonDogTest, AStepEdgeGetsALineOnItsDarkSide) {
  cv::Mat out;
  dog_handle(stepPicture(80, 20, 40), out);
  const int row = 10;
  auto at = [&](int x) { return out.at<cv::Vec4b>(row, x)[0]; };
  EXPECT_LT(at(39), 40);  // right by the edge, dark side
  EXPECT_EQ(at(40), 255);  // light side
  EXPECT_EQ(at(45), 255);
  EXPECT_EQ(at(10), 255);  // far from the edge
  EXPECT_EQ(at(70), 255);
}

TEST_F(CartoonDogTest, FineTextureStaysPaperInsteadOfSpeckle) {
  // Fur, foliage or sensor noise: a mid grey with a faint grain of +-6 levels, at preview
  // and at phone size. Hardly any of it may turn into black specks.
  for (int side : {480, 1800}) {
    SCOPED_TRACE(side);
    cv::Mat grain(side, side, CV_8UC4), out;
    cv::RNG rng(7);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const uint8_t v = cv::saturate_cast<uint8_t>(128 + rng.uniform(-6, 7));
        grain.at<cv::Vec4b>(y, x) = cv::Vec4b(v, v, v, 255);
      }
    dog_handle(grain, out);
    std::vector<cv::Mat> planes;
    cv::split(out, planes);
    EXPECT_LT(cv::countNonZero(planes[0] < 128), side * side / 1000);
    EXPECT_GT(cv::mean(planes[0])[0], 235);
  }
}

TEST_F(CartoonDogTest, TinyOrWrongPicturesPassUnchanged) {
  for (cv::Size size : {cv::Size(1, 9), cv::Size(9, 1), cv::Size(1, 1)}) {
    cv::Mat tiny(size, CV_8UC4, cv::Scalar(10, 20, 30, 40)), out;
    dog_handle(tiny, out);
    EXPECT_EQ(cv::norm(out, tiny, cv::NORM_INF), 0.0);
  }
  cv::Mat threeBytes(8, 8, CV_8UC3, cv::Scalar(1, 2, 3)), out;
  dog_handle(threeBytes, out);
  EXPECT_EQ(out.type(), CV_8UC3);
  const kit::Image one = kit::Image::filled(1, 7, kit::RGBA8{9, 9, 9, 255});
  EXPECT_EQ(std::make_shared<CartoonDog>()->processImageInstantly(one).pixelAt(0, 3), (kit::RGBA8{9, 9, 9, 255}));
  EXPECT_TRUE(std::make_shared<CartoonDog>()->processImageInstantly(kit::Image()).isEmpty());
}

TEST_F(CartoonDogTest, QuarterTurnsMatchOpenCV) {
  cv::Mat source(5, 7, CV_8UC4);
  cv::randu(source, 0, 255);
  for (int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    cv::Mat turned(7, 5, CV_8UC4, cv::Scalar::all(0)), want;
    ASSERT_TRUE(RGBRotate90(source, turned, direction));
    cv::rotate(source, want, direction == 1 ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
    EXPECT_EQ(cv::norm(turned, want, cv::NORM_INF), 0.0);
    // A destination given in the source's own shape takes the exchanged one.
    cv::Mat sameShape(5, 7, CV_8UC4, cv::Scalar::all(0));
    ASSERT_TRUE(RGBRotate90(source, sameShape, direction));
    EXPECT_EQ(cv::norm(sameShape, want, cv::NORM_INF), 0.0);
  }
  // Nothing happens for other byte sizes, empty images or another direction.
  cv::Mat small(3, 3, CV_8UC4, cv::Scalar::all(7)), empty;
  EXPECT_FALSE(RGBRotate90(source, small, 1));
  EXPECT_EQ(small.at<cv::Vec4b>(1, 1), cv::Vec4b(7, 7, 7, 7));
  EXPECT_FALSE(RGBRotate90(empty, small, 1));
  EXPECT_FALSE(RGBRotate90(source, empty, 1));
  cv::Mat turned(7, 5, CV_8UC4);
  EXPECT_FALSE(RGBRotate90(source, turned, 2));
}
