/*
 * Runs AutoFilter end to end on synthetic pictures with a scripted face detector and checks which
 * path it takes. A dark landscape gets HSV tone mapping, and an evenly lit one gets auto-contrast
 * plus saturation 0.1. A picture with a face, or any picture once the front-camera query says yes,
 * gets the portrait path. Expected outputs are rebuilt from the same CPU helpers on the converted
 * record and compared on colour bytes only.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "app/engine/cpu/PixelBasics.h"
#include "app/engine/cpu/ToneMapping.h"
#include "app/engine/face/AutoFilter.h"
#include "app/engine/face/QVFaceHandle.h"
#include "tests/support/TestEnv.h"

namespace {

// A soft textured picture of a given brightness (bytes scaled by `gain`).
kit::Image picture(double gain, int w = 160, int h = 120) {
  // Each byte is a smooth ramp scaled by gain and saturated at 255, so 0.35 gives a dark picture
  // and 1.0 an evenly lit one; alpha stays 255.
  cv::Mat m(h, w, CV_8UC4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.at<cv::Vec4b>(y, x) = cv::Vec4b(cv::saturate_cast<uint8_t>((60 + x) * gain),
                                        cv::saturate_cast<uint8_t>((80 + y) * gain),
                                        cv::saturate_cast<uint8_t>((100 + (x + y) / 3) * gain), 255);
  return kit::Image::fromBytes(m.data, w, h, m.step, kit::PixelLayout::RGBA, 1.0, kit::ImageOrientation::Up);
}

FaceFeature faceIn(int H) {
  FaceFeature f;
  // Bounds use bottom-left coordinates: y = H - 20 - 60 puts the 60-pixel box 20 pixels below the
  // picture's top.
  f.bounds = cv::Rect2d(40, H - 20 - 60, 60, 60);
  return f;
}

bool samePixels(const kit::Image& a, const kit::Image& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x) {
      const kit::RGBA8 p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      // Alpha is skipped, so only r, g and b decide equality.
      if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
    }
  return true;
}

class AutoFilterTest : public kit_test::KitTest {
 protected:
  void TearDown() override {
    // The front-camera query is static, so it is cleared after each test or it would carry into
    // the next.
    AutoFilter::setFrontCameraQuery(nullptr);
    KitTest::TearDown();
  }

  // Runs the filter with a detector that finds `faces` faces; counts detections.
  kit::Image run(const kit::Image& input, int faces) {
    auto filter = std::make_shared<AutoFilter>();
    // The setup runs on the handle the filter creates, and the detector counts every call into the
    // fixture until a test resets the count.
    filter->setHandleSetup([this, faces](QVFaceHandle& handle) {
      handle.setDetector([this, faces](const cv::Mat& m) {
        ++detections;
        std::vector<FaceFeature> found;
        for (int i = 0; i < faces; ++i) found.push_back(faceIn(m.rows));
        return found;
      });
    });
    return filter->processImageInstantly(input);
  }

  int detections = 0;
};

}  // namespace

TEST_F(AutoFilterTest, LandscapesAreToneMappedWhenDarkAndLiftedOtherwise) {
  {
    SCOPED_TRACE("dark: tone mapping on the value channel");
    const kit::Image dark = picture(0.35);
    const kit::Image out = run(dark, 0);
    EXPECT_EQ(detections, 1);
    ImagePtr record = CPUImageFilter::UIImage2Image(dark);
    // The expected pipeline below applies only because this picture is judged HDR.
    ASSERT_TRUE(is_hdr(record.get()));
    ImagePtr expected = makeImage(record->width, record->height, 4);
    image_filter_hdr_hsv(record.get(), expected.get(), 25, 80);
    EXPECT_TRUE(samePixels(out, CPUImageFilter::Image2UIImage(expected.get())));
  }
  {
    SCOPED_TRACE("even light: auto-contrast and a little saturation");
    const kit::Image mid = picture(1.0);
    const kit::Image out = run(mid, 0);
    ImagePtr record = CPUImageFilter::UIImage2Image(mid);
    ASSERT_FALSE(is_hdr(record.get()));
    ImagePtr expected = makeImage(record->width, record->height, 4);
    imageAutoContrast(record.get(), expected.get());
    image_saturation(expected.get(), 0.1f);
    EXPECT_TRUE(samePixels(out, CPUImageFilter::Image2UIImage(expected.get())));
  }
  // A filter given no input returns an empty image from main.
  EXPECT_TRUE(std::make_shared<AutoFilter>()->main().isEmpty());
}

TEST_F(AutoFilterTest, PortraitsAreSmoothedAndWhitened) {
  const kit::Image input = picture(0.35);
  const kit::Image landscape = run(input, 0);
  {
    SCOPED_TRACE("a face found");
    detections = 0;
    const kit::Image out = run(input, 1);
    EXPECT_EQ(detections, 1);
    ASSERT_EQ(out.pixelWidth(), 160);
    EXPECT_FALSE(samePixels(out, landscape));
    // Whitening lifts, it never darkens much; it does not tone-map the shadows away.
    const kit::RGBA8 before = input.pixelAt(80, 60), after = out.pixelAt(80, 60);
    EXPECT_GE(after.g + 3, before.g);
    // Green at the centre may fall at most 3 below the input and must stay under the landscape's
    // value plus 40.
    EXPECT_LT(after.g, landscape.pixelAt(80, 60).g + 40);
  }
  {
    SCOPED_TRACE("the front camera: a portrait without looking for a face");
    AutoFilter::setFrontCameraQuery([] { return true; });
    detections = 0;
    const kit::Image out = run(input, 0);
    // With the query true, the detector is never called, yet the portrait path still runs.
    EXPECT_EQ(detections, 0);
    EXPECT_FALSE(samePixels(out, landscape));
  }
}
