#include "app/engine/looks/FlowStages.h"

#include <string>

#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/FlowStageShaderText.h"
#include "app/engine/looks/LookShaderText.h"

using namespace flowstage;

namespace {

// ---- colour quantisation in two passes at a third of the size. Pass Y: a vertical
// bilateral smoothing of the picture (slot 1) over five taps; pass X: the horizontal
// half over pass Y, then Winnemoeller's soft luma quantisation (8 levels, each step a
// tanh ramp) with a slight saturation lift.
// Each tap averages two reads a quarter step apart across the pass, so that the
// third-size result does not alias. One pass over `input`, each tap read as the pair
// `across` apart; `finish` writes the smoothed colour `sum / total`.
std::string toonPassShader(const std::string& input, const std::string& across, const std::string& finish) {
  return kHeader + kStepUnit + R"(
varying highp vec2 vTexture0;
varying highp vec2 vTexture1;
vec3 P(vec2 uv) {
    vec2 across = )" + across + R"(;
    return 0.5 * (texture2D()" + input + R"(, uv - across).rgb + texture2D()" + input + R"(, uv + across).rgb);
}
void main() {
    vec3 c0 = P(textureCoordinate);
    vec2 d = vTexture1 - textureCoordinate;
    vec3 sum = c0;
    float total = 1.0;
    vec3 taps[4];
    taps[0] = P(vTexture0); taps[1] = P(vTexture1);
    taps[2] = P(textureCoordinate - 0.5 * d); taps[3] = P(textureCoordinate + 0.5 * d);
    for (int i = 0; i < 4; i++) {
        vec3 dc = taps[i] - c0;
        float w = exp(-dot(dc, dc) * 30.0) * (i < 2 ? 0.6 : 1.0);
        sum += taps[i] * w;
        total += w;
    })" + finish + "}\n";
}

const std::string kToonYShader = toonPassShader("inputImageTexture2", "vec2(0.25 * oneInvWidth, 0.0)", R"(
    gl_FragColor = vec4(sum / total, 1.0);
)");

const std::string kToonXShader = toonPassShader("inputImageTexture", "vec2(0.0, 0.25 * oneInvHeight)", R"(
    vec3 c = sum / total;
    float y = luma(c);
    const float levels = 8.0;
    float q = floor(y * levels + 0.5) / levels;
    float yq = q + (0.5 / levels) * tanhOf(3.0 * levels * (y - q));
    vec3 chroma = (c - vec3(y)) * 1.25;
    gl_FragColor = vec4(clamp(vec3(yq) + chroma, 0.0, 1.0), 1.0);
)");

// ---- lines over colour: the colour (slot 0, maybe smaller) read with a slight
// smoothing around the point to hide the upscaling (two linearly filtered reads 0.29
// pixel along the diagonal each way: the spread of a tent of half-pixel taps),
// optionally snapped to flat cel levels with a steep ramp, and the lines (slot 1) as
// dark ink over it.
std::string mixShader(bool cel) {
  return kHeader + sizeUnit(1) + R"(
vec3 colourAt(vec2 c, vec2 u) {
    vec2 d = 0.29 * u;
    return 0.5 * (texture2D(inputImageTexture, c + d).rgb + texture2D(inputImageTexture, c - d).rgb);
}
void main() {
    vec3 c = colourAt(textureCoordinate, unit());
)" + (cel ? R"(
    float y = luma(c);
    const float levels = 5.0;
    float q = floor(y * levels + 0.5) / levels;
    float yq = q + (0.5 / levels) * tanhOf(12.0 * levels * (y - q));
    c = clamp(c + vec3(yq - y), 0.0, 1.0);
)"
            : "") +
         R"(
    float paper = texture2D(inputImageTexture2, textureCoordinate).r;
    vec3 ink = c * 0.18;
    gl_FragColor = vec4(mix(ink, c, paper), 1.0);
}
)";
}

// ---- flow-guided bilateral (Kang's flow-based bilateral): a 1-D bilateral filter of
// the picture across the flow (the range weight stops it at edges) or along the flow
// (following the curved flow line, which smooths within regions).
std::string bilateralShader(bool alongFlow) {
  return kHeader + sizeUnit(1) + kBilateralOpening + R"(    for (int side = 0; side < 2; side++) {
        vec2 p = textureCoordinate;
        vec2 t = flowOf(texture2D(inputImageTexture2, p));
        vec2 dir = )" + (alongFlow ? "t" : "vec2(t.y, -t.x)") + R"( * (side == 0 ? 1.0 : -1.0);
        for (int i = 1; i <= 5; i++) {
            p += dir * u;
)" + (alongFlow ? R"(            vec2 next = flowOf(texture2D(inputImageTexture2, p));
            dir = dot(next, dir) < 0.0 ? -next : next;
)"
                : "") +
         R"(            vec3 c = texture2D(inputImageTexture, p).rgb;
            vec3 dc = c - c0;
            float w = inv_sigma_root_2pi * exp(-float(i * i) / )" + (alongFlow ? "18.0" : "8.0") + R"() *
                      exp(-dot(dc, dc) * inv_2sigma2);
            sum += c * w;
            total += w;
        }
    }
    vec3 c = sum / total;
    gl_FragColor = vec4(c, luma(c));
}
)";
}

// ---- the noise guard before the gradient, in one pass: a Gaussian of sigma 1 working
// pixel followed by the grey stage's light smoothing (half the centre, half the four
// diagonal taps 0.75 pixel across and 1.33 down the upright picture), read as a 3 x 3
// grid of linearly filtered taps that gives the separable kernel with the same spread
// across (1.3 pixels^2) and nearly the same down (1.6 of 1.9). The stage is turned:
// its texture's x is the upright y.
const std::string kGaussGrayShader = kHeader + sizeUnit(1, true) + R"(
vec3 T(vec2 uv) { return texture2D(inputImageTexture, uv).rgb; }
void main() {
    vec2 u = unit();
    vec2 c = textureCoordinate;
    vec2 down = vec2(1.45 * u.x, 0.0), across = vec2(0.0, 1.26 * u.y);
    vec3 middle = T(c) * 0.347 + (T(c - across) + T(c + across)) * 0.3265;
    vec3 sides = (T(c - down) + T(c + down)) * 0.347 +
                 (T(c - down - across) + T(c - down + across) + T(c + down - across) + T(c + down + across)) * 0.3265;
    vec3 colour = middle * 0.30 + sides * 0.35;
    gl_FragColor = vec4(colour, luma(colour));
}
)";

}  // namespace

// ---- colour quantisation -------------------------------------------------------------

ColorToonFilter_Y::ColorToonFilter_Y()
    : FlowStage(kGlintVerticalPairVertexShaderString, kToonYShader, false, 1.0f / 3.0f) {
  loadSteps(3.0f / kLookFrameWidth, 3.0f / kLookFrameHeight);
}

ColorToonFilter_X::ColorToonFilter_X() : FlowStage(kGlintHorizontalPairVertexShaderString, kToonXShader, false) {
  loadSteps(3.0f / kLookFrameWidth, 3.0f / kLookFrameHeight);
}

// ---- mixing ----------------------------------------------------------------------------

MixEdgeFilter::MixEdgeFilter() : FlowStage(kGlintVertexShaderString, mixShader(true), false, 3) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

MixEdgeNoStage::MixEdgeNoStage(int scale) : FlowStage(kGlintVertexShaderString, mixShader(false), false, float(scale)) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

MixEdgeFilterEdit::MixEdgeFilterEdit(int scale)
    : FlowStage(kGlintVertexShaderString, mixShader(true), false, float(scale)) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

MixEdgeNoStageEdit::MixEdgeNoStageEdit() : FlowStage(kGlintVertexShaderString, mixShader(false), false, 2) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

// ---- bilateral -------------------------------------------------------------------------

FlowBilateral::FlowBilateral(const std::string& fragmentShader, float inv2Sigma2, float invSigmaRoot2Pi, bool isRotate)
    : FlowStage(kGlintVertexShaderString, fragmentShader, isRotate), StoredBilateralWeights(inv2Sigma2, invSigmaRoot2Pi) {
  setFloatForUniform(inv2Sigma2, "inv_2sigma2");
  setFloatForUniform(invSigmaRoot2Pi, "inv_sigma_root_2pi");
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

BilateralFilter_new::BilateralFilter_new()
    : FlowBilateral(bilateralShader(false), kFlowBilateralInv2Sigma2, kFlowBilateralInvSigmaRoot2Pi) {}

BilateralFilter2_new::BilateralFilter2_new()
    : FlowBilateral(bilateralShader(true), kFlowBilateralInv2Sigma2, kFlowBilateralInvSigmaRoot2Pi) {}

// ---- Gaussian and grey -----------------------------------------------------------------

GaussGrayFilter::GaussGrayFilter() : FlowStage(kGlintVertexShaderString, kGaussGrayShader, true) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}
