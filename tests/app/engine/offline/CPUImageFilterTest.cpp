/*
 * Tests for CPUImageFilter: queued operations that run one at a time in order and report on the
 * main loop, instant runs that bypass the delegate, the image-format converters and the scrambled
 * texture format. Journal records, under one mutex, the order in which NamedFilter operations
 * enter and leave main() on the worker side. Receiver collects each delivered result and whether
 * it arrived on the main thread. Each test blocks on the main run loop until the expected number
 * of results has arrived.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "app/engine/gpu/ScrambledTexture.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

namespace {

// Records the order in which operations enter and leave main().
struct Journal {
  // Guards lines, which workers append to while the test thread waits.
  std::mutex mutex;
  // Notified on every add so that waitFor rechecks its predicate.
  std::condition_variable changed;
  std::vector<std::string> lines;
  void add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
    changed.notify_all();
  }
  // True when `line` was added within the bounded real time.
  bool waitFor(const std::string& line, int ms) {
    std::unique_lock<std::mutex> lock(mutex);
    // Returns false if the line has not appeared by the deadline, so a test never blocks forever.
    return changed.wait_for(lock, std::chrono::milliseconds(ms),
                            [&] { return std::find(lines.begin(), lines.end(), line) != lines.end(); });
  }
};

// An operation whose main() returns a fixed result and writes enter/leave lines, optionally
// stalling inside main() to see whether another operation starts meanwhile.
class NamedFilter : public CPUImageFilter {
 public:
  NamedFilter(Journal& journal, std::string name, kit::Image result, std::string waitFor = {})
      : journal_(journal), name_(std::move(name)), result_(std::move(result)), waitFor_(std::move(waitFor)) {}
  kit::Image main() override {
    journal_.add("enter " + name_);
    // While this one runs, a concurrent queue would start the other one.
    if (!waitFor_.empty()) overlapped = journal_.waitFor(waitFor_, 50);
    journal_.add("leave " + name_);
    return result_;
  }
  bool overlapped = false;

 private:
  Journal& journal_;
  std::string name_;
  kit::Image result_;
  std::string waitFor_;
};

// Each result is stored with whether processFinished ran on the main thread, so delivery thread
// and count can be checked.
class Receiver : public CPUImageFilterDelegate {
 public:
  void processFinished(const kit::Image& result) override {
    onMain.push_back(kit::RunLoop::main().isMainThread());
    results.push_back(result);
  }
  std::vector<bool> onMain;
  std::vector<kit::Image> results;
};

// A one-pixel opaque image tagged with the given orientation.
kit::Image pixel(uint8_t r, uint8_t g, uint8_t b, kit::ImageOrientation o = kit::ImageOrientation::Up) {
  return kit::Image::filled(1, 1, kit::RGBA8{r, g, b, 255}).withOrientation(o);
}

class CPUImageFilterTest : public kit_test::KitTest {};

}  // namespace

TEST_F(CPUImageFilterTest, QueuedOperationsRunOneAtATimeInOrderAndReportOnTheMainLoop) {
  Journal journal;
  auto receiver = std::make_shared<Receiver>();
  const kit::Image red = pixel(255, 0, 0);
  // First stalls waiting for "enter second", so any overlap would put "enter second" before "leave
  // first" in the journal.
  auto first = std::make_shared<NamedFilter>(journal, "first", red, "enter second");
  auto second = std::make_shared<NamedFilter>(journal, "second", kit::Image());  // a nil result
  first->setDelegate(receiver);
  second->setDelegate(receiver);
  first->setInputImages({red});
  second->setInputImages({red});
  // Dropping the test's only handle still yields two results, which shows a queued operation
  // outlives its creator.
  first.reset();  // the queue keeps queued operations alive
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return receiver->results.size() == 2; }, 20));

  std::vector<std::string> expected = {"enter first", "leave first", "enter second", "leave second"};
  EXPECT_EQ(journal.lines, expected);
  EXPECT_FALSE(second->overlapped);
  EXPECT_TRUE(receiver->results[0].isSameImage(red));
  // A nil result from main() is still delivered, as an empty image.
  EXPECT_TRUE(receiver->results[1].isEmpty());
  EXPECT_EQ(receiver->onMain, (std::vector<bool>{true, true}));
}

TEST_F(CPUImageFilterTest, ADelegateGoneBeforeTheResultArrivesReceivesNothing) {
  Journal journal;
  bool delivered = false;
  struct Watcher : CPUImageFilterDelegate {
    explicit Watcher(bool& flag) : flag(flag) {}
    void processFinished(const kit::Image&) override { flag = true; }
    bool& flag;
  };
  auto watcher = std::make_shared<Watcher>(delivered);
  auto op = std::make_shared<NamedFilter>(journal, "op", pixel(1, 2, 3));
  op->setDelegate(watcher);
  op->setInputImages({pixel(1, 2, 3)});
  // Once the worker is done the result is posted but not yet delivered; releasing the watcher
  // before running the loop shows delivery does not keep the delegate alive.
  CPUImageFilter::waitUntilAllOperationsAreFinished();
  watcher.reset();  // the result is waiting on the main loop now
  kit::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(delivered);
}

TEST_F(CPUImageFilterTest, InstantRunsAnswerTheQueuedResultAndCallNoDelegate) {
  Journal journal;
  auto receiver = std::make_shared<Receiver>();
  const kit::Image green = pixel(0, 255, 0);
  auto op = std::make_shared<NamedFilter>(journal, "op", green);
  op->setDelegate(receiver);
  // The answer comes synchronously from main(); images() then holds just the one input given here.
  kit::Image instant = op->processImageInstantly(pixel(9, 9, 9));
  EXPECT_TRUE(instant.isSameImage(green));
  EXPECT_EQ(op->images().size(), 1u);
  kit::RunLoop::main().runUntilIdle();
  // An instant run posts nothing for the delegate to receive.
  EXPECT_TRUE(receiver->results.empty());

  op->setInputImages({pixel(9, 9, 9)});
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return receiver->results.size() == 1; }, 20));
  EXPECT_TRUE(receiver->results[0].isSameImage(instant));

  // The base operation answers nil; an operation as its own delegate runs its block.
  auto base = std::make_shared<CPUImageFilter>();
  EXPECT_TRUE(base->processImageInstantly(green).isEmpty());
  kit::Image fromBlock = green;
  base->setBlock([&](const kit::Image& result) { fromBlock = result; });
  base->setDelegate(base);
  base->setInputImages({green});
  // The block receives the base operation's empty result, so the loop ends once fromBlock has been
  // overwritten with it.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return fromBlock.isEmpty(); }, 20));
}

TEST_F(CPUImageFilterTest, ConvertersKeepTheirByteOrders) {
  // 2 x 1 stored bitmap: pixel 0 = (10, 20, 30), pixel 1 = (200, 100, 50), tagged Right.
  const uint8_t rgba[8] = {10, 20, 30, 255, 200, 100, 50, 255};
  kit::Image image = kit::Image::fromBytes(rgba, 2, 1, 0, kit::PixelLayout::RGBA, 1.0, kit::ImageOrientation::Right);

  // Pixels come out blue first, four bytes each, so (10, 20, 30) is stored as 30, 20, 10 and the
  // row stride is 2 × 4 = 8.
  ImagePtr record = CPUImageFilter::UIImage2Image(image);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->width, 2);
  EXPECT_EQ(record->height, 1);
  EXPECT_EQ(record->bpp, 4);
  EXPECT_EQ(record->stride, 8);
  EXPECT_EQ(record->orientation, static_cast<int>(kit::ImageOrientation::Right));
  const uint8_t bgr[6] = {30, 20, 10, 50, 100, 200};  // blue first
  EXPECT_EQ(0, std::memcmp(record->data, bgr, 3));
  EXPECT_EQ(0, std::memcmp(record->data + 4, bgr + 3, 3));

  // Zeroing the fourth byte still gives alpha 255 back, so that byte is not read.
  record->data[3] = 0;  // the fourth byte is ignored on the way back
  kit::Image back = CPUImageFilter::Image2UIImage(record.get());
  EXPECT_EQ(back.orientation(), kit::ImageOrientation::Right);
  EXPECT_EQ(back.scale(), 1.0);
  EXPECT_EQ(back.pixelAt(0, 0), (kit::RGBA8{10, 20, 30, 255}));
  EXPECT_EQ(back.pixelAt(1, 0), (kit::RGBA8{200, 100, 50, 255}));
  EXPECT_EQ(CPUImageFilter::UIImageCopy2UIImage(image).pixelAt(1, 0), (kit::RGBA8{200, 100, 50, 255}));

  // The OpenCV copy is red first, of the stored bitmap's size (not turned).
  cv::Mat mat = CPUImageFilter::IplImageFromUIImage(image);
  ASSERT_EQ(mat.type(), CV_8UC4);
  EXPECT_EQ(mat.cols, 2);
  EXPECT_EQ(mat.rows, 1);
  // The Mat keeps red-first order with alpha, unlike the blue-first record above.
  EXPECT_EQ(mat.at<cv::Vec4b>(0, 1), cv::Vec4b(200, 100, 50, 255));
  kit::Image fromMat = CPUImageFilter::UIImageFromIplImage(mat, kit::ImageOrientation::Down);
  EXPECT_EQ(fromMat.orientation(), kit::ImageOrientation::Down);
  EXPECT_EQ(fromMat.pixelAt(0, 0), (kit::RGBA8{10, 20, 30, 255}));
  // A three-channel Mat is refused and yields an empty image.
  EXPECT_TRUE(CPUImageFilter::UIImageFromIplImage(cv::Mat(2, 2, CV_8UC3), kit::ImageOrientation::Up).isEmpty());

  // Size in points: a scale-2 image of 4 x 2 pixels gives a 2 x 1 copy.
  kit::Image retina = kit::Image::filled(4, 2, kit::RGBA8{7, 7, 7, 255}, 2.0);
  // The copy is sized in points: 4 × 2 pixels at scale 2 give 2 columns by 1 row.
  cv::Mat small = CPUImageFilter::IplImageFromUIImage(retina);
  EXPECT_EQ(small.cols, 2);
  EXPECT_EQ(small.rows, 1);
  EXPECT_FALSE(CPUImageFilter::UIImage2Image(kit::Image()));
  EXPECT_TRUE(CPUImageFilter::IplImageFromUIImage(kit::Image()).empty());
}

TEST_F(CPUImageFilterTest, ScrambledTexturesRoundTripAndPlainFilesAreRefused) {
  kit::Image image = kit::Image::filled(3, 2, kit::RGBA8{1, 2, 3, 255}).flippedHorizontally();
  std::vector<uint8_t> stored = scrambled_texture::encode(image);
  ASSERT_GT(stored.size(), scrambled_texture::kHeaderSize);
  std::vector<uint8_t> png = kit::encodePNG(image);
  // Looks for a run of the PNG signature's bytes inside the encoded data; none should be found.
  EXPECT_EQ(std::search(stored.begin(), stored.end(), png.begin() + 1, png.begin() + 4), stored.end())
      << "the PNG signature must not show through";
  kit::Image decoded = scrambled_texture::decode(stored);
  ASSERT_FALSE(decoded.isEmpty());
  EXPECT_EQ(decoded.toBytes(kit::PixelLayout::RGBA), image.toBytes(kit::PixelLayout::RGBA));
  // Plain PNG bytes, a truncated stream and empty input all decode to an empty image.
  EXPECT_TRUE(scrambled_texture::decode(png).isEmpty());
  stored.resize(stored.size() / 2);
  EXPECT_TRUE(scrambled_texture::decode(stored).isEmpty());
  EXPECT_TRUE(scrambled_texture::decode({}).isEmpty());
}
