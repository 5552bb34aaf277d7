/*
 * Tests QVFaceHandle, which holds one picture, runs a face detector on it, turns the features into
 * integer face, eye and mouth boxes, and renders beautification through an entry-point table and a
 * GPU smoothing hook. Scripted detectors, a recording entry-point table and a subclass that counts
 * smoothing passes let the tests check box arithmetic, dropped detections after setImage, the
 * order of render calls, and FaceBeautify's two types. Other tests load the generated resources,
 * refuse malformed files, and run the real OpenCV cascades and the full pipeline on the opencv-doc
 * photographs, skipping when those are absent. Tests that touch the engine's global state reset it
 * around themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine/face/FaceAlgorithm.h"
#include "app/engine/face/FaceBeautify.h"
#include "app/engine/face/FaceDetector.h"
#include "app/engine/face/QVFaceHandle.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include <opencv2/imgproc.hpp>
#include "tests/support/TestEnv.h"

namespace {

// Install locations of opencv-doc's sample photographs; tests that need them skip when the files
// are absent.
const char* kPhotos = "/usr/share/doc/opencv-doc/examples/data";
const char* kDocImages = "/usr/share/doc/opencv-doc/opencv4/html";

kit::Image photo(const std::string& path) {
  // A missing file yields an empty image instead of a decode error, and callers turn that into a
  // skip.
  return std::filesystem::exists(path) ? kit::decodeImageFile(path) : kit::Image{};
}

// One skin-like colour everywhere; the content does not matter to the scripted detectors.
kit::Image plain(int w, int h) { return kit::Image::filled(w, h, kit::RGBA8{190, 140, 120, 255}); }

// Writes the entry points it is given instead of running them.
class RecordingEntryPoints : public FaceEntryPoints {
 public:
  std::vector<std::string> calls;
  // Eye and flash start at -9, so a recorded 0 can be told from a call that never happened.
  double lastTemperature = 0, lastEye = -9, lastFlash = -9;
  void enlargeEye2(const unsigned char*, unsigned char*, int, int, _Rect, _Rect, double s) override {
    // The amount is kept so a test can check that 0 still reaches the warp.
    calls.push_back("eye"), lastEye = s;
  }
  void slimFace(const unsigned char*, unsigned char*, int, int, _Rect, double, int flag) override {
    calls.push_back("slim" + std::to_string(flag));
  }
  void faceFlash(unsigned char*, int, int, int mode, double s) override {
    calls.push_back("flash" + std::to_string(mode)), lastFlash = s;
  }
  void globalWhiten(unsigned char*, int, int, double) override { calls.push_back("whiten"); }
  void justWhitenFace(unsigned char*, int, int, _Rect, _Rect, _Rect, _Rect, double, double) override {
    calls.push_back("whitenFace");
  }
  void destroyMaskImage() override { calls.push_back("dropMask"); }
  void imageTemperature(unsigned char*, int, int, double v) override {
    calls.push_back("temperature"), lastTemperature = v;
  }
};

// Counts GPU smoothing passes instead of running them (each has no result: the render
// goes on from the original pixels).
class CountingHandle : public QVFaceHandle {
 public:
  using QVFaceHandle::QVFaceHandle;
  int smoothings = 0;

 protected:
  // Only the count is checked; returning false lets rendering go on unsmoothed.
  bool smoothWithLockHeld(double) override {
    ++smoothings;
    return false;
  }
};

// One face at (100, top 50) of 200 x 240 with eyes and mouth, in bottom-left coordinates
// of a picture H high.
FaceFeature fixedFace(int H, bool withEyes = true) {
  FaceFeature f;
  // Bounds use bottom-left coordinates: y = H - 50 - 240 puts the box's top 50 pixels below the
  // picture's top, and x = 100.7 checks that boxes truncate to 100.
  f.bounds = cv::Rect2d(100.7, H - 50 - 240, 200, 240);
  if (withEyes) {
    f.hasLeftEyePosition = f.hasRightEyePosition = f.hasMouthPosition = true;
    f.leftEyePosition = {150.6, H - 130.0};
    f.rightEyePosition = {250.2, H - 131.0};
    f.mouthPosition = {200.0, H - 240.0};
  }
  return f;
}

class QVFaceHandleTest : public kit_test::KitTest {};

}  // namespace

TEST_F(QVFaceHandleTest, BoxesFollowTheDetectorsFeatures) {
  const int H = 480;
  QVFaceHandle handle(plain(400, H));
  handle.setDetector([&](const cv::Mat& m) {
    EXPECT_EQ(m.rows, H);
    // The two faces are identical, so the boxes are the same whichever one the handle takes.
    return std::vector<FaceFeature>{fixedFace(H), fixedFace(H)};
  });
  EXPECT_FALSE(handle.done());
  handle.detectHumanFace();
  EXPECT_TRUE(handle.done());
  const _Rect face = handle.faceRc();
  // After flipping, the top is H - (H - 290) - 240 = 50, and x = trunc(100.7) = 100.
  EXPECT_EQ(std::vector<int>({face.x, face.y, face.width, face.height}), std::vector<int>({100, 50, 200, 240}));
  // eh = trunc(240 * 0.16) = 38, ew = 76; eyes use H - 2, the mouth H - 1.
  const _Rect left = handle.leftEyeRc(), right = handle.rightEyeRc(), mouth = handle.mouthRc();
  EXPECT_EQ(std::vector<int>({left.x, left.y, left.width, left.height}),
            std::vector<int>({int(150.6 - 38), int((H - 2) - (H - 130.0) - 19), 76, 38}));
  EXPECT_EQ(right.x, int(250.2 - 38));
  EXPECT_EQ(right.y, int((H - 2) - (H - 131.0) - 19));
  // mw = trunc(200 * 0.4) = 80, mh = 38.
  EXPECT_EQ(std::vector<int>({mouth.x, mouth.y, mouth.width, mouth.height}),
            std::vector<int>({200 - 40, int((H - 1) - (H - 240.0) - 19), 80, 38}));
  EXPECT_TRUE(handle.faceFound());

  // A face without eye positions sets the face only; an eye box off the top edge keeps
  // the face but is no found face.
  handle.setDetector([&](const cv::Mat&) { return std::vector<FaceFeature>{fixedFace(H, false)}; });
  handle.detectFace();
  EXPECT_EQ(handle.faceRc().width, 200);
  EXPECT_EQ(handle.leftEyeRc().width, 0);
  EXPECT_TRUE(handle.faceFound());
  handle.setDetector([&](const cv::Mat&) {
    FaceFeature f = fixedFace(H);
    f.leftEyePosition.y = H - 5.0;
    return std::vector<FaceFeature>{f};
  });
  handle.detectFace();
  // An eye at H - 5 gives (H - 2) - (H - 5) - 19 = -16, which is off the top.
  EXPECT_LT(handle.leftEyeRc().y, 0);
  EXPECT_FALSE(handle.faceFound());
  // No face at all.
  handle.setDetector([](const cv::Mat&) { return std::vector<FaceFeature>{}; });
  handle.detectFace();
  EXPECT_EQ(handle.faceRc().width, 0);
  EXPECT_FALSE(handle.faceFound());
}

TEST_F(QVFaceHandleTest, DetectionForAReplacedImageIsDropped) {
  QVFaceHandle handle(plain(400, 480));
  const unsigned before = handle.generation();
  handle.setDetector([&](const cv::Mat&) {
    // setImage inside the detector bumps the generation, so the features returned here belong to
    // an image the handle no longer holds.
    handle.setImage(plain(300, 300));  // the image changes while the detector runs
    return std::vector<FaceFeature>{fixedFace(480)};
  });
  handle.detectFace();
  EXPECT_EQ(handle.generation(), before + 1);
  EXPECT_FALSE(handle.done()) << "the boxes were for the old image";
  // The dropped result leaves the boxes empty.
  EXPECT_EQ(handle.faceRc().width, 0);
}

TEST_F(QVFaceHandleTest, RenderPathsCallTheEntryPointsInOrder) {
  auto entry = std::make_shared<RecordingEntryPoints>();
  CountingHandle handle(plain(400, 480));
  // The handle calls the recording table instead of the engine, so only names and amounts are
  // captured.
  handle.setEntryPoints(entry);

  // No face: smoothing, whole-picture whitening, then the blue lift of -(c^2.5).
  handle.processImage(0.3, 0.4, 0.5, 0.2, 0.25, 0.5, false);
  EXPECT_EQ(entry->calls, (std::vector<std::string>{"whiten", "temperature"}));
  // The worked value is -(0.5^2.5), about -0.1768, within 1e-12.
  EXPECT_NEAR(entry->lastTemperature, -std::pow(0.5, 2.5), 1e-12);
  EXPECT_EQ(handle.smoothings, 1);

  // A face: whitening of the face, eyes, slimming, flash (mode 1).
  handle.setDetector([](const cv::Mat&) { return std::vector<FaceFeature>{fixedFace(480)}; });
  // Detection now finds one face, so the next render takes the face path.
  handle.detectFace();
  entry->calls.clear();
  handle.processImage(0.3, 0.4, 0.5, 0.0, 0.0, 0.7, false);
  EXPECT_EQ(entry->calls, (std::vector<std::string>{"whitenFace", "eye", "slim0", "flash1"}));
  EXPECT_EQ(entry->lastEye, 0.0) << "0 still runs the warp";
  EXPECT_EQ(handle.smoothings, 2);

  // A partial update reuses the smoothed pixels: no GPU pass. Negative amounts and a
  // flash of 0 skip their steps.
  entry->calls.clear();
  handle.processImage(0.0, 0.4, 0.5, -1, -1, 0.7, true);
  EXPECT_EQ(entry->calls, (std::vector<std::string>{"whitenFace"}));
  // The count stays at 2 because the partial update reuses the pixels smoothed by the previous
  // full render.
  EXPECT_EQ(handle.smoothings, 2);
  EXPECT_EQ(handle.handledImage().pixelWidth(), 400);
  // The rendered picture keeps the input's width and comes back upright.
  EXPECT_EQ(handle.handledImage().orientation(), kit::ImageOrientation::Up);

  // setImage drops the engine's skin mask.
  entry->calls.clear();
  handle.setImage(plain(200, 200));
  // destroyMaskImage is the only entry point called, and the handled image takes the new 200-pixel
  // width at once.
  EXPECT_EQ(entry->calls, (std::vector<std::string>{"dropMask"}));
  EXPECT_EQ(handle.handledImage().pixelWidth(), 200);
}

TEST_F(QVFaceHandleTest, FaceBeautifyTypeZeroNeverDetects) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    int detections = 0;
    auto entry = std::make_shared<RecordingEntryPoints>();
    FaceBeautify beautify(type);
    // The hook runs on the handle FaceBeautify creates and installs the recording table and a
    // counting detector before any rendering.
    beautify.setHandleSetup([&](QVFaceHandle& handle) {
      handle.setEntryPoints(entry);
      handle.setDetector([&](const cv::Mat&) {
        ++detections;
        return std::vector<FaceFeature>{fixedFace(480)};
      });
    });
    kit::Image out = beautify.processImageInstantly(plain(400, 480));
    ASSERT_EQ(out.pixelWidth(), 400);
    // Type 1 detects once; type 0 never calls the detector.
    EXPECT_EQ(detections, type == 1 ? 1 : 0);
    if (type == 0) {
      // Type 0 renders the whole-picture path and then drops the mask.
      EXPECT_EQ(entry->calls, (std::vector<std::string>{"whiten", "temperature", "dropMask"}));
    } else {
      EXPECT_EQ(entry->calls, (std::vector<std::string>{"whitenFace", "eye", "slim0", "flash1", "dropMask"}));
      // Type 1 passes eye amount 0.2 and flash amount 0.3 to the entry points.
      EXPECT_DOUBLE_EQ(entry->lastEye, 0.2);
      EXPECT_DOUBLE_EQ(entry->lastFlash, 0.3);
    }
  }
}

TEST_F(QVFaceHandleTest, TheGeneratedResourcesLoadAndBadFilesAreRefused) {
  face_reset_all_for_testing();
  // After the reset, prepareFaceDetection must load the generated resources, and the detector must
  // then report ready.
  EXPECT_TRUE(QVFaceHandle::prepareFaceDetection());
  EXPECT_TRUE(QVFaceHandle::detectorReady());
  const std::string bmp = dirs().file("short.bmp"), raw = dirs().file("short.raw");
  std::vector<uint8_t> header(1078, 0);
  // A bitmap header is written with no pixel rows after it.
  header[0] = 'B', header[1] = 'M', header[10] = 0x36, header[11] = 0x04, header[18] = 64, header[22] = 64;
  ASSERT_TRUE(kit::writeFileAtomic(bmp, header));
  // The raw file has 127 * 198 bytes: one row short of the 127 x 199 the slimming map needs, and
  // no bitmap header.
  ASSERT_TRUE(kit::writeFileAtomic(raw, std::vector<uint8_t>(127 * 198)));
  EXPECT_FALSE(QVFaceHandle::loadRawBitmapFile(bmp, kEyeSpeedMap)) << "rows missing";
  EXPECT_FALSE(QVFaceHandle::loadRawBitmapFile(raw, kEyeSpeedMap)) << "not a bitmap";
  EXPECT_FALSE(QVFaceHandle::loadRawFile(raw, kSlimSpeedMap, 127, 199)) << "one row short";
  // An empty path is refused too.
  EXPECT_FALSE(QVFaceHandle::loadRawFile("", kSlimSpeedMap, 127, 199));
  // A mask path that does not exist is refused.
  EXPECT_FALSE(QVFaceHandle::loadMaskFile("Face/none.jpg", kFaceShapeMask));
  face_reset_all_for_testing();
}

TEST_F(QVFaceHandleTest, RealDetectorFindsThePortraitsFaceAndEyesInsideIt) {
  auto detector = FaceDetector::shared();
  ASSERT_NE(detector, nullptr) << "the opencv-data cascades are installed by scripts/install-deps";
  struct Case {
    std::string path;
    bool eyes;
  };
  const Case cases[] = {{std::string(kDocImages) + "/face_swapped.jpg", true},
                        {std::string(kPhotos) + "/messi5.jpg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const kit::Image image = photo(c.path);
    // GTEST_SKIP leaves the whole test, so a missing first photo skips the second case too.
    if (image.isEmpty()) GTEST_SKIP() << "opencv-doc's photographs are not installed";
    cv::Mat rgba(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<uint8_t*>(image.rgba()));
    // At its own size and as a large photo (found on the scaled-down copy).
    for (double scale : {1.0, 3264.0 / std::max(rgba.cols, rgba.rows)}) {
      cv::Mat input;
      cv::resize(rgba, input, cv::Size(), scale, scale, cv::INTER_LINEAR);
      const std::vector<FaceFeature> faces = detector->featuresInImage(input);
      ASSERT_FALSE(faces.empty()) << "scale " << scale;
      const FaceFeature& f = faces.front();
      // The face must be wider than 3 per cent of the input and lie within it horizontally.
      EXPECT_GT(f.bounds.width, input.cols * 0.03);
      EXPECT_GE(f.bounds.x, 0);
      EXPECT_LE(f.bounds.x + f.bounds.width, input.cols);
      if (c.eyes) {
        ASSERT_TRUE(f.hasLeftEyePosition && f.hasRightEyePosition) << "scale " << scale;
        for (cv::Point2d eye : {f.leftEyePosition, f.rightEyePosition}) {
          EXPECT_TRUE(f.bounds.contains(eye)) << eye;
          EXPECT_GT(eye.y, f.bounds.y + f.bounds.height / 2) << "eyes in the upper half (bottom-left origin)";
        }
        // The left eye lies in an earlier column than the right eye.
        EXPECT_LT(f.leftEyePosition.x, f.rightEyePosition.x);
      }
    }
  }
}

TEST_F(QVFaceHandleTest, BeautifiesARealPortrait) {
  const kit::Image portrait = photo(std::string(kDocImages) + "/face_swapped.jpg");
  if (portrait.isEmpty()) GTEST_SKIP() << "opencv-doc's photographs are not installed";
  // Global engine state is cleared before and after, so masks and maps from earlier tests cannot
  // carry in or out.
  face_reset_all_for_testing();
  QVFaceHandle handle(portrait);
  handle.detectHumanFace();
  ASSERT_TRUE(handle.faceFound());
  const _Rect face = handle.faceRc();
  // The face editor's strongest settings, then the catalogue's automatic amounts.
  handle.processImage(0.5, 0.8, 0.9, 0.5, 0.5, 0.5, false);
  const kit::Image strong = handle.handledImage();
  handle.processImage(0.3, 0.4, 0.5, 0.2, 0.25, 0.7, false);
  const kit::Image mild = handle.handledImage();
  ASSERT_EQ(strong.pixelWidth(), portrait.pixelWidth());
  ASSERT_EQ(strong.pixelHeight(), portrait.pixelHeight());
  // Looked at by eye: before, strong, mild side by side.
  const int w = portrait.pixelWidth(), h = portrait.pixelHeight();
  // The sheet is three pictures wide: row y of picture i starts at (y * 3w + i * w) * 4.
  std::vector<uint8_t> sheet(size_t(w) * 3 * h * 4);
  for (int i = 0; i < 3; ++i) {
    const kit::Image& img = i == 0 ? portrait : i == 1 ? strong : mild;
    for (int y = 0; y < h; ++y)
      std::copy(img.rgba() + size_t(y) * w * 4, img.rgba() + size_t(y + 1) * w * 4, sheet.data() + (size_t(y) * w * 3 + size_t(i) * w) * 4);
  }
  // The sheet goes to the working directory for a person to inspect; the checks below do not read
  // it.
  kit::writeFileAtomic("face_beautify_sheet.png", kit::encodePNG(kit::Image::fromRGBA(std::move(sheet), w * 3, h)));
  // The forehead got lighter and smoother.
  auto cheek = [&](const kit::Image& img) {
    double sum = 0, sq = 0;
    int n = 0;
    // The band covers 12 to 24 per cent of the face height and 35 to 65 per cent of its width.
    for (int y = face.y + face.height * 12 / 100; y < face.y + face.height * 24 / 100; ++y)
      for (int x = face.x + face.width * 35 / 100; x < face.x + face.width * 65 / 100; ++x) {
        const kit::RGBA8 c = img.pixelAt(x, y);
        // Luma uses the 0.299, 0.587 and 0.114 weights; the lambda returns the mean and the
        // standard deviation, sqrt(E[v^2] - E[v]^2).
        const double v = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        sum += v, sq += v * v, ++n;
      }
    return std::pair{sum / n, std::sqrt(sq / n - (sum / n) * (sum / n))};
  };
  // The strong settings must raise the band's mean luma by more than 8 and lower its spread.
  EXPECT_GT(cheek(strong).first, cheek(portrait).first + 8);
  EXPECT_LT(cheek(strong).second, cheek(portrait).second);
  face_reset_all_for_testing();
}

TEST_F(QVFaceHandleTest, ReshapeAtTheCataloguesAmountsMovesTheFaceVisibly) {
  // A picture whose red byte tells the column it came from: the generated speed maps at
  // the face-shape look's amounts (0.2 eyes, 0.25 slimming) must move the cheeks inwards
  // and the eye's sides outwards by a few per cent of the box, not by a pixel or two.
  face_reset_all_for_testing();
  // Loads the generated eye and slimming maps into the engine after the reset.
  ASSERT_TRUE(QVFaceHandle::loadRawBitmapFile(kit::Paths::resource("enlarge_eye_tmpl_n.bmp"), kEyeSpeedMap));
  ASSERT_TRUE(QVFaceHandle::loadRawFile(kit::Paths::resource("distort_curve_n.raw"), kSlimSpeedMap, 127, 199));
  const int w = 600, h = 600;
  std::vector<unsigned char> src(size_t(w) * h * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[(size_t(y) * w + size_t(x)) * 4] = static_cast<unsigned char>(x * 255 / (w - 1));
  auto sourceColumn = [&](const std::vector<unsigned char>& out, int x, int y) {
    // Inverting the encoding recovers a source column to within about 2.35 columns, the width of
    // one byte level.
    return out[(size_t(y) * w + size_t(x)) * 4] * (w - 1) / 255.0;
  };
  const _Rect face{150, 100, 300, 300};
  std::vector<unsigned char> slim = src;
  Java_com_quorvane_face_Algorithm_nativeSlimFace(src.data(), slim.data(), w, h, face, 0.25, 0);
  // jaw = 100 + 30 + int(0.6 * 375) = 355.
  const int jaw = face.y + face.height / 10 + int(0.6 * (face.height * 1.25));
  const double leftCheek = face.x + face.width / 4, rightCheek = face.x + 3 * face.width / 4;
  // The left cheek at column 225 must read from left of 225 - 9 = 216, and the right cheek at 375
  // from right of 384.
  EXPECT_LT(sourceColumn(slim, int(leftCheek), jaw), leftCheek - 0.03 * face.width) << "drawn in from the left";
  EXPECT_GT(sourceColumn(slim, int(rightCheek), jaw), rightCheek + 0.03 * face.width) << "and from the right";

  const _Rect left{180, 200, 80, 40}, right{340, 200, 80, 40};
  std::vector<unsigned char> eyes = src;
  Java_com_quorvane_face_Algorithm_nativeEnlargeEye2(src.data(), eyes.data(), w, h, left, right, 0.2);
  // middle = 220, inner = 200 and outer = 240; the 2 per cent margin is 1.6 columns.
  const int middle = left.y + left.height / 2;
  const double inner = left.x + left.width / 4, outer = left.x + 3 * left.width / 4;
  EXPECT_GT(sourceColumn(eyes, int(inner), middle), inner + 0.02 * left.width) << "the eye's side pushed out";
  EXPECT_LT(sourceColumn(eyes, int(outer), middle), outer - 0.02 * left.width) << "on both sides";
  face_reset_all_for_testing();
}
