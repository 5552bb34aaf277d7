// A full screen of about 50 views (image views, labels, nine-slice buttons) drawn at
// scale 2, one frame per iteration, on one core. Target: under 8 ms per frame.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

using namespace kit;

namespace {

// Builds a w×h buffer of four bytes per pixel in R, G, B, A order: red rises with x and green with
// y in integer steps, so for w = 640 the last column gets 255 * 639 / 640 = 254, while blue stays
// 128 and alpha opaque.
Image gradient(int w, int h, double scale) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(255 * x / w), p[1] = uint8_t(255 * y / h), p[2] = 128, p[3] = 255;
    }
  return Image::fromRGBA(std::move(px), w, h, scale);
}

std::shared_ptr<View> buildScreen() {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 568));
  root->setBackgroundColor(Color::fromBytes(27, 27, 27));
  auto background = std::make_shared<ImageView>(Rect(0, 0, 320, 568));
  // 640×1136 pixels at scale 2 cover the root's 320×568 points exactly.
  background->setImage(gradient(640, 1136, 2));
  root->addSubview(background);
  Image icon = gradient(120, 120, 2), skin = gradient(60, 58, 2), photo = gradient(1024, 768, 1);
  auto top = std::make_shared<ImageView>(Rect(0, 0, 320, 54));
  top->setImage(skin);
  top->setCapInsets({10, 10, 10, 10});
  root->addSubview(top);
  auto preview = std::make_shared<ImageView>(Rect(0, 54, 320, 400));
  preview->setImage(photo);
  preview->setContentMode(ContentMode::ScaleAspectFill);
  preview->setClipsToBounds(true);
  root->addSubview(preview);
  for (int i = 0; i < 16; ++i) {  // filter strip: icon + caption
    // Two rows of eight: column i % 8 steps 39 points from x = 5, and row i / 8 steps 45 points
    // from y = 380, so i = 9 lands at (44, 425) and its caption at (44, 459).
    auto iv = std::make_shared<ImageView>(Rect(5 + (i % 8) * 39, 380 + (i / 8) * 45, 34, 34));
    iv->setImage(icon);
    iv->setContentMode(ContentMode::ScaleAspectFit);
    root->addSubview(iv);
    auto caption = std::make_shared<Label>(Rect(5 + (i % 8) * 39, 414 + (i / 8) * 45, 34, 10));
    caption->setText(i % 2 ? "黑白" : "Retro");
    caption->setFont(Font::systemFont(9));
    caption->setTextColor(Color::white());
    caption->setTextAlignment(TextAlignment::Center);
    root->addSubview(caption);
  }
  for (int i = 0; i < 6; ++i) {  // bottom bar buttons with nine-slice backgrounds
    // Six 50-point buttons 52 points apart; the last spans x = 265 to 315 inside the 320-point
    // root.
    auto b = std::make_shared<Button>(Rect(5 + i * 52, 514, 50, 50));
    b->setBackgroundImage(skin, ControlStateNormal, {10, 10, 10, 10});
    b->setImage(icon.withScale(4), ControlStateNormal);
    root->addSubview(b);
  }
  for (int i = 0; i < 4; ++i) {  // labels on the top bar and tips
    auto l = std::make_shared<Label>(Rect(10 + i * 78, 16, 70, 22));
    l->setText(i % 2 ? "滑动进相册" : "Settings");
    l->setFont(Font::boldSystemFont(14));
    l->setTextColor(Color::white());
    l->setShadowColor(Color::black());
    root->addSubview(l);
  }
  return root;
}

// Counts v and all its descendants depth first; on buildScreen's tree that is the root, the 45
// subviews added there and any subviews the controls hold of their own.
size_t countViews(const View& v) {
  size_t n = 1;
  for (auto& s : v.subviews()) n += countViews(*s);
  return n;
}

void BM_FullScreenAtScale2(benchmark::State& state) {
  // Makes this thread the run loop's main thread before any view exists, so calls that check for
  // the main thread pass here.
  RunLoop::main().adoptCurrentThread();
  auto root = buildScreen();
  // Layout runs once outside the timed loop, so each iteration measures drawing alone.
  root->layoutIfNeeded();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    // A fresh context per frame starts from the identity transform; scaling by 2 lets views draw
    // in points onto the 640×1136 pixel surface.
    cairo_scale(cr, 2, 2);
    renderView(*root, cr, 2);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
  state.counters["views"] = double(countViews(*root));
}
BENCHMARK(BM_FullScreenAtScale2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
