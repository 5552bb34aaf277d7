// Face beautify speed on a real portrait at 0.5, 2 and 8 megapixels (612 x 816, about
// the preview size, to 2448 x 3264, a phone camera's full size): the Haar detection (on
// its scaled-down copy), the first full render with all six amounts (the blur made, the
// GPU stage built), a move of the smoothing slider (one GPU pass and the CPU steps) and
// of the eye or face-flash slider (partial updates: the CPU steps only).
// Targets (the rows print target_ms and met): a detection under 100 ms, a slider move
// under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "app/engine/face/FaceDetector.h"
#include "app/engine/face/QVFaceHandle.h"
#include "platform/media/ImageCodec.h"

namespace {

// The opencv-doc portrait, cropped to 3:4 and scaled; a flat skin tone without it.
kit::Image portrait(int width, int height) {
  const char* path = "/usr/share/doc/opencv-doc/opencv4/html/face_swapped.jpg";
  kit::Image source = std::filesystem::exists(path) ? kit::decodeImageFile(path) : kit::Image{};
  if (source.isEmpty()) return kit::Image::filled(width, height, kit::RGBA8{190, 140, 120, 255});
  cv::Mat rgba(source.pixelHeight(), source.pixelWidth(), CV_8UC4, const_cast<uint8_t*>(source.rgba()));
  const int cropWidth = rgba.rows * 3 / 4;
  cv::Mat crop = rgba(cv::Rect((rgba.cols - cropWidth) / 2, 0, cropWidth, rgba.rows)), scaled;
  cv::resize(crop, scaled, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
  return kit::Image::fromBytes(scaled.data, width, height, scaled.step, kit::PixelLayout::RGBA);
}

// Wall time of a whole loop of iterations, read after it.
class LoopClock {
 public:
  LoopClock() : started_(std::chrono::steady_clock::now()) {}
  double meanMs(const benchmark::State& state) const {
    const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
    return state.iterations() ? total / double(state.iterations()) : 0;
  }

 private:
  std::chrono::steady_clock::time_point started_;
};

// The row's target beside its figure, and 1 when the mean time was under it.
void report(benchmark::State& state, double targetMs, double meanMs) {
  state.counters["target_ms"] = targetMs;
  state.counters["met"] = meanMs < targetMs ? 1 : 0;
}

void detection(benchmark::State& state) {
  const kit::Image image = portrait(int(state.range(0)), int(state.range(1)));
  cv::Mat rgba(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<uint8_t*>(image.rgba()));
  auto detector = FaceDetector::shared();
  if (!detector) {
    state.SkipWithError("no cascades");
    return;
  }
  // The cascades are read once per process, on the first detection.
  size_t faces = detector->featuresInImage(rgba).size();
  LoopClock clock;
  for (auto _ : state) faces = detector->featuresInImage(rgba).size();
  report(state, 100, clock.meanMs(state));
  state.counters["faces"] = double(faces);
}

void firstRender(benchmark::State& state) {
  const kit::Image image = portrait(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    auto handle = std::make_unique<QVFaceHandle>(image);
    handle->detectHumanFace();
    state.ResumeTiming();
    handle->processImage(0.3, 0.4, 0.5, 0.2, 0.25, 0.7, false);
    benchmark::DoNotOptimize(handle->handledImage().rgba());
    state.PauseTiming();
    handle.reset();
    state.ResumeTiming();
  }
}

// The slider that moves: the smoothing (a full render), the eyes or the face flash (partial
// updates; the flash changes every pixel, the eyes only the face's part).
enum class Moved { smoothing, eyes, flash };

void slider(benchmark::State& state, Moved moved) {
  const bool partly = moved != Moved::smoothing;
  const kit::Image image = portrait(int(state.range(0)), int(state.range(1)));
  QVFaceHandle handle(image);
  handle.detectHumanFace();
  if (!handle.faceFound()) state.SkipWithError("no face found");
  handle.processImage(0.3, 0.4, 0.5, 0.2, 0.25, 0.7, false);  // the cached blur and stage
  handle.processImage(0.3, 0.4, 0.5, 0.2, 0.25, 0.7, partly);  // the working buffers made
  bool up = false;
  LoopClock clock;
  for (auto _ : state) {
    up = !up;
    const double step = up ? 0.1 : 0;
    const double flash = 0.3 + (moved == Moved::flash ? step : 0), smooth = 0.5 + (moved == Moved::smoothing ? step : 0),
                 eye = 0.2 + (moved == Moved::eyes ? step : 0);
    handle.processImage(flash, 0.4, smooth, eye, 0.25, 0.7, partly);
    benchmark::DoNotOptimize(handle.handledImage().rgba());
  }
  report(state, 50, clock.meanMs(state));
}

}  // namespace

// 0.5, 2 and 8 megapixels of a 3:4 portrait.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({612, 816})->Args({1224, 1632})->Args({2448, 3264})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(detection)->Apply(sizes);
BENCHMARK(firstRender)->Apply(sizes);
BENCHMARK_CAPTURE(slider, smoothing, Moved::smoothing)->Apply(sizes);
BENCHMARK_CAPTURE(slider, eyes, Moved::eyes)->Apply(sizes);
BENCHMARK_CAPTURE(slider, flash, Moved::flash)->Apply(sizes);
BENCHMARK_MAIN();
