#include "app/engine/looks/Manga.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/LookShaderText.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"

std::atomic<bool> Manga::isEditPhoto_{false};
std::atomic<int> Manga::cameraCounter_{5};
std::atomic<int> Manga::editorCounter_{5};

namespace {

// The page a background image is drawn for (portrait).
constexpr float kPageWidth = 640, kPageHeight = 852;

const std::string kHeader = std::string(kLookShaderInputs) + kLookShaderVectorCodec;

// One working pixel in texture units of the upright picture (see the header's units).
const std::string kUnit = std::string(kLookShaderStepUnitOpening) +
                          R"(    vec2 picture = vec2(float(height), float(width));
    return vec2(min(picture.x, picture.y) / 640.0) / picture;
}
)";

// ---- grey: 3 x 3 binomial smoothing of the luma (the taps come from the vertex shader,
// one preview pixel apart), then a gentle S-curve so photos with flat mid-tones still
// separate into the page's tone bands. The binomial is four linear-filtered reads
// halfway to the diagonal taps: each averages a 2 x 2 block, and the four blocks
// overlap as [1 2 1] x [1 2 1].
const std::string kGrayShader = kHeader + kLookShaderEightNeighbourVaryings +
                                R"(float L(vec2 uv) { return dot(texture2D(inputImageTexture, uv).rgb, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec2 c = textureCoordinate;
    float y = L((c + vTexture0) * 0.5) + L((c + vTexture1) * 0.5) + L((c + vTexture2) * 0.5) + L((c + vTexture3) * 0.5);
    y = pow(y / 4.0, 0.8);
    y = mix(y, y * y * (3.0 - 2.0 * y), 0.35);
    gl_FragColor = vec4(vec3(y), 1.0);
}
)";

// ---- gradient: 3 x 3 Sobel of the grey with taps 1.6 working pixels apart, as the
// grey's change across those 3.2 pixels: soft outlines of large shapes count as much as
// crisp small texture, which the comic drawing leaves to its screens. The same taps,
// weighted as a small Gaussian, give the tone the page is screened from.
const std::string kSobelShader = kHeader + kUnit + R"(
varying highp vec2 vTexture0;
float G(vec2 uv) { return texture2D(inputImageTexture, uv).r; }
void main() {
    vec2 u = unit() * 1.6;
    vec2 c = textureCoordinate;
    float tl = G(c - u), t = G(c + vec2(0.0, -u.y)), tr = G(c + vec2(u.x, -u.y));
    float l = G(c + vec2(-u.x, 0.0)), r = G(c + vec2(u.x, 0.0));
    float bl = G(c + vec2(-u.x, u.y)), b = G(c + vec2(0.0, u.y)), br = G(c + u);
    vec2 g = vec2(tr + 2.0 * r + br - tl - 2.0 * l - bl, bl + 2.0 * b + br - tl - 2.0 * t - tr) / 4.0;
    float centre = G(c);
    float tone = centre * 0.6 + (t + l + r + b) * 0.066 + (tl + tr + bl + br) * 0.034;
    gl_FragColor = vec4(encodeVec(g), tone, centre);
}
)";

// ---- non-maximum suppression: an edge pixel keeps its gradient length only where that
// length is not exceeded one working pixel ahead or behind across the edge (Canny).
// A soft floor drops the faint gradients of noise and fine texture.
const std::string kNonMaxShader = kHeader + kUnit + R"(
float M(vec2 uv) { return length(decodeVec(texture2D(inputImageTexture, uv).rg)); }
void main() {
    vec2 u = unit();
    vec2 c = textureCoordinate;
    vec4 here = texture2D(inputImageTexture, c);
    vec2 g = decodeVec(here.rg);
    float m = length(g);
    float edge = 0.0;
    if (m > 0.02) {
        vec2 n = g / m * u;
        float ahead = M(c + n), behind = M(c - n);
        if (m >= ahead - 0.004 && m >= behind - 0.004) edge = smoothstep(0.04, 0.18, m);
    }
    // The gradient rides along as it was read, so the line walk finds edge and
    // direction in one read a step.
    gl_FragColor = vec4(edge, here.b, here.rg);
}
)";

// ---- ink lines, first half: the suppressed edges averaged along the edge tangent (a
// short streamline through each pixel that follows the gradient field, Gaussian
// weights, sigma about 2.4 working pixels). Long coherent edges keep their strength,
// isolated texture specks fade. The walk takes three steps of 4/3 working pixel each way:
// the same reach as four steps of one, at two reads fewer, and the edges read between
// pixels are linearly filtered anyway. One read of the edges gives both the edge strength
// and the gradient at a point. A pixel
// without a gradient of its own walks along the picture's x axis. The tone and the
// gradient pass through.
const std::string kTraceShader = kHeader + kUnit + R"(
// The edge tangent at a read of the edges (a unit vector), or nothing where the gradient
// is below 0.01.
bool tangentOf(vec4 e, out vec2 t) {
    vec2 g = decodeVec(e.ba);
    float mm = dot(g, g);
    t = vec2(-g.y, g.x) * inversesqrt(max(mm, 1e-8));
    return mm > 0.0001;
}
const float kStep = 4.0 / 3.0;
void main() {
    vec2 u = unit();
    vec2 c = textureCoordinate;
    vec4 start = texture2D(inputImageTexture, c);
    vec2 t0;
    if (!tangentOf(start, t0)) t0 = vec2(1.0, 0.0);
    float sum = start.r, total = 1.0;
    for (int side = 0; side < 2; side++) {
        vec2 q = c;
        vec4 e = start;
        vec2 t = side == 0 ? t0 : -t0;
        for (int i = 1; i <= 3; i++) {
            // The first step goes along t as chosen; later ones turn with the field.
            vec2 tn;
            if (i > 1 && tangentOf(e, tn)) t = dot(tn, t) < 0.0 ? -tn : tn;
            q += t * u * kStep;
            e = texture2D(inputImageTexture, q);
            float d = float(i) * kStep;
            float w = exp(-d * d / 12.0);
            sum += w * e.r;
            total += w;
        }
    }
    gl_FragColor = vec4(sum / total, start.gba);
}
)";

// ---- the page: the tone cut into flat comic bands (paper, light dot screen, dense dot
// screen, hatching, cross-hatching, solid black), each band drawn with the threshold
// maps of "manga.png" tiled over the picture, then the ink lines on top. Thresholds are
// softened by one output pixel so dots and strokes come out anti-aliased at any size.
// The ink lines: the streamline averages thresholded softly and widened across the edge
// by taking them a little over half a pixel each way along the gradient (sampled between
// pixels). Strong edges get wider strokes than weak ones, as a pen would give them.
const std::string kPageShader = kHeader + kUnit + R"(
uniform float scale;
float inkAt(vec2 p) { return smoothstep(0.08, 0.4, texture2D(inputImageTexture, p).r); }
float lineInk(vec4 trace, vec2 c) {
    vec2 g = decodeVec(trace.ba);
    float m = length(g);
    if (m <= 0.01) return 0.0;
    vec2 n = g / m * unit();
    float strength = smoothstep(0.08, 0.4, trace.r);
    float halfWidth = mix(0.6, 1.3, strength);
    // The neighbours 0.6 working pixels each way, weighted by how far the stroke's half
    // width reaches past them. A pair 1.2 pixels out would weigh halfWidth - 0.7, which is
    // below the pixel's own strength, so it could never darken the pixel further.
    return max(strength, max(inkAt(c + n * 0.6), inkAt(c - n * 0.6)) * clamp(halfWidth - 0.1, 0.0, 1.0));
}
// Working pixels per tile of the threshold maps (one texel is 0.75 working pixel).
const float kTile = 180.0;
float ink(float threshold, float coverage, float aa) {
    return 1.0 - smoothstep(coverage - aa, coverage + aa, threshold);
}
void main() {
    vec2 picture = max(vec2(float(height), float(width)), vec2(1.0));
    float k = min(picture.x, picture.y) / 640.0;          // picture pixels per working pixel
    float outPerUnit = max(k / max(scale, 0.01), 0.05);   // output pixels per working pixel
    vec2 p = textureCoordinate * picture / k;              // position in working pixels
    vec4 screen = texture2D(inputImageTexture2, fract(p / kTile));
    // Threshold change per output pixel is about 0.16 per texel.
    float aa = clamp(0.16 * 1.33 / outPerUnit, 0.03, 0.5);

    vec4 trace = texture2D(inputImageTexture, textureCoordinate);
    float t = trace.g;
    float light = smoothstep(0.78, 0.72, t);   // into the light screen
    float dense = smoothstep(0.55, 0.49, t);   // into the dense screen
    float hatch = smoothstep(0.33, 0.27, t);   // hatching over it
    float cross = smoothstep(0.20, 0.14, t);   // cross-hatching
    float solid = smoothstep(0.12, 0.07, t);   // solid black

    float coverage = mix(0.0, 0.16, light);
    coverage = mix(coverage, 0.42, dense);
    float page = 1.0 - ink(screen.r, coverage, aa) * step(0.001, coverage);
    page = min(page, 1.0 - hatch * ink(screen.g, 0.4, aa));
    page = min(page, 1.0 - cross * ink(screen.b, 0.4, aa));
    page = mix(page, 0.0, solid);
    page = min(page, 1.0 - lineInk(trace, textureCoordinate));
    gl_FragColor = vec4(vec3(page), 1.0);
}
)";

// ---- backgrounds: the picture scaled to cover the 640 x 852 page is (w, h); the page's
// background image is fitted to it (see below). The background's rgb is its ink, its alpha how much
// of the picture it covers. Flag 0 (no background) passes the page.
const std::string kBackgroundShader = kHeader + R"(
uniform int flag;
uniform float w;
uniform float h;
void main() {
    vec4 page = texture2D(inputImageTexture, textureCoordinate);
    if (flag == 0 || w <= 0.0 || h <= 0.0) {
        gl_FragColor = page;
        return;
    }
    // The background is drawn for the 640 x 852 page. On a picture of another shape it
    // is fitted inside the picture, half cropped and half stretched, so that it never
    // samples past its edges (clamped edges would smear into streaks) and a burst keeps
    // rays on all four sides without turning into ovals.
    vec2 pageSize = vec2(640.0, 852.0);
    vec2 cover = vec2(w, h);
    vec2 crop = cover / (pageSize * max(cover.x / pageSize.x, cover.y / pageSize.y));
    vec2 uv = 0.5 + (textureCoordinate - 0.5) * mix(vec2(1.0), crop, 0.5);
    vec4 background = texture2D(inputImageTexture2, uv);
    gl_FragColor = vec4(mix(page.rgb, background.rgb, background.a), 1.0);
}
)";

void loadSteps(GlintFilter& stage) {
  stage.setFloatForUniform(1.0f / kLookFrameWidth, "oneInvWidth");
  stage.setFloatForUniform(1.0f / kLookFrameHeight, "oneInvHeight");
}

}  // namespace

// ---- stages ------------------------------------------------------------------------------

GrayForManga::GrayForManga() : BaseImageFilter(kGlintEightNeighbourCornersFirstVertexShaderString, kGrayShader, true) {
  loadSteps(*this);
}

SobelForManga::SobelForManga() : BaseImageFilter(kGlintEightNeighbourVertexShaderString, kSobelShader, false) {
  loadSteps(*this);
}

NonMaxSupress::NonMaxSupress() : BaseImageFilter(kGlintVertexShaderString, kNonMaxShader, false) { loadSteps(*this); }

MangaLineTrace::MangaLineTrace() : BaseImageFilter(kGlintVertexShaderString, kTraceShader, false) { loadSteps(*this); }


MangaFilter::MangaFilter(float scale) : BaseImageFilter(kGlintVertexShaderString, kPageShader, false) {
  GlintFilter::setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  loadSteps(*this);
  setFloatForUniform(scale, "scale");
  setInputTextureImage(kTextureName);
}

void MangaFilter::setupFilterForSize(kit::Size) {
  // The backgrounds read the page only at pixel centres, where the nearest texel is what
  // linear filtering gives too, at a quarter of the fetches on a software renderer.
  glBindTexture(GL_TEXTURE_2D, getOutputTexture());
  kit::glSetNearestClampSampling();
}

MangaBackground::MangaBackground() : BaseImageFilter(kGlintVertexShaderString, kBackgroundShader, false) {
  GlintFilter::setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  setIntegerForUniform(0, "flag");
}

void MangaBackground::setWidthAndHeight(int width, int height) {
  if (width < 1 || height < 1) return;
  GlintFilter::setWidthAndHeight(width, height);
  setFloatForUniform(1.0f / float(width), "oneInvWidth");
  setFloatForUniform(1.0f / float(height), "oneInvHeight");
  setScaleRatioAndHeight(width, height);
}

kit::Size MangaBackground::coverSizeForFrame(int width, int height) {
  if (width < 1 || height < 1) return {0, 0};
  const double a = width, b = height;
  const double c = kPageWidth / b, d = kPageHeight / a;
  if (d <= c) return {kPageWidth, a * c};
  return {b * d, kPageHeight};
}

void MangaBackground::setScaleRatioAndHeight(int width, int height) {
  const kit::Size cover = coverSizeForFrame(width, height);
  if (cover.width <= 0) return;
  setFloatForUniform(float(cover.width), "w");
  setFloatForUniform(float(cover.height), "h");
}

std::string MangaBackground::backgroundName(int index, int variant) {
  char name[48];
  std::snprintf(name, sizeof name, variant != 0 ? "mangat%d-2.png" : "mangat%d.png", index);
  return name;
}

bool MangaBackground::loadBackground(const std::string& name, int index) {
  setInputTextureImage(name);
  const bool loaded = hasBackground();
  // Without its image the stage must not blend the empty slot: it passes the page.
  setIntegerForUniform(loaded ? index : 0, "flag");
  return loaded;
}

BackGroundTexUL::BackGroundTexUL() { setScaleRatioAndHeight(kLookFrameWidth, kLookFrameHeight); }

void BackGroundTexUL::setTextureAndindex(int index, int variant) {
  if (index == 0) {
    setIntegerForUniform(0, "flag");
    return;
  }
  loadBackground(backgroundName(index, variant), index);
}

BackGroundTex::BackGroundTex() { setScaleRatioAndHeight(kLookFrameWidth, kLookFrameHeight); }

void BackGroundTex::setTextureAndindex(int index, int variant) { loadBackground(backgroundName(index, variant), index); }

BackGround2::BackGround2() = default;

void BackGround2::setTexture(int index) { loadBackground(backgroundName(index, 1), index); }

// ---- the composite ---------------------------------------------------------------------

namespace {
int pickBackground(int flag, bool editing, int cameraCounter, int editorCounter) {
  if (flag != 0) return flag;
  return editing ? editorCounter : cameraCounter;
}
}  // namespace

Manga::Manga(int flag, int quality)
    : MultiFilterConnect(quality != 0 ? 1.0f : 2.0f),
      flag_(pickBackground(flag, isEditPhoto_.load(), cameraCounter_.load(), editorCounter_.load())) {
  addFilter(std::make_shared<GrayForManga>());
  addFilter(std::make_shared<SobelForManga>());
  addFilter(std::make_shared<NonMaxSupress>());
  addFilter(std::make_shared<MangaLineTrace>());
  addFilter(std::make_shared<MangaFilter>(compositeScale()));
  if (flag_ == 0 || flag_ == 1) {
    auto background = std::make_shared<BackGroundTexUL>();
    background->setTextureAndindex(flag_, 0);
    addFilter(background);
  } else {
    auto background = std::make_shared<BackGroundTex>();
    background->setTextureAndindex(flag_, 0);
    addFilter(background);
  }
  if (flag_ == 2) {
    auto second = std::make_shared<BackGround2>();
    second->setTexture(2);
    addFilter(second);
  }
}

bool Manga::isComplete() const {
  const auto& all = stages();
  if (!std::static_pointer_cast<MangaFilter>(all[kPageStage])->isComplete()) return false;
  for (size_t i = kPageStage + 1; i < all.size(); ++i) {
    if (i == kPageStage + 1 && flag_ == 0) continue;
    if (!std::static_pointer_cast<MangaBackground>(all[i])->hasBackground()) return false;
  }
  return true;
}

int Manga::advance(std::atomic<int>& counter) {
  int now = counter.load();
  while (!counter.compare_exchange_weak(now, (now + 1) % kBackgroundCount)) {
  }
  return (now + 1) % kBackgroundCount;
}

void Manga::updateTakePhoto() {
  isEditPhoto_ = false;
  advance(cameraCounter_);
}

void Manga::updateEditPhoto() {
  isEditPhoto_ = true;
  advance(editorCounter_);
}

void Manga::backToTakePhoto() { isEditPhoto_ = false; }

void Manga::resetCountersForTesting() {
  isEditPhoto_ = false;
  cameraCounter_ = 5;
  editorCounter_ = 5;
}
