// Shared pieces of the collage surface tests: a style model with fixed cells, a factory
// stand-in that hands out photos and records the notices, frame files with chosen
// insets, real photographs, and a fixture with the collage queues running on a window.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/collage/DIYFileManager.h"
#include "app/collage/DIYPuzzleMangerController.h"
#include "app/collage/NinePatch.h"
#include "app/collage/PuzzleModelstyleControlDelegate.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/imageFrameCacheArrary.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PngChunk.h"
#include "tests/platform/ui/views/UiTestSupport.h"
#include "tests/support/Waits.h"

namespace surface_test {

// Cells, photos, filters and frames as the test sets them; the shuffle does nothing.
struct FakeModel : PuzzleModelstyleControlDelegate {
  // These four vectors run in parallel per cell, and `addCell` appends one entry to each.
  std::vector<ShufflePhotoRectPtr> rects;
  std::vector<ShufflePhotoFramePtr> frames;
  // A photo index of -1 means an empty cell; `FakeFactory` returns an empty image for it.
  std::vector<int> photos;
  std::vector<int> filters;
  ShuffleStylePaperPtr paper;
  ShufflePhotoFramePtr styleFrame;
  kit::Rect puzzleFrame{0, 0, 320, 514};
  kit::Size contentSize{320, 514};
  int controlType = kFreeCells;
  int contentStyle = 0;
  bool useFilterDefault = true;
  // Waterfall: cells stacked in one column, restacked by exChangPhotoIndexAndSecond.
  double gap = 0;

  int getStyleEnum() override { return 0; }
  std::string getStyleName() override { return "fake"; }
  void RandomProcess() override {}
  void RandomProcessFilter() override {}
  int getPuzzlePhotoNum() override { return int(rects.size()); }
  kit::Rect getPuzzleFrame() override { return puzzleFrame; }
  kit::Size getContentSize() override { return contentSize; }
  int getContentSyle() override { return contentStyle; }
  ShuffleStylePaperPtr getRandomStylePaper() override { return paper; }
  ShufflePhotoRectPtr getRandomPhotoRectByIndex(int i) override { return at(rects, i); }
  ShufflePhotoFramePtr getRandomPhotoFrameByIndex(int i) override { return at(frames, i); }
  ShufflePhotoFramePtr getRandomStyleFrame() override { return styleFrame; }
  // Out-of-range cells read as photo -1 and filter 0.
  int getRandomPhotoIndexByIndex(int i) override { return i >= 0 && i < int(photos.size()) ? photos[size_t(i)] : -1; }
  int getRandomPhotoFilterByIndex(int i) override { return i >= 0 && i < int(filters.size()) ? filters[size_t(i)] : 0; }
  int getCurruntFilterTYpe() override { return 1; }
  bool defaultUseFilter() override { return useFilterDefault; }
  void exChangeFilterAndSecond(int a, int b) override {
    if (a >= 0 && b >= 0 && a < int(filters.size()) && b < int(filters.size())) std::swap(filters[size_t(a)], filters[size_t(b)]);
  }
  // Swaps the two photos and the two cell sizes, keeps the cell order, then `restack` recomputes
  // every centre.
  void exChangPhotoIndexAndSecond(int a, int b) override {
    std::swap(photos[size_t(a)], photos[size_t(b)]);
    kit::Size sa = rects[size_t(a)]->size(), sb = rects[size_t(b)]->size();
    rects[size_t(a)]->setSize(sb);
    rects[size_t(b)]->setSize(sa);
    restack();
  }
  int getControlType() override { return controlType; }
  bool needUseForControl() override { return false; }
  bool needExchangeImage() override { return true; }

  // Places the cells one under another from the top, keeping their sizes.
  void restack() {
    // With gap 4 and 312 x 300 cells, the centres come out (160, 154), (160, 458) and so on.
    double y = gap;
    for (auto& r : rects) {
      const kit::Size s = r->size();
      r->setCenter({s.width / 2 + gap, y + s.height / 2});
      y += s.height + gap;
    }
  }
  // Takes a top-left rectangle and stores it as centre plus size. The default frame is a 1-point
  // white border, which the cell tests see as insets of 1 on each side.
  void addCell(kit::Rect frame, int photo, int filter = 0, ShufflePhotoFramePtr f = nullptr) {
    if (!f) f = border(1, kit::Color::white());
    rects.push_back(std::make_shared<ShufflePhotoRect>(
        kit::Point{frame.x() + frame.width() / 2, frame.y() + frame.height() / 2}, frame.size, 0.f, 0.f));
    frames.push_back(f);
    photos.push_back(photo);
    filters.push_back(filter);
  }
  // A border-style frame with the given width and colour.
  static ShufflePhotoFramePtr border(double width = 2, kit::Color c = kit::Color::white()) {
    auto f = std::make_shared<ShufflePhotoFrame>();
    f->setFrame_tyle(ShufflePhotoFrame::kBorder);
    f->setFrame_width(float(width));
    f->setFrame_color(c);
    return f;
  }
  // An image frame that refers to a frame file by name, such as one written by `putFrame`.
  static ShufflePhotoFramePtr imageFrame(const std::string& name) {
    auto f = std::make_shared<ShufflePhotoFrame>();
    f->setFrame_tyle(ShufflePhotoFrame::kImage);
    f->setFrameName(name);
    return f;
  }
  static ShuffleStylePaperPtr colorPaper(kit::Color c) {
    auto p = std::make_shared<ShuffleStylePaper>();
    p->setPaper_tyle(ShuffleStylePaper::kColor);
    p->setPaper_color(c);
    return p;
  }

 private:
  // An out-of-range index yields a default-constructed T, which is a null pointer for the shared
  // pointers used here.
  template <class T>
  static T at(const std::vector<T>& v, int i) {
    return i >= 0 && i < int(v.size()) ? v[size_t(i)] : T();
  }
};

// Records notices in the order they arrive. `filterNotices` is atomic and read with `load()`.
struct FakeFactory : PuzzleModelFactoryDegate {
  std::vector<kit::Image> images;
  std::vector<int> selected, cleared;
  std::atomic<int> filterNotices{0};
  void selectNotify(int cell) override { selected.push_back(cell); }
  void clearSelectNotify(int cell) override { cleared.push_back(cell); }
  void applyFilterNotify() override { ++filterNotices; }
  // Returns an empty image for -1 or any index past `images`.
  kit::Image getUIImageByIndex(int photo) override {
    return photo >= 0 && photo < int(images.size()) ? images[size_t(photo)] : kit::Image();
  }
};

// Arguments map to u0..u3 in top, left, bottom, right order, and `shadow` fills all of u4..u7.
inline NinePatch insets(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right, uint32_t shadow = 0) {
  NinePatch p;
  p.u0 = top, p.u1 = left, p.u2 = bottom, p.u3 = right;
  p.u4 = p.u5 = p.u6 = p.u7 = shadow;
  return p;
}

// Puts a frame file into Documents/DIY (downloaded materials win over the bundle's).
inline void putFrame(const std::string& name, const kit::Image& image, const NinePatch& p) {
  // The nine-patch data goes into a "npTc" chunk placed right after the PNG header. The file is
  // written atomically to the path `LoadDIYfilePath` gives for the name.
  auto png = kit::encodePNG(image);
  auto bytes = kit::insertPNGChunkAfterHeader(png, "npTc", ninepatch::encode(p));
  ASSERT_TRUE(kit::writeFileAtomic(DIYFileManager::LoadDIYfilePath(name), bytes));
}

// A photograph from the Debian packages, scaled so its long side is `longSide`; a
// generated picture when none is installed.
inline kit::Image photo(int i, int longSide = 640) {
  // `i` wraps modulo the 12 paths, so photos 0 and 12 are the same picture.
  static const char* kPaths[] = {
      "/usr/share/doc/opencv-doc/examples/data/fruits.jpg",
      "/usr/share/doc/opencv-doc/examples/data/messi5.jpg",
      "/usr/share/doc/opencv-doc/examples/data/butterfly.jpg",
      "/usr/share/doc/opencv-doc/examples/data/building.jpg",
      "/usr/share/doc/opencv-doc/examples/data/home.jpg",
      "/usr/share/doc/opencv-doc/examples/data/starry_night.jpg",
      "/usr/share/doc/opencv-doc/examples/data/squirrel_cls.jpg",
      "/usr/share/doc/opencv-doc/examples/data/baboon.jpg",
      "/usr/share/doc/opencv-doc/examples/data/orange.jpg",
      "/usr/share/doc/opencv-doc/examples/data/HappyFish.jpg",
      "/usr/share/doc/opencv-doc/examples/data/apple.jpg",
      "/usr/share/doc/opencv-doc/examples/data/aero1.jpg",
  };
  const char* path = kPaths[size_t(i) % std::size(kPaths)];
  kit::Image img;
  if (std::filesystem::exists(path)) img = kit::decodeImageFile(path).upright();
  // Fallback is a 400 x 300 picture whose red channel depends on `i` (the uint8_t wraps), so
  // different indices look different.
  if (img.isEmpty()) {
    std::vector<uint8_t> px(size_t(400 * 300 * 4));
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        uint8_t* p = &px[size_t((y * 400 + x) * 4)];
        p[0] = uint8_t(40 * i + x / 2), p[1] = uint8_t(y * 255 / 300), p[2] = uint8_t(255 - x * 255 / 400), p[3] = 255;
      }
    img = kit::Image::fromRGBA(std::move(px), 400, 300);
  }
  // Only shrinks. The fallback with longSide 320 gives k = 0.8, so 320 x 240; with 640, k = 1.6
  // and the picture is left as is.
  const double k = double(longSide) / std::max(img.pixelWidth(), img.pixelHeight());
  if (k < 1) img = img.resized(int(img.pixelWidth() * k), int(img.pixelHeight() * k), kit::ResizeFilter::Area);
  return img;
}

// Lets both collage queues run dry and delivers what they hand to the main queue.
inline void drainCollageQueues() {
  // The second round catches work that the first round's main-queue deliveries put back on the
  // collage queues.
  for (int round = 0; round < 2; ++round) {
    auto done = std::make_shared<std::atomic<int>>(0);
    // One marker task per queue; the wait ends once both markers have run, that is, when the
    // counter reaches 2.
    QVPuzzleQueue::ResourceAddTask([done] { ++*done; });
    QVPuzzleQueue::AddTask([done] { ++*done; });
    EXPECT_TRUE(kit_test::waitUntil([done] { return done->load() == 2; })) << "the collage queues did not drain";
    // Runs the main loop until idle so results the collage tasks posted to the main queue are
    // delivered.
    kit::RunLoop::main().runUntilIdle();
  }
}

class SurfaceTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The queues are set up per test and torn down in `TearDown` only after a final drain.
    QVPuzzleQueue::Init();
    QVPuzzleQueue::ResourceInit();
    // Clears the frame cache so a frame that `putFrame` writes under a reused name is read from
    // its new file.
    imageFrameCacheArrary::defaultFrameArrary().removeAllFrameCacheData();
    Statistics::puzzleActionHelper().clear();
  }
  void TearDown() override {
    drain();
    QVPuzzleQueue::Destroy();
    QVPuzzleQueue::ResourceDestroy();
    imageFrameCacheArrary::defaultFrameArrary().removeAllFrameCacheData();
    UiTest::TearDown();
  }
  static void drain() { drainCollageQueues(); }
  // A controller for the model, its canvas in the window at the model's frame.
  std::unique_ptr<DIYPuzzleMangerController> makeController(std::shared_ptr<FakeModel> model, bool splite = false) {
    // The controller is sized by the model's cell count; `splite` chooses the waterfall view.
    auto c = std::make_unique<DIYPuzzleMangerController>(int(model->rects.size()), splite);
    c->setStyleControl(model);
    c->setDelegate(&factory);
    // The style control and the delegate must be set before `initController`. The layout runs once
    // the display view is in the window, and the drain delivers the photo loads.
    c->initController();
    window->addSubview(c->getDisplayView());
    c->layoutProcess(false);
    drain();
    return c;
  }
  // A long press on `from`, moved through `path`, released (or cancelled) at the end.
  void longPress(kit::Point from) {
    // Only presses and holds for 0.55 s; the moves and the release are left to the caller.
    down(from);
    advance(0.55);
  }
  void moveTo(kit::Point p) {
    // Each move is followed by 16 ms of clock, roughly one frame.
    move(p);
    advance(0.016);
  }

  // Tests fill `factory.images` before `makeController`, because the controller reads photos
  // through it.
  FakeFactory factory;
};

}  // namespace surface_test
