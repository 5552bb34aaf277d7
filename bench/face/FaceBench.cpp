// Face beautify speed on a real portrait at the preview size (640 x 852) and at a phone
// camera's full size (2448 x 3264): the Haar detection (on its scaled-down copy), the
// first full render with all six amounts (the blur made, the GPU stage built), a move of
// the smoothing slider (one GPU pass and the CPU steps) and of any other slider (a
// partial update: the CPU steps only).
#include <benchmark/benchmark.h>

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

void detection(benchmark::State& state) {
  const kit::Image image = portrait(int(state.range(0)), int(state.range(1)));
  cv::Mat rgba(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<uint8_t*>(image.rgba()));
  auto detector = FaceDetector::shared();
  if (!detector) {
    state.SkipWithError("no cascades");
    return;
  }
  size_t faces = 0;
  for (auto _ : state) faces = detector->featuresInImage(rgba).size();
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

void slider(benchmark::State& state, bool partly) {
  const kit::Image image = portrait(int(state.range(0)), int(state.range(1)));
  QVFaceHandle handle(image);
  handle.detectHumanFace();
  if (!handle.faceFound()) state.SkipWithError("no face found");
  handle.processImage(0.3, 0.4, 0.5, 0.2, 0.25, 0.7, false);  // the cached blur and stage
  double smooth = 0.5;
  for (auto _ : state) {
    smooth = smooth == 0.5 ? 0.6 : 0.5;
    handle.processImage(0.3, 0.4, smooth, 0.2, 0.25, 0.7, partly);
    benchmark::DoNotOptimize(handle.handledImage().rgba());
  }
}

}  // namespace

BENCHMARK(detection)->Args({640, 852})->Args({2448, 3264})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(firstRender)->Args({640, 852})->Args({2448, 3264})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(slider, smoothing, false)->Args({640, 852})->Args({2448, 3264})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(slider, other, true)->Args({640, 852})->Args({2448, 3264})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
