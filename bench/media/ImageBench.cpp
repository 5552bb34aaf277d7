// Figures for the photo path: an 8-megapixel camera picture (3264 x 2448) decoded and
// encoded as JPEG, and turned upright for each kind of orientation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/media/ImageCodec.h"

namespace {

// Dimensions of an 8-megapixel frame: 3264 x 2448 = 7,990,272 pixels, also used to turn iteration
// counts into megapixel rates.
constexpr int kWidth = 3264, kHeight = 2448;

// Smooth gradients with sensor-like noise, so the codec has realistic work to do.
const kit::Image& photo() {
  // The static lambda builds the image on the first call only, so every benchmark below shares one
  // photo and none of them pays for building it inside its timed loop.
  static const kit::Image image = [] {
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
    // A fixed seed gives the same noise, and so the same JPEG and PNG sizes, on every run.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> noise(-6, 6);
    size_t i = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Noise can push a channel outside 0..255; for example x = 0 with noise -6 clamps to 0.
        auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
        // Red ramps from 0 at the left edge to 254 at x = 3263 (832,065 / 3264 in integer
        // division).
        px[i++] = clamp(x * 255 / kWidth + noise(rng));
        px[i++] = clamp(y * 255 / kHeight + noise(rng));
        // Blue steps once every 16 pixels along each diagonal and wraps past 255, because (x + y)
        // / 16 reaches 356.
        px[i++] = clamp(((x + y) / 16) % 256 + noise(rng));
        px[i++] = 255;
      }
    return kit::Image::fromRGBA(std::move(px), kWidth, kHeight);
  }();
  return image;
}

const std::vector<uint8_t>& photoJPEG() {
  // Encoded once at quality 0.9, so every decode pass reads the same bytes.
  static const std::vector<uint8_t> bytes = kit::encodeJPEG(photo(), 0.9);
  return bytes;
}

void BM_DecodeJPEG8MP(benchmark::State& state) {
  const auto& bytes = photoJPEG();
  for (auto _ : state) benchmark::DoNotOptimize(kit::decodeImage(bytes));
  state.counters["MB"] = double(bytes.size()) / 1e6;
  // kIsRate divides this total by the elapsed seconds, giving megapixels per second.
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeJPEG8MP)->Unit(benchmark::kMillisecond);

void BM_EncodeJPEG8MP(benchmark::State& state) {
  // The benchmark argument is a percentage: Arg(90) becomes quality 0.9.
  const double quality = double(state.range(0)) / 100;
  size_t size = 0;
  for (auto _ : state) {
    // The orientation tag is applied inside the loop, so its cost is part of the figure.
    auto bytes = kit::encodeJPEG(photo().withOrientation(kit::ImageOrientation::Right), quality);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB"] = double(size) / 1e6;
}
BENCHMARK(BM_EncodeJPEG8MP)->Arg(50)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond);

// A tool's output (Fast) against a kept file (Small). Target: Fast in at most half the
// time of Small.
void BM_EncodePNG8MP(benchmark::State& state) {
  // Holds the Small mean for the later Fast run. Arg(0) is registered first, so Small runs first.
  // If Small does not run, smallMs stays 0 and no ratio is reported.
  static double smallMs = 0;
  const bool fast = state.range(0) == 1;
  size_t size = 0;
  double total = 0;
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    auto bytes = kit::encodePNG(photo(), nullptr, fast ? kit::PNGCompression::Fast : kit::PNGCompression::Small);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    size = bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  // For example, Small at 400 ms and Fast at 180 ms give of_small = 0.45, which meets the target.
  const double ms = total / double(state.iterations());
  state.counters["MB"] = double(size) / 1e6;
  if (!fast) {
    smallMs = ms;
  } else if (smallMs > 0) {
    state.counters["of_small"] = ms / smallMs;
    state.counters["target_of_small"] = 0.5;
    state.counters["met_of_small"] = ms / smallMs <= 0.5 ? 1 : 0;
  }
}
BENCHMARK(BM_EncodePNG8MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Upright8MP(benchmark::State& state) {
  // The tagged image is built outside the loop, so only upright() is timed.
  const kit::Image tagged = photo().withOrientation(kit::ImageOrientation(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(tagged.upright());
}
// Down (180°), Right (90°), UpMirrored (flip), RightMirrored (transverse).
BENCHMARK(BM_Upright8MP)->Arg(1)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_ExportBGRAPremultiplied8MP(benchmark::State& state) {
  // Allocated once at 4 bytes per pixel, matching the export size.
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
  for (auto _ : state) photo().copyBytes(kit::PixelLayout::BGRAPremultiplied, out.data());
}
BENCHMARK(BM_ExportBGRAPremultiplied8MP)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
