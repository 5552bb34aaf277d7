// Times the CPU looks on an 8-megapixel still (2448 x 3264) and a preview-size one
// (640 x 852), each next to the closest OpenCV operation on the same picture in the same
// run, and prints the ratio ours / OpenCV per pair.
//
//   oil paint   : intensity-mode filter (radius 3, 255 levels)  vs cv::xphoto::oilPainting
//   ink wash    : the ink painter (grey)                        vs cv::stylization
//   round blur  : half-size masked round blur                   vs cv::GaussianBlur (sigma 4)
//   tilt-shift  : blur once (sigma 10) and one round blend      vs cv::GaussianBlur (sigma 10)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <opencv2/xphoto/oilpainting.hpp>

#include "app/engine/cpu/AxialTransferProcessor.h"
#include "app/engine/cpu/InkFilter.h"
#include "app/engine/cpu/OilPaintCore.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/SoftBlurs.h"

namespace {

// A deterministic photo-like picture: gradients, shapes and a little noise, RGBA.
const cv::Mat& picture(int w, int h) {
  static std::map<std::pair<int, int>, cv::Mat> cache;
  auto key = std::make_pair(w, h);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  cv::Mat m(h, w, CV_8UC4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<uint8_t>(40 + 160 * x / w), static_cast<uint8_t>(70 + 130 * y / h),
                                        static_cast<uint8_t>(128 + 100 * std::sin(x * 0.01 + y * 0.013)), 255);
  cv::RNG rng(7);
  for (int i = 0; i < 40; ++i)
    cv::circle(m, cv::Point(rng.uniform(0, w), rng.uniform(0, h)), rng.uniform(w / 40, w / 8),
               cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255), 255), cv::FILLED, cv::LINE_AA);
  cv::Mat noise(h, w, CV_8UC4);
  rng.fill(noise, cv::RNG::NORMAL, 0, 6);
  m += noise;
  return cache.emplace(key, m).first->second;
}

cv::Mat bgrOf(const cv::Mat& rgba) {
  cv::Mat bgr;
  cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
  return bgr;
}

void setSize(benchmark::State& state, int w, int h) {
  state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
  state.counters["megapixels"] = w * h / 1e6;
}

#define SIZE_ARGS ->Args({640, 852})->Args({2448, 3264})->Unit(benchmark::kMillisecond)->UseRealTime()

// ---- oil paint ----
void BM_OilPaint_Ours(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const cv::Mat& src = picture(w, h);
  cv::Mat dst(h, w, CV_8UC4);
  for (auto _ : state) oil_paint_new(src.data, dst.data, 3, 255, w, h);
  setSize(state, w, h);
}
void BM_OilPaint_OpenCV(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  cv::Mat src = bgrOf(picture(w, h)), dst;
  for (auto _ : state) cv::xphoto::oilPainting(src, dst, 7, 1);
  setSize(state, w, h);
}
BENCHMARK(BM_OilPaint_Ours) SIZE_ARGS->Iterations(2);
BENCHMARK(BM_OilPaint_OpenCV) SIZE_ARGS->Iterations(2);

// ---- ink wash ----
std::vector<uint8_t> roundTip(int R) {
  const int side = 2 * R + 1;
  std::vector<uint8_t> tip(side * side * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double r = std::hypot(x - R, y - R) / R;
      std::fill_n(&tip[(y * side + x) * 4], 4, static_cast<uint8_t>(std::clamp(255 * (1 - r), 0.0, 255.0)));
    }
  return tip;
}
void BM_InkWash_Ours(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const cv::Mat& src = picture(w, h);
  std::vector<uint8_t> paper(static_cast<size_t>(w) * h * 4, 245);
  for (auto _ : state) {
    PainterRandom::shared().seed(1);
    InkFilter painter;
    painter.initilize(src.data, w, h, 4, 0);
    std::vector<uint8_t> tip = roundTip(painter.brushRadius());
    painter.addBrush(tip.data());
    painter.addPaper(paper.data(), w, h);
    painter.paint();
    benchmark::DoNotOptimize(painter.getResult());
  }
  setSize(state, w, h);
}
void BM_InkWash_OpenCV(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  cv::Mat src = bgrOf(picture(w, h)), dst;
  for (auto _ : state) cv::stylization(src, dst);
  setSize(state, w, h);
}
BENCHMARK(BM_InkWash_Ours) SIZE_ARGS->Iterations(1);
BENCHMARK(BM_InkWash_OpenCV) SIZE_ARGS->Iterations(1);

// ---- round blur ----
void BM_RoundBlur_Ours(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const cv::Mat& src = picture(w, h);
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> half(scaleSrcImg(src.data, w, h, 2));
    std::unique_ptr<uint8_t[]> out(roundBlur(half.get(), w / 2, h / 2, 4));
    benchmark::DoNotOptimize(out.get());
  }
  setSize(state, w, h);
}
void BM_RoundBlur_OpenCV(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const cv::Mat& src = picture(w, h);
  cv::Mat dst;
  for (auto _ : state) cv::GaussianBlur(src, dst, cv::Size(), 4, 4, cv::BORDER_REPLICATE);
  setSize(state, w, h);
}
BENCHMARK(BM_RoundBlur_Ours) SIZE_ARGS->Iterations(3);
BENCHMARK(BM_RoundBlur_OpenCV) SIZE_ARGS->Iterations(3);

// ---- tilt-shift ----
void BM_TiltShift_Ours(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const cv::Mat& src = picture(w, h);
  cv::Mat dst(h, w, CV_8UC4);
  for (auto _ : state) {
    AxialTransferProcessor proc;
    proc.attach(src.data, w, h);
    proc.blurRound(src.data, dst.data, w, h, w / 2.0f, h / 2.0f, w / 6, w / 3);
  }
  setSize(state, w, h);
}
void BM_TiltShift_OpenCV(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const cv::Mat& src = picture(w, h);
  cv::Mat dst;
  for (auto _ : state) cv::GaussianBlur(src, dst, cv::Size(), 10, 10, cv::BORDER_REPLICATE);
  setSize(state, w, h);
}
BENCHMARK(BM_TiltShift_Ours) SIZE_ARGS->Iterations(3);
BENCHMARK(BM_TiltShift_OpenCV) SIZE_ARGS->Iterations(3);

// Collects real times to print ours / OpenCV for every pair after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-14s %-11s %12s %12s %8s\n", "look", "size", "ours ms", "opencv ms", "ratio");
    for (const auto& [name, ours] : times_) {
      auto pos = name.find("_Ours");
      if (pos == std::string::npos) continue;
      std::string other = name;
      other.replace(pos, 5, "_OpenCV");
      auto it = times_.find(other);
      if (it == times_.end()) continue;
      // "BM_<look>_Ours/<w>/<h>/...": the look and "<w>x<h>".
      std::string look = name.substr(3, pos - 3), rest = name.substr(name.find('/') + 1);
      std::string size = rest.substr(0, rest.find('/'));
      rest = rest.substr(rest.find('/') + 1);
      size += "x" + rest.substr(0, rest.find('/'));
      std::printf("%-14s %-11s %12.1f %12.1f %8.2f\n", look.c_str(), size.c_str(), ours, it->second,
                  it->second > 0 ? ours / it->second : 0.0);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;  // plain text: the figures are meant to be read or kept in files
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
