/*
 * Builds the look textures as (file name, image) pairs. Each kCurves entry becomes a 256 x 4
 * lookup strip by monotone cubic interpolation of five knots per channel. The other images are
 * drawn procedurally with OpenCV, in float planes that mostly stay in 0..1 and are scaled to
 * bytes: a light leak, rain/fog/bokeh layers, film damage, pencil paper and stroke tiles, and a
 * five-row portrait grade strip. Each random texture draws from its own cv::RNG with a fixed seed,
 * so a run gives the same pixels only while the order of draws inside that function stays the
 * same. Planes are merged in red, green, blue order, and fromRGB converts that order to RGBA with
 * an opaque alpha.
 */
#include "tools/textures/LookTextures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace look_textures {
namespace {

// A per-channel tone curve given by its outputs at the inputs 0, 64, 128, 192, 255.
using Knots = std::array<double, 5>;

// One named set of tone curves: for kCurves entries, name is the file name that all() writes; r, g
// and b are the outputs at the five fixed inputs for each channel.
struct CurveSpec {
  const char* name;
  const char* intent;
  Knots r, g, b;
};

// The looks apply these after their colour matrix (the B&W ones after the grey matrix,
// so their channel differences are the tint). The two-pass looks apply theirs twice.
const CurveSpec kCurves[] = {
    // The skin-softening look's light: lifted mid-tones and a soft rosy warmth.
    {"gradient.jpg", "fair skin: brighter mid-tones, gentle rosy warmth, whites kept clean",
     {0, 82, 160, 220, 255}, {0, 76, 152, 216, 255}, {0, 74, 148, 212, 252}},
    // Curve2D looks.
    {"nongyu.png", "rich: a steep S-curve through the mid-tones (slope 1.4, so colours gain saturation "
                   "where most of a scene lies), a faint warm lean, deep shadows",
     {0, 42, 134, 222, 255}, {0, 40, 130, 219, 255}, {0, 38, 127, 216, 252}},
    {"kafei.png", "coffee: brown-toned, lifted blacks, highlights held down like an old print",
     {28, 88, 152, 210, 246}, {18, 70, 128, 186, 228}, {10, 50, 100, 150, 192}},
    {"nashville.png", "peach fade: pink-cream highlights over lifted blue-grey shadows",
     {42, 98, 158, 216, 252}, {26, 82, 140, 198, 238}, {64, 104, 142, 180, 208}},
    {"qiurisiyu.png", "autumn whisper: golden-orange cast, blues pulled down, warm contrast",
     {8, 82, 154, 218, 255}, {4, 66, 128, 190, 240}, {0, 38, 92, 148, 198}},
    {"rise.png", "morning glow: soft warm lift of shadows and mid-tones, bright clean top",
     {30, 92, 158, 220, 255}, {25, 84, 148, 210, 252}, {20, 72, 130, 190, 238}},
    {"qingyi.png", "fresh and airy: brighter, lower contrast, a cool mint tint",
     {14, 78, 144, 208, 250}, {22, 90, 156, 216, 255}, {26, 92, 156, 214, 255}},
    {"toaster.png", "toasted: burnt orange, strong contrast, blues crushed in the shadows",
     {40, 112, 182, 236, 255}, {10, 62, 126, 190, 236}, {0, 28, 84, 148, 198}},
    {"f1977.png", "1977: faded rosy retro, washed blacks and soft red highlights",
     {52, 112, 170, 222, 252}, {30, 80, 134, 190, 230}, {42, 86, 136, 186, 216}},
    {"paintink.png", "ink: hard grey contrast that turns a photo into brush ink",
     {0, 24, 112, 228, 255}, {0, 24, 112, 228, 255}, {0, 24, 112, 228, 255}},
    {"xpro2.png", "cross-process: steep red and green S, blues flattened to yellow highlights and blue shadows",
     {0, 38, 138, 228, 255}, {0, 48, 134, 214, 252}, {52, 86, 120, 154, 184}},
    {"hudson.png", "icy: cool blue cast, crisp bright highlights, slightly lifted shadows",
     {0, 56, 120, 188, 238}, {6, 68, 134, 200, 250}, {34, 98, 162, 222, 255}},
    {"kelvin.png", "hot sun: strong amber cast across the whole range",
     {32, 112, 188, 242, 255}, {10, 70, 136, 196, 240}, {0, 38, 92, 152, 204}},
    {"sierra.png", "matte softness: low contrast, lifted blacks, a faint warm wash",
     {42, 94, 148, 202, 242}, {38, 90, 144, 198, 238}, {36, 86, 138, 188, 226}},
    {"sutro.png", "dusk burn: dark, moody purple-brown with heavy shadows",
     {10, 48, 114, 186, 236}, {0, 36, 98, 168, 226}, {16, 56, 112, 172, 222}},
    {"valencia.png", "sunlit fade: warm yellow lift with gentle contrast",
     {30, 90, 152, 212, 252}, {20, 78, 140, 202, 246}, {10, 60, 118, 180, 226}},
    {"danya.png", "quiet elegance: pale, airy, low contrast with a cool whisper",
     {30, 92, 152, 210, 246}, {32, 94, 154, 212, 248}, {40, 98, 156, 212, 248}},
    {"diana+.png", "toy camera: harsh contrast with a green-yellow bias",
     {0, 40, 132, 222, 255}, {8, 58, 142, 224, 255}, {0, 34, 108, 188, 234}},
    {"jingdianheibai.png", "classic black and white: neutral grey with a moderate S",
     {0, 48, 128, 210, 255}, {0, 48, 128, 210, 255}, {0, 48, 128, 210, 255}},
    {"ziluolan.png", "violet: lilac highlights and purple shadows, greens held back",
     {12, 74, 140, 202, 246}, {0, 56, 120, 186, 236}, {32, 102, 166, 222, 255}},
    {"1949.png", "1949: sepia print, faded blacks and yellowed paper whites",
     {46, 106, 166, 220, 250}, {34, 90, 146, 198, 232}, {18, 66, 118, 168, 204}},
    {"loft.png", "loft: matte industrial grey, lifted blacks and soft cool whites",
     {36, 86, 136, 190, 234}, {36, 87, 137, 190, 234}, {44, 92, 140, 190, 230}},
    {"holga.png", "plastic lens: high contrast with teal shadows and warm whites",
     {0, 44, 130, 218, 255}, {16, 72, 142, 212, 250}, {24, 74, 130, 192, 236}},
    {"forest.png", "forest: deep green shadows and mid-tones, warm highlights",
     {0, 48, 120, 196, 246}, {10, 74, 144, 212, 252}, {0, 48, 108, 174, 224}},
    {"oldschool.png", "old school: faded magenta-warm film with lifted shadows",
     {42, 98, 154, 208, 246}, {24, 78, 132, 188, 230}, {38, 88, 136, 182, 216}},
    {"weico_instant.png", "instant film: creamy highlights, green-grey lifted shadows",
     {26, 86, 152, 214, 246}, {34, 92, 154, 210, 242}, {22, 76, 134, 188, 218}},
    {"mingliang.png", "bright: open mid-tones, clean whites, a hint of warmth",
     {0, 94, 170, 226, 255}, {0, 90, 166, 223, 255}, {0, 84, 158, 218, 252}},
    {"london.png", "London: cold blue-grey overcast, muted and moody",
     {8, 54, 114, 180, 230}, {12, 60, 120, 186, 236}, {28, 76, 136, 196, 242}},
    {"shenchen.png", "deep: dark low key with warm brown shadows",
     {0, 36, 96, 172, 236}, {0, 30, 88, 162, 228}, {0, 24, 78, 148, 212}},
    {"yinzhuang.png", "silver: high-key cool mono, bright and clean over firm blacks",
     {4, 78, 156, 224, 255}, {6, 82, 160, 226, 255}, {14, 92, 168, 230, 255}},
    {"wangshi.png", "bygone days: muted faded sepia, soft and low",
     {52, 102, 156, 206, 240}, {40, 90, 142, 192, 228}, {28, 76, 124, 172, 206}},
    {"qingxiheibai.png", "crisp black and white: hard contrast, deep blacks, pure whites",
     {0, 30, 128, 224, 255}, {0, 30, 128, 224, 255}, {0, 30, 128, 224, 255}},
    {"gudian.png", "classical: amber varnish, warm and painterly",
     {20, 82, 148, 208, 246}, {10, 64, 124, 184, 230}, {0, 42, 92, 148, 194}},
    {"shishang.png", "fashion: glossy hard contrast, cool magenta highlights",
     {0, 44, 132, 218, 255}, {0, 38, 118, 202, 246}, {10, 60, 142, 222, 255}},
    // CurveDarkCorner looks (a vignette follows the curve).
    {"pro.png", "pro: punchy neutral contrast under a dark frame",
     {0, 48, 132, 216, 255}, {0, 50, 130, 212, 255}, {0, 48, 126, 206, 250}},
    {"lake.png", "lake: cool teal water tones",
     {0, 48, 114, 186, 236}, {10, 70, 136, 204, 250}, {26, 84, 150, 212, 254}},
    {"qingseniandai.png", "green years: a green-tinted mono like an old school photo",
     {10, 60, 120, 186, 236}, {20, 78, 140, 204, 250}, {12, 62, 118, 180, 228}},
    {"daianna.png", "toy colour: saturated, yellow highlights over blue shadows",
     {0, 50, 136, 218, 255}, {0, 52, 134, 214, 255}, {32, 72, 122, 180, 220}},
    {"country.png", "country: earthy faded browns",
     {36, 96, 156, 212, 246}, {26, 80, 138, 192, 232}, {14, 60, 112, 164, 204}},
    {"lomo.png", "lomo: very contrasty and saturated with a yellow-green cast",
     {0, 34, 136, 230, 255}, {0, 40, 140, 228, 255}, {0, 46, 120, 200, 238}},
    {"instant.png", "instant: lifted blacks, creamy whites, cyan shadows",
     {30, 90, 156, 214, 244}, {36, 94, 154, 208, 240}, {44, 94, 146, 196, 222}},
    // Velvet looks.
    {"velvo01.png", "velvet: rich deep contrast that keeps the colour dense",
     {0, 54, 132, 210, 252}, {0, 53, 130, 208, 250}, {0, 55, 128, 204, 246}},
    {"huanxiang.png", "fantasy (applied twice): pastel pink-lilac lift",
     {20, 86, 150, 210, 250}, {12, 76, 140, 202, 246}, {30, 94, 156, 214, 252}},
    {"velvosoft.png", "soft velvet: warm lifted shadows under the glow",
     {20, 82, 146, 208, 250}, {16, 76, 140, 202, 246}, {14, 70, 130, 192, 238}},
    {"velvopro.png", "cinema (applied twice): teal shadows and warm highlights",
     {0, 56, 128, 200, 248}, {4, 62, 128, 196, 244}, {12, 70, 130, 190, 238}},
};

// Monotone cubic (Fritsch-Carlson) through the knots at 0, 64, 128, 192, 255.
std::array<uint8_t, 256> interpolate(const Knots& y) {
  // The last gap is 63 wide, not 64, so that the final knot lands on level 255.
  const double x[5] = {0, 64, 128, 192, 255};
  double d[4], m[5];
  // Secant slopes per segment. For the gradient.jpg red knots {0, 82, 160, 220, 255} they are
  // 1.281, 1.219, 0.9375 and 35/63 = 0.556.
  for (int i = 0; i < 4; ++i) d[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
  // The end tangents take the one-sided secant, since there is no neighbour to average with.
  m[0] = d[0];
  m[4] = d[3];
  // An interior tangent is the mean of its two secants, or 0 where the slope changes sign or a
  // neighbour is flat (product <= 0), so the curve cannot overshoot at a local peak.
  for (int i = 1; i < 4; ++i) m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
  for (int i = 0; i < 4; ++i) {
    // A flat segment keeps both end tangents at 0, so the whole segment stays exactly level. This
    // can zero a tangent that the previous segment already set.
    if (d[i] == 0) {
      m[i] = m[i + 1] = 0;
      continue;
    }
    // a and b are the tangents relative to the secant. The curve stays monotone while a² + b² <=
    // 9; beyond that, both are scaled back onto the circle of radius 3. For example, a = 2 and b =
    // 2.5 give s = 10.25 and t = 0.937.
    const double a = m[i] / d[i], b = m[i + 1] / d[i], s = a * a + b * b;
    if (s > 9) {
      const double t = 3 / std::sqrt(s);
      m[i] = t * a * d[i];
      m[i + 1] = t * b * d[i];
    }
  }
  // Cubic Hermite evaluation of each level from its segment's end values and tangents.
  std::array<uint8_t, 256> out{};
  for (int v = 0; v < 256; ++v) {
    // v / 64 picks the segment. The min keeps 255 in segment 3, and levels 64, 128 and 192 start
    // their segment at t = 0, so they return their knot exactly.
    const int i = std::min(3, v / 64);
    // Tangents are per level, so the h10 and h11 terms multiply by h to match t in 0..1. Worked
    // example for gradient.jpg red at v = 96: i = 1 and t = 0.5, giving 0.5·82 + 0.5·160 +
    // 0.125·64·1.25 − 0.125·64·1.078 = 122.4, which rounds to 122.
    const double h = x[i + 1] - x[i], t = (v - x[i]) / h;
    const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t, h01 = -2 * t * t * t + 3 * t * t,
                 h11 = t * t * t - t * t;
    const double value = h00 * y[i] + h10 * h * m[i] + h01 * y[i + 1] + h11 * h * m[i + 1];
    // The clamp keeps any rounding excess within the uint8 range before the narrowing cast.
    out[size_t(v)] = uint8_t(std::lround(std::clamp(value, 0.0, 255.0)));
  }
  return out;
}

// Expects an 8-bit, 3-channel matrix in red, green, blue order. cvtColor adds an alpha of 255, and
// the row step is passed on so that padded rows are read correctly.
kit::Image fromRGB(const cv::Mat& rgb8) {
  cv::Mat rgba;
  cv::cvtColor(rgb8, rgba, cv::COLOR_RGB2RGBA);
  return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA);
}

// 256 x 4: every row the same, pixel x = (red, green, blue) curve outputs for level x.
kit::Image curveImage(const CurveSpec& knots) {
  // Each channel gets its own interpolated 256-entry table from its five knots.
  const auto r = interpolate(knots.r), g = interpolate(knots.g), b = interpolate(knots.b);
  cv::Mat m(4, 256, CV_8UC3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(r[size_t(x)], g[size_t(x)], b[size_t(x)]);
  return fromRGB(m);
}

// Unblurred white noise with zero mean and the given sigma. blur is the Gaussian sigma in pixels,
// and reflecting the border stops the edges fading toward zero. The result does not tile;
// periodicNoise is the tiling version.
cv::Mat gaussianNoise(cv::RNG& rng, int w, int h, double sigma, double blur) {
  cv::Mat n(h, w, CV_32F);
  rng.fill(n, cv::RNG::NORMAL, 0, sigma);
  if (blur > 0) cv::GaussianBlur(n, n, cv::Size(), blur, blur, cv::BORDER_REFLECT);
  return n;
}

// Maps 0..1 floats to 0..255. convertTo saturates and rounds, so values outside 0..1 end up at 0
// or 255.
cv::Mat toBytes(const cv::Mat& f) {
  cv::Mat out;
  f.convertTo(out, CV_8U, 255.0);
  return out;
}

// Light leak for the sunshine look, laid on the upright frame (x right, y down): a warm
// sun glow from the upper left, a haze falling off across the frame, and two faint lens
// ghosts along the diagonal. Black means no light.
kit::Image sunlight() {
  // Portrait frame, 384 wide and 512 tall.
  const int w = 384, h = 512;
  cv::Mat rgb(h, w, CV_32FC3);
  const double diag = std::hypot(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance from a sun centre that sits just outside the upper-left corner at (−0.08w,
      // −0.06h), measured against the diagonal (640). At pixel (0, 0), d ≈ 0.068 and core ≈ 0.86.
      // At the far corner, d ≈ 1.07, so core ≈ 0 and haze ≈ 0.016.
      const double d = std::hypot(x + 0.08 * w, y + 0.06 * h) / diag;
      const double core = std::exp(-d * d / 0.03);
      const double haze = std::exp(-d * d / 0.3) * 0.7;
      double ghost = 0;
      const double gx[2] = {0.55 * w, 0.72 * w}, gy[2] = {0.62 * h, 0.82 * h}, gr[2] = {0.07 * w, 0.11 * w};
      for (int k = 0; k < 2; ++k) {
        const double q = std::hypot(x - gx[k], y - gy[k]) / gr[k];
        // Each ghost is a disc up to 0.12 bright: full within q <= 0.2, fading to 0.024 at its
        // rim, where it cuts off. A soft Gaussian halo of 0.05 is added on top.
        ghost += 0.12 * std::clamp(1.2 - q, 0.0, 1.0) * (q < 1 ? 1.0 : 0.0) + 0.05 * std::exp(-q * q);
      }
      const double l = core + haze;
      // The main light is weighted 1, 0.72 and 0.34 across red, green and blue for warmth. The
      // ghosts are weighted nearly evenly with a slight blue lean. Each channel is capped at 1
      // before the byte conversion.
      rgb.at<cv::Vec3f>(y, x) = cv::Vec3f(float(std::min(1.0, l * 1.0 + ghost * 0.8)),
                                          float(std::min(1.0, l * 0.72 + ghost * 0.9)),
                                          float(std::min(1.0, l * 0.34 + ghost)));
    }
  return fromRGB(toBytes(rgb));
}

// Layers of the mixed looks, on the upright frame: red = slanted rain streaks of a few
// lengths, green = drifting fog banks, blue = soft out-of-focus light discs.
kit::Image rainLayers() {
  const int size = 512;
  cv::RNG rng(0x7261696e);
  cv::Mat rain(size, size, CV_32F, cv::Scalar(0));
  for (int i = 0; i < 900; ++i) {
    // Starts may lie up to 40 px left of or 60 px above the frame, so streaks also enter across
    // the top and left edges. cv::line clips whatever falls outside.
    const cv::Point2d a(rng.uniform(-40, size), rng.uniform(-60, size));
    const double length = rng.uniform(10.0, 38.0);
    // x moves 0.22 per unit of y, a slant of about 12 degrees from vertical, downward and to the
    // right.
    const cv::Point2d b(a.x + 0.22 * length, a.y + length);
    // Overlapping streaks overwrite one another rather than adding up.
    cv::line(rain, a, b, cv::Scalar(rng.uniform(0.25, 0.9)), 1, cv::LINE_AA);
  }
  // A light blur softens the 1-pixel antialiased lines.
  cv::GaussianBlur(rain, rain, cv::Size(), 0.6);
  // The heavy blur (sigma 40) leaves only broad swells. These are stretched to 0..1, and the 2.2
  // power pushes most of the area dark (0.5 becomes 0.22), leaving separate bright banks.
  cv::Mat fog = gaussianNoise(rng, size, size, 1.0, 40);
  cv::normalize(fog, fog, 0, 1, cv::NORM_MINMAX);
  cv::pow(fog, 2.2, fog);
  cv::Mat bokeh(size, size, CV_32F, cv::Scalar(0));
  for (int i = 0; i < 40; ++i) {
    const cv::Point c(rng.uniform(0, size), rng.uniform(0, size));
    // Each disc is drawn and blurred on its own plane and then combined by max, so overlapping
    // discs keep their own brightness instead of summing.
    cv::Mat disc(size, size, CV_32F, cv::Scalar(0));
    cv::circle(disc, c, rng.uniform(10, 34), cv::Scalar(rng.uniform(0.25, 0.7)), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(disc, disc, cv::Size(), 2.5);
    bokeh = cv::max(bokeh, disc);
  }
  cv::Mat planes[3] = {rain, fog, bokeh}, rgb;
  cv::merge(planes, 3, rgb);
  // Clamp to 0..1 before scaling to bytes.
  return fromRGB(toBytes(cv::min(cv::max(rgb, 0), 1)));
}

// Layers of the film look, tiled by the shader: red = thin vertical scratches, green =
// dust specks and hairs, blue = film grain around mid grey.
kit::Image filmLayers() {
  const int size = 512;
  cv::RNG rng(0x66696c6d);
  cv::Mat scratches(size, size, CV_32F, cv::Scalar(0));
  for (int i = 0; i < 7; ++i) {
    const int x = rng.uniform(0, size);
    // Scratches start anywhere from half a frame above the top and run a third to a full frame
    // long, so many cross a whole edge. Drawing clips them to the frame.
    const int y0 = rng.uniform(-size / 2, size / 2), y1 = y0 + rng.uniform(size / 3, size);
    // The end point drifts −3..3 px sideways, keeping scratches nearly vertical.
    cv::line(scratches, cv::Point(x, y0), cv::Point(x + rng.uniform(-3, 4), y1), cv::Scalar(rng.uniform(0.4, 1.0)), 1,
             cv::LINE_AA);
  }
  cv::Mat dust(size, size, CV_32F, cv::Scalar(0));
  for (int i = 0; i < 22; ++i)
    cv::circle(dust, cv::Point(rng.uniform(0, size), rng.uniform(0, size)), rng.uniform(1, 2),
               cv::Scalar(rng.uniform(0.5, 1.0)), cv::FILLED, cv::LINE_AA);
  // Three hairs, each an open 8-point random walk with steps of −6..6 px per axis, drawn at 0.8.
  for (int i = 0; i < 3; ++i) {
    std::vector<cv::Point> hair;
    cv::Point p(rng.uniform(0, size), rng.uniform(0, size));
    for (int k = 0; k < 8; ++k) {
      hair.push_back(p);
      p += cv::Point(rng.uniform(-6, 7), rng.uniform(-6, 7));
    }
    cv::polylines(dust, hair, false, cv::Scalar(0.8), 1, cv::LINE_AA);
  }
  // Grain centred on 0.5 with sigma 0.16. About ±3 sigma still falls inside 0..1, and the rest is
  // clipped at the end.
  cv::Mat grain = gaussianNoise(rng, size, size, 0.16, 0.7) + 0.5;
  cv::Mat planes[3] = {scratches, dust, grain}, rgb;
  cv::merge(planes, 3, rgb);
  return fromRGB(toBytes(cv::min(cv::max(rgb, 0), 1)));
}

// Noise that tiles: drawn on a 3 x 3 repeat, blurred, and the middle cut out.
cv::Mat periodicNoise(cv::RNG& rng, int size, double sigma, double blur) {
  // The noise tiles because the blur of the centre copy reads neighbouring copies of the same tile
  // across each edge. This holds while the blur kernel stays well under one tile; blur 6 reaches
  // about 37 px on a 512 tile.
  cv::Mat n(size, size, CV_32F);
  rng.fill(n, cv::RNG::NORMAL, 0, sigma);
  cv::Mat big;
  cv::repeat(n, 3, 3, big);
  if (blur > 0) cv::GaussianBlur(big, big, cv::Size(), blur, blur);
  // clone gives the result its own storage instead of a view into the 3 x 3 buffer.
  return big(cv::Rect(size, size, size, size)).clone();
}

// Pencil strokes that tile: short, slightly curved strokes along `angle` (radians, in
// the upright picture), each of uneven pressure, drawn with wrap-around.
cv::Mat pencilStrokes(cv::RNG& rng, int size, double angle, int count, double spacingJitter) {
  cv::Mat strokes(size, size, CV_32F, cv::Scalar(0));
  // Image coordinates run with y down, so a negative angle points up and to the right.
  const cv::Point2d dir(std::cos(angle), std::sin(angle));
  for (int i = 0; i < count; ++i) {
    const cv::Point2d a(rng.uniform(0.0, double(size)), rng.uniform(0.0, double(size)));
    // With spacingJitter 0.5, the base length of 18..70 px is scaled by 0.85..1.15.
    const double length = rng.uniform(18.0, 70.0) * (1.0 + spacingJitter * rng.uniform(-0.3, 0.3));
    const cv::Point2d b = a + dir * length;
    const double pressure = rng.uniform(0.35, 1.0);
    // Drawing each stroke at all nine tile offsets makes a stroke that leaves one edge re-enter at
    // the opposite one, so the tile wraps. This relies on strokes being shorter than the tile.
    for (int ox = -1; ox <= 1; ++ox)
      for (int oy = -1; oy <= 1; ++oy) {
        const cv::Point2d o(ox * size, oy * size);
        cv::line(strokes, a + o, b + o, cv::Scalar(pressure), 1, cv::LINE_AA);
      }
  }
  cv::Mat grain = periodicNoise(rng, size, 0.25, 0.6);
  // Multiplying by tiling noise around 0.8 varies the pressure along each stroke. The clamp then
  // keeps the product in 0..1.
  strokes = strokes.mul(0.8 + grain);
  return cv::min(cv::max(strokes, 0), 1);
}

// Paper and hatching of the pencil looks, tiled at one texel per output pixel:
// red = paper grain (1 = clean white paper, fine fibres and tooth below it),
// green = graphite hatching at 45 degrees, blue = hatching at -45 degrees
// (1 = full stroke).
kit::Image sketchPaper() {
  const int size = 512;
  cv::RNG rng(0x736b6574);
  // Paper sits at 0.93 plus fine and broad tiling noise. The later clamp turns everything above 1
  // into clean white.
  cv::Mat grain = 0.93 + periodicNoise(rng, size, 0.06, 0.8) + periodicNoise(rng, size, 0.05, 6);
  // Both hatch layers draw from the same generator in turn, so swapping these calls changes both
  // textures.
  cv::Mat hatch45 = pencilStrokes(rng, size, -CV_PI / 4, 2600, 0.5);
  cv::Mat hatchMinus45 = pencilStrokes(rng, size, CV_PI / 4, 2600, 0.5);
  // The hatch planes are already clamped inside pencilStrokes; only the grain plane needs it here.
  cv::Mat planes[3] = {cv::min(cv::max(grain, 0), 1), hatch45, hatchMinus45}, rgb;
  cv::merge(planes, 3, rgb);
  return fromRGB(toBytes(rgb));
}

// Coloured-pencil strokes, tiled: red = strokes slanting up to the right (the main
// direction of a right hand), green = the crossing strokes, blue = paper tooth
// (1 = the pencil catches fully).
kit::Image colourPencilStrokes() {
  const int size = 512;
  cv::RNG rng(0x636f6c70);
  // −π/3 slants the main strokes steeply up to the right, about 60 degrees. The cross strokes at
  // π/7 (about 26 degrees) run down to the right.
  cv::Mat main = pencilStrokes(rng, size, -CV_PI / 3, 3200, 0.4);
  cv::Mat cross = pencilStrokes(rng, size, CV_PI / 7, 1800, 0.4);
  // Tooth centred on 0.75, where noise around 0.3 makes the pencil catch unevenly. It is clamped
  // to 0..1 when merged.
  cv::Mat tooth = 0.75 + periodicNoise(rng, size, 0.3, 0.9);
  cv::Mat planes[3] = {main, cross, cv::min(cv::max(tooth, 0), 1)}, rgb;
  cv::merge(planes, 3, rgb);
  return fromRGB(toBytes(rgb));
}

// The colour grades of the five portrait looks, one row each (256 x 5): row f holds the
// red, green and blue curves of the look with flag f.
const CurveSpec kPortraitGrades[] = {
    {"natural", "natural: a gentle lift of the mid-tones, colours as they were",
     {0, 70, 146, 212, 255}, {0, 68, 142, 210, 255}, {0, 66, 138, 206, 252}},
    {"porcelain", "porcelain: bright, clean and slightly cool skin, open shadows",
     {8, 82, 156, 218, 255}, {8, 84, 158, 220, 255}, {12, 88, 162, 222, 255}},
    {"rosy", "rosy: a pink flush in the mid-tones, greens held back",
     {4, 80, 156, 216, 255}, {0, 66, 140, 208, 252}, {4, 74, 146, 210, 252}},
    {"golden", "golden: warm sunlit skin, blues pulled down in the shadows",
     {8, 80, 156, 218, 255}, {2, 70, 144, 210, 252}, {0, 56, 124, 192, 240}},
    {"soft focus", "soft focus: lifted blacks and lower contrast under the glow",
     {24, 84, 150, 212, 250}, {22, 82, 148, 210, 248}, {26, 84, 148, 208, 246}},
};

kit::Image portraitGrades() {
  // One row per grade, 5 in all, so the row index equals the look's flag.
  const int rows = int(std::size(kPortraitGrades));
  cv::Mat m(rows, 256, CV_8UC3);
  for (int y = 0; y < rows; ++y) {
    const auto r = interpolate(kPortraitGrades[y].r), g = interpolate(kPortraitGrades[y].g),
               b = interpolate(kPortraitGrades[y].b);
    // Channels are packed red first, as fromRGB expects.
    for (int x = 0; x < 256; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(r[size_t(x)], g[size_t(x)], b[size_t(x)]);
  }
  return fromRGB(m);
}

}  // namespace

// The names in kCurves become file names directly, in table order, followed by the procedural
// images in a fixed sequence. Each call builds every image anew.
std::vector<std::pair<std::string, kit::Image>> all() {
  std::vector<std::pair<std::string, kit::Image>> images;
  for (const CurveSpec& knots : kCurves) images.emplace_back(knots.name, curveImage(knots));
  images.emplace_back("yangguangwuyu.jpg", sunlight());
  images.emplace_back("rainTexture.png", rainLayers());
  images.emplace_back("share_film.jpg", filmLayers());
  images.emplace_back("sketch.png", sketchPaper());
  images.emplace_back("colorPencil.png", colourPencilStrokes());
  images.emplace_back("portraitbeauty.png", portraitGrades());
  return images;
}

}  // namespace look_textures
