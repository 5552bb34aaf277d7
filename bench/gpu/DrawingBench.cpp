// The drawing composites (cartoon, print, watercolour, comic) and the offline cartoon
// looks next to their nearest CPU peers, on one photo in one run:
//   Live/...    frames per second at the preview size: an 852 x 640 camera frame in,
//               640 x 852 out (the half-size comic 106: 320 x 426), each pass including
//               the frame's upload and read-back;
//   Offline/... milliseconds for a 2448 x 3264 still (its 3264 x 2448 sensor frame in);
//   Cartoon/... the offline cartoon operations (CartoonWrapper 29..35, CartoonDog 32) on
//               an upright still of 640 x 852 and of 2448 x 3264, as the offline queue
//               runs them;
//   CPU/...     cv::stylization and cv::edgePreservingFilter on the same picture at both
//               sizes (the look a user would otherwise reach for).
// The photo is QV_BENCH_PHOTO when set, else the OpenCV sample "fruits.jpg", else a
// synthetic scene. The G'MIC cartoon filter is not part of this run: `gmic` is not a
// dependency of the project.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/CartoonComposites.h"
#include "app/engine/looks/CartoonWrapper.h"
#include "app/engine/looks/LookRender.h"
#include "app/engine/looks/Manga.h"
#include "app/engine/offline/CartoonDog.h"

namespace {

cv::Mat photoBGR() {
  const char* env = std::getenv("QV_BENCH_PHOTO");
  for (const std::string& path : {std::string(env ? env : ""),
                                 std::string("/usr/share/doc/opencv-doc/examples/data/fruits.jpg")}) {
    if (path.empty()) continue;
    cv::Mat m = cv::imread(path, cv::IMREAD_COLOR);
    if (!m.empty()) return m;
  }
  cv::Mat m(852, 640, CV_8UC3);
  cv::randu(m, 0, 255);
  cv::GaussianBlur(m, m, cv::Size(), 6);
  cv::circle(m, {320, 400}, 150, cv::Scalar(40, 60, 200), cv::FILLED);
  return m;
}

// The photo's centre 3:4 crop at width x height, as BGR.
cv::Mat portrait(int width, int height) {
  const cv::Mat src = photoBGR();
  const double want = double(width) / height;
  cv::Rect crop(0, 0, src.cols, src.rows);
  if (double(src.cols) / src.rows > want) crop.width = int(src.rows * want);
  else crop.height = int(src.cols / want);
  crop.x = (src.cols - crop.width) / 2;
  crop.y = (src.rows - crop.height) / 2;
  cv::Mat out;
  cv::resize(src(crop), out, cv::Size(width, height), 0, 0, cv::INTER_AREA);
  return out;
}

kit::Image uprightStill(int width, int height) {
  cv::Mat rgba;
  cv::cvtColor(portrait(width, height), rgba, cv::COLOR_BGR2RGBA);
  return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA);
}

kit::Image sensorFrame(int width, int height) { return look_render::sensorFrameFromUpright(uprightStill(width, height)); }

using Maker = std::function<std::shared_ptr<GlintFilter>()>;

void runComposite(benchmark::State& state, const Maker& make, int width, int height) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  std::shared_ptr<GlintFilter> look = make();
  const kit::Image frame = sensorFrame(width, height);
  auto provider = std::make_shared<ImageProvider>();
  look->setWidthAndHeight(frame.pixelWidth(), frame.pixelHeight());
  provider->addTarget(look);
  // One untimed frame first: the GL driver compiles the stages' shaders at their first draw.
  provider->openImage(frame);
  for (auto _ : state) {
    provider->openImage(frame);
    kit::Image out = look->imageFromCurrentlyProcessedOutput();
    if (out.isEmpty()) {
      state.SkipWithError("no output");
      break;
    }
    benchmark::DoNotOptimize(out.rgba());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  provider->removeAllTargets();
}

void registerAll() {
  const std::vector<std::pair<std::string, Maker>> composites = {
      {"Magic75", [] { return std::make_shared<Magic>(0, 1); }},
      {"Magic76", [] { return std::make_shared<Magic>(1, 1); }},
      {"PrintFilter36", [] { return std::make_shared<PrintFilter>(); }},
      {"CartoonEdit33", [] { return std::make_shared<CartoonEditFilter>(0); }},
      {"CartoonEdit34", [] { return std::make_shared<CartoonEditFilter>(1); }},
      {"OilPaintFilter79", [] { return std::make_shared<OilPaintFilter>(1); }},
      {"NewPrint108", [] { return std::make_shared<NewPrintFilter>(0); }},
      {"NewPrint109", [] { return std::make_shared<NewPrintFilter>(1); }},
      {"NewPrint110", [] { return std::make_shared<NewPrintFilter>(2); }},
      {"Manga106", [] { return std::make_shared<Manga>(1, 0); }},
      {"Manga107", [] { return std::make_shared<Manga>(1, 1); }},
  };
  for (const auto& [name, make] : composites) {
    benchmark::RegisterBenchmark(("Live/" + name).c_str(), [make = make](benchmark::State& s) {
      runComposite(s, make, 640, 852);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  for (const auto& [name, make] : composites) {
    benchmark::RegisterBenchmark(("Offline/" + name).c_str(), [make = make](benchmark::State& s) {
      runComposite(s, make, 2448, 3264);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
  }
  for (const auto& [w, h] : {std::pair{640, 852}, std::pair{2448, 3264}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    for (int id : {29, 30, 31, 32, 33, 34, 35}) {
      benchmark::RegisterBenchmark(("Cartoon/" + std::to_string(id) + "/" + size).c_str(),
                                   [id, w = w, h = h](benchmark::State& s) {
                                     const kit::Image still = uprightStill(w, h);
                                     std::shared_ptr<CPUImageFilter> op;
                                     if (id == 32) op = std::make_shared<CartoonDog>();
                                     else op = std::make_shared<CartoonWrapper>(id);
                                     for (auto _ : s) {
                                       kit::Image out = op->processImageInstantly(still);
                                       if (out.isEmpty()) {
                                         s.SkipWithError("no output");
                                         break;
                                       }
                                     }
                                   })
          ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(w > 1000 ? 2 : 5);
    }
    benchmark::RegisterBenchmark(("CPU/stylization/" + size).c_str(), [w = w, h = h](benchmark::State& s) {
      const cv::Mat in = portrait(w, h);
      cv::Mat out;
      for (auto _ : s) cv::stylization(in, out);
      s.counters["frames/s"] = benchmark::Counter(double(s.iterations()), benchmark::Counter::kIsRate);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(w > 1000 ? 2 : 5);
    benchmark::RegisterBenchmark(("CPU/edgePreservingFilter/" + size).c_str(), [w = w, h = h](benchmark::State& s) {
      const cv::Mat in = portrait(w, h);
      cv::Mat out;
      for (auto _ : s) cv::edgePreservingFilter(in, out, cv::RECURS_FILTER);
      s.counters["frames/s"] = benchmark::Counter(double(s.iterations()), benchmark::Counter::kIsRate);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(w > 1000 ? 2 : 5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
