// Times the merges at 0.5, 2 and 8 megapixels (640 x 852, 1224 x 1632, 2448 x 3264) next
// to OpenCV's own operations on the same frames in the same run, and prints the median
// wall times, ours / peer, the target (no longer than the peer) and whether it was met:
//
//   night merge (id 13)  : levels + aligned merge + bilateral  vs cv::fastNlMeansDenoisingColoredMulti
//                          (middle frame, window 7, h 3, template 7, search 21)
//   night one frame (13) : the whole offline operation on one  vs cv::bilateralFilter d 9, sigmas 75
//                          photo, image in and image out          (on the same photo as three bytes)
//   HDR (id 12)          : aligned merge + tone mapping         vs cv::createMergeMertens()->process
//
// OpenCV and our code share OpenCV's worker threads; their number is printed first
// (OpenCV follows the CPU affinity: run under `taskset -c 2-7` on a shared machine).
// --quick: one repetition everywhere (the multi-frame peers above 1 megapixel always run once).
// --only night|one|hdr: only the seven-frame night rows, the one-frame rows or the HDR rows
// (the seven-frame night peer takes minutes at 8 megapixels).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "app/engine/cpu/FrameMerge.h"
#include "app/engine/cpu/ImageRecord.h"
#include "app/engine/cpu/ToneMapping.h"
#include "app/engine/offline/MultiFrameFilters.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"

namespace {

// Seven frames of a photo-like scene (BGRA), shifted a few pixels and noisy, as a dim
// hand-held burst would be.
std::vector<cv::Mat> burst(int w, int h) {
  cv::Mat base(h + 40, w + 40, CV_8UC3);
  cv::RNG rng(5);
  rng.fill(base, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(base, base, cv::Size(0, 0), 5.0);
  cv::normalize(base, base, 20, 140, cv::NORM_MINMAX);
  for (int i = 0; i < 30; ++i)
    cv::rectangle(base, cv::Rect(rng.uniform(0, w), rng.uniform(0, h), rng.uniform(20, w / 4), rng.uniform(20, h / 4)),
                  cv::Scalar(rng.uniform(0, 160), rng.uniform(0, 160), rng.uniform(0, 160)), cv::FILLED);
  const cv::Point shifts[7] = {{-7, 3}, {4, -5}, {2, 6}, {0, 0}, {-3, -4}, {9, 2}, {-5, 8}};
  std::vector<cv::Mat> frames;
  for (const cv::Point s : shifts) {
    cv::Mat f, noise(h, w, CV_16SC3), bgra;
    base(cv::Rect(20 + s.x, 20 + s.y, w, h)).convertTo(f, CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 12);
    f += noise;
    f.convertTo(f, CV_8UC3);
    cv::cvtColor(f, bgra, cv::COLOR_BGR2BGRA);
    frames.push_back(bgra);
  }
  return frames;
}

// Records over copies of the frames (the night merge levels them in place).
struct Records {
  std::vector<ImagePtr> owned;
  std::vector<Image*> frames;
  explicit Records(const std::vector<cv::Mat>& mats) {
    for (const cv::Mat& m : mats) {
      owned.push_back(makeImage(m.cols, m.rows, 4));
      m.copyTo(matOf(*owned.back()));
      frames.push_back(owned.back().get());
    }
  }
};

double medianMs(int reps, const std::function<void()>& prepare, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    prepare();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void row(const std::string& name, double ours, double peer) {
  std::printf("%-34s %10.1f ms %12.1f ms %8.3f  %-10s %s\n", name.c_str(), ours, peer, ours / peer, "ratio <= 1",
              ours <= peer ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
  // As in the program: this is the main thread, and the merges' worker threads run below it.
  kit::RunLoop::main().adoptCurrentThread();
  bool quick = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
  }
  auto wanted = [&](const char* rows) { return only.empty() || only == rows; };
  std::printf("OpenCV worker threads: %d\n", cv::getNumThreads());
  std::printf("%-34s %13s %15s %8s  %-10s %s\n", "row", "ours", "peer", "ratio", "target", "met");
  for (const cv::Size size : {cv::Size(640, 852), cv::Size(1224, 1632), cv::Size(2448, 3264)}) {
    const bool large = size.width > 1000;
    const int reps = quick ? 1 : large ? 3 : 7;
    const std::vector<cv::Mat> frames = burst(size.width, size.height);
    std::vector<cv::Mat> bgr(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) cv::cvtColor(frames[i], bgr[i], cv::COLOR_BGRA2BGR);
    const std::string tag = std::to_string(size.width) + " x " + std::to_string(size.height);

    std::unique_ptr<Records> records;
    auto fresh = [&] { records = std::make_unique<Records>(frames); };
    if (wanted("night")) {
      const double night = medianMs(reps, fresh, [&] {
        ImagePtr out(image_rudare_night(records->frames.data(), 7, -1, -1, 1.0));
        benchmark::DoNotOptimize(out.get());
      });
      const double nlm = medianMs(large ? 1 : reps, [] {}, [&] {
        cv::Mat out;
        cv::fastNlMeansDenoisingColoredMulti(bgr, out, 3, 7, 3, 3, 7, 21);
        benchmark::DoNotOptimize(out.data);
      });
      row("night merge " + tag, night, nlm);
    }

    // One photo through the night operation, as the look runs on a single shot.
    const kit::Image photo = kit::Image::fromBytes(frames[3].data, size.width, size.height, frames[3].step,
                                                   kit::PixelLayout::BGRX);
    if (wanted("one")) {
      const double single = medianMs(reps, [] {}, [&] {
        auto operation = std::make_shared<RudareNight>();
        kit::Image out = operation->processImageInstantly(photo);
        benchmark::DoNotOptimize(out.rgba());
      });
      const double bilateral = medianMs(reps, [] {}, [&] {
        cv::Mat out;
        cv::bilateralFilter(bgr[3], out, 9, 75, 75);
        benchmark::DoNotOptimize(out.data);
      });
      row("night one frame " + tag, single, bilateral);
    }

    if (wanted("hdr")) {
      const double hdr = medianMs(reps, fresh, [&] {
        ImagePtr out(image_hdr(records->frames.data(), 7));
        benchmark::DoNotOptimize(out.get());
      });
      const double mertens = medianMs(large ? 1 : reps, [] {}, [&] {
        cv::Mat out;
        cv::createMergeMertens()->process(bgr, out);
        benchmark::DoNotOptimize(out.data);
      });
      row("HDR " + tag, hdr, mertens);
    }
    std::fflush(stdout);
  }
  return 0;
}
