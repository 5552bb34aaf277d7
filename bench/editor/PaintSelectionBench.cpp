// Speed of the paint selection: one minimum cut over a one-megapixel grid, and the time
// from a stroke point to the updated selection on a 720 x 960 photo (target: a stroke
// step well under 50 ms, so the selection follows the finger).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/editor/Graph.h"
#include "app/editor/PaintImage.h"
#include "app/editor/PaintSelection.h"

using namespace paintselect;

namespace {

// A photo-like test picture: a lit backdrop with a soft gradient, a textured subject
// (an ellipse), a few smaller shapes and sensor noise.
_Image syntheticPhoto(int w, int h) {
  _Image img = create_image(w, h, 4);
  std::mt19937 rng(17);
  std::normal_distribution<double> noise(0, 4);
  auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double r = 90 + 80.0 * y / h, g = 130 + 40.0 * x / w, b = 200 - 60.0 * y / h;
      const double ex = (x - 0.5 * w) / (0.3 * w), ey = (y - 0.55 * h) / (0.3 * h);
      if (ex * ex + ey * ey < 1) {  // subject with a texture
        r = 200 + 30 * std::sin(x * 0.15) * std::cos(y * 0.11);
        g = 120 + 20 * std::sin(y * 0.07);
        b = 70;
      }
      const double cx = x - 0.2 * w, cy = y - 0.2 * h;
      if (cx * cx + cy * cy < 0.01 * w * w) r = g = b = 235;
      if (x > 0.8 * w && y > 0.1 * h && y < 0.4 * h) { r = 40; g = 60; b = 50; }
      uint8_t* p = img.pixel(x, y);
      p[0] = clamp(r + noise(rng));
      p[1] = clamp(g + noise(rng));
      p[2] = clamp(b + noise(rng));
      p[3] = 255;
    }
  }
  return img;
}

void BM_GridMaxflowOneMegapixel(benchmark::State& state) {
  const int W = 1000, H = 1000;
  const _Image img = syntheticPhoto(W, H);
  const double beta = 6.0;
  const uint8_t fg[3] = {200, 120, 70};
  const uint8_t bg[3] = {120, 150, 170};
  auto dist = [](const uint8_t* p, const uint8_t* c) {
    return std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]);
  };
  FloatGraph graph(W * H, 2 * W * H);
  double flow = 0;
  for (auto _ : state) {
    graph.reset();
    graph.add_node(W * H);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const int n = y * W + x;
        const uint8_t* p = img.pixel(x, y);
        const bool border = x == 0 || y == 0 || x == W - 1 || y == H - 1;
        const double ex = (x - 0.5 * W) / (0.05 * W), ey = (y - 0.55 * H) / (0.05 * H);
        if (border)
          graph.add_tweights(n, 0, 1e7f);
        else if (ex * ex + ey * ey < 1)
          graph.add_tweights(n, 1e7f, 0);
        else
          graph.add_tweights(n, float(dist(p, bg)) * 0.05f, float(dist(p, fg)) * 0.05f);
        if (x > 0) {
          const float c = float(100.0 / (pixelDistance(p, img.pixel(x - 1, y)) / beta + 0.05));
          graph.add_edge(n, n - 1, c, c);
        }
        if (y > 0) {
          const float c = float(100.0 / (pixelDistance(p, img.pixel(x, y - 1)) / beta + 0.05));
          graph.add_edge(n, n - W, c, c);
        }
      }
    }
    flow = graph.maxflow();
    benchmark::DoNotOptimize(flow);
  }
  state.counters["flow"] = flow;
}
BENCHMARK(BM_GridMaxflowOneMegapixel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EngineInitialize720x960(benchmark::State& state) {
  const _Image photo = syntheticPhoto(720, 960);
  for (auto _ : state) {
    _Image copy = photo;
    PaintSelection engine(copy);
    engine.initialize();
    benchmark::DoNotOptimize(engine.beta());
  }
}
BENCHMARK(BM_EngineInitialize720x960)->Unit(benchmark::kMillisecond);

// A stroke that circles inside the subject with points 12 pixels apart (the editor drops
// steps while it is behind, so points arrive several pixels apart).
void BM_StrokeStep720x960(benchmark::State& state) {
  _Image photo = syntheticPhoto(720, 960);
  PaintSelection engine(photo);
  engine.initialize();
  const double cx = 360, cy = 528, radius = 120;
  int k = 0;
  auto point = [&](int i) {
    const double a = i * 12.0 / radius;
    return std::pair<int, int>{int(cx + radius * std::cos(a)), int(cy + radius * std::sin(a))};
  };
  engine.touchBegin(point(0).first, point(0).second);
  for (auto _ : state) {
    auto [x, y] = point(++k);
    engine.touchMove(x, y, 10, 68);
  }
  long selected = 0;
  for (size_t i = 0; i < photo.pixelCount(); ++i) selected += photo.data[i * 4 + 3] == 0;
  state.counters["selected_px"] = double(selected);
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_StrokeStep720x960)->Unit(benchmark::kMillisecond);

// The last point of a stroke: a step followed by edge smoothing.
void BM_StrokeEnd720x960(benchmark::State& state) {
  _Image photo = syntheticPhoto(720, 960);
  PaintSelection engine(photo);
  engine.initialize();
  engine.touchBegin(300, 500);
  int k = 0;
  for (auto _ : state) {
    const int x = 300 + (k++ % 10) * 12;
    engine.touchMove(x, 520, 10, 68);
    engine.smoothBorder(11);
  }
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_StrokeEnd720x960)->Unit(benchmark::kMillisecond);

void BM_Feather720x960(benchmark::State& state) {
  _Image photo = syntheticPhoto(720, 960);
  PaintSelection engine(photo);
  engine.initialize();
  engine.touchBegin(300, 500);
  for (int x = 300; x <= 420; x += 12) engine.touchMove(x, 520, 10, 68);
  std::vector<uint8_t> out(photo.data.size());
  for (auto _ : state) PaintSelection::blurBorder(photo.data.data(), out.data(), 720, 960, 4, 5);
}
BENCHMARK(BM_Feather720x960)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
