// Times the seven-frame merges at preview size (640 x 852) and at 8 megapixels
// (2448 x 3264) next to OpenCV's own multi-frame operations on the same frames in the
// same run, and prints the median wall times and ours / peer:
//
//   night merge (id 13)  : levels + aligned merge + bilateral  vs cv::fastNlMeansDenoisingColoredMulti
//                          (middle frame, window 7, h 3, template 7, search 21)
//   HDR (id 12)          : aligned merge + tone mapping         vs cv::createMergeMertens()->process
//
// OpenCV and our code share OpenCV's worker threads; their number is printed first
// (OpenCV follows the CPU affinity: run under `taskset -c 2-7` on a shared machine).
// --quick: one repetition everywhere (the peers at 8 megapixels always run once).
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

void row(const char* name, double ours, double peer) {
  std::printf("%-34s %10.1f ms %12.1f ms %8.3f\n", name, ours, peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  std::printf("OpenCV worker threads: %d\n", cv::getNumThreads());
  std::printf("%-34s %13s %15s %8s\n", "row", "ours", "peer", "ratio");
  for (const cv::Size size : {cv::Size(640, 852), cv::Size(2448, 3264)}) {
    const bool large = size.width > 1000;
    const int reps = quick ? 1 : large ? 3 : 7;
    const std::vector<cv::Mat> frames = burst(size.width, size.height);
    std::vector<cv::Mat> bgr(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) cv::cvtColor(frames[i], bgr[i], cv::COLOR_BGRA2BGR);
    const std::string tag = std::to_string(size.width) + " x " + std::to_string(size.height);

    std::unique_ptr<Records> records;
    auto fresh = [&] { records = std::make_unique<Records>(frames); };
    const double night = medianMs(reps, fresh, [&] {
      ImagePtr out(image_rudare_night(records->frames.data(), 7, -1, -1, 1.0));
      benchmark::DoNotOptimize(out.get());
    });
    const double nlm = medianMs(large ? 1 : reps, [] {}, [&] {
      cv::Mat out;
      cv::fastNlMeansDenoisingColoredMulti(bgr, out, 3, 7, 3, 3, 7, 21);
      benchmark::DoNotOptimize(out.data);
    });
    row(("night merge " + tag).c_str(), night, nlm);

    const double hdr = medianMs(reps, fresh, [&] {
      ImagePtr out(image_hdr(records->frames.data(), 7));
      benchmark::DoNotOptimize(out.get());
    });
    const double mertens = medianMs(large ? 1 : reps, [] {}, [&] {
      cv::Mat out;
      cv::createMergeMertens()->process(bgr, out);
      benchmark::DoNotOptimize(out.data);
    });
    row(("HDR " + tag).c_str(), hdr, mertens);
    std::fflush(stdout);
  }
  return 0;
}
