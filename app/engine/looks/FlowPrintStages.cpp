#include "app/engine/looks/FlowStages.h"

#include <string>

#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/FlowStageShaderText.h"
#include "app/engine/looks/LookShaderText.h"

using namespace flowstage;

namespace {

// ---- flow-based print. FlowBasedBL: the picture (slot 1) smoothed along the flow of
// the half-size tensor (slot 0) with a range weight (sigma 16/255), upscaling the flow
// to the full size. Over its four pixels each way the flow barely bends, so the walk
// goes straight along the flow at the pixel, and each pair of steps (spatial weights
// exp(-d^2 / 8)) is one linearly filtered read at their weighted middle, weighed by its
// colour as a whole: along the flow the pair rarely straddles an edge.
const std::string kFlowBLShader = kHeader + sizeUnit(1) + R"(
uniform float par;
void main() {
    vec2 u = unit();
    vec3 c0 = texture2D(inputImageTexture2, textureCoordinate).rgb;
    float range = 127.001953125 * (1.0 + par);
    vec3 sum = c0;
    float total = 1.0;
    vec2 step = flowOf(texture2D(inputImageTexture, textureCoordinate)) * u;
    for (int side = 0; side < 2; side++) {
        vec2 dir = side == 0 ? step : -step;
        for (int k = 0; k < 2; k++) {
            vec3 c = texture2D(inputImageTexture2, textureCoordinate + (k == 0 ? 1.4073 : 3.2942) * dir).rgb;
            vec3 dc = c - c0;
            float w = (k == 0 ? 1.4890 : 0.4600) * exp(-dot(dc, dc) * range);
            sum += c * w;
            total += w;
        }
    }
    vec3 c = sum / total;
    gl_FragColor = vec4(c, luma(c));
}
)";

// FlowBasedDoGForEdge: the DoG across the flow (tau 0.99, its inner part read as one
// pair), stored as D / par, with the luma and the flow's axis beside it for the walk
// along the flow after it. The axis' length tells
// how clear the edge is (0.5 none, 1 clear: the tensor's edge strength through a soft
// step), which the pencil after it needs; decoding the axis ignores its length.
const std::string kFlowDoGEdgeShader = kHeader + kStepUnit + kAcrossDoG + R"(
uniform float par;
void main() {
    vec4 t = texture2D(inputImageTexture2, textureCoordinate);
    vec2 flow = flowOf(t);
    vec2 n = vec2(flow.y, -flow.x), u = unit();
    vec4 inner = lineDoGInnerPair(inputImageTexture, textureCoordinate, n, u);
    float D = lineDoGWith(inner, inputImageTexture, textureCoordinate, n, u);
    float y = inner.a / (2.0 * 0.1168244);
    float clear = smoothstep(0.03, 0.12, t.a);
    vec2 axis = decodeVec(encodeAxis(flow)) * (0.5 + 0.5 * clear);
    gl_FragColor = vec4(0.5 + 0.5 * clamp(D / max(par, 1e-4), -1.0, 1.0), y, encodeVec(axis));
}
)";

// FlowBasedDoG: the DoG integrated along the flow (the second half of the flow-based
// DoG), ink where it is clearly negative (`par` sets how negative), plus stochastic
// shading in the shadows (the picture's luma, which the dog carries, under about
// `par_b`) that the flow blur after it draws out into strokes along the flow. The axis
// that blur walks goes beside the paper tone. Over its four pixels each way the flow
// barely bends, so the walk goes straight along the axis at the pixel, and each pair of
// steps (Gaussian weights, 2 sigma^2 = 4.5) is one linearly filtered read at their
// weighted middle.
const std::string kFlowDoGShader = kHeader + sizeUnit(1) + R"(
uniform float par;
uniform float par_b;
float dogAt(vec2 p) { return decodeVec(texture2D(inputImageTexture, p).rr).x; }
void main() {
    vec2 u = unit();
    vec2 c = textureCoordinate;
    vec4 here = texture2D(inputImageTexture, c);
    vec2 axis = decodeAxis(here.ba);
    vec2 along = axis * u;
    float sum = decodeVec(here.rr).x + 1.2118497 * (dogAt(c + 1.3392 * along) + dogAt(c - 1.3392 * along)) +
                0.1639008 * (dogAt(c + 3.1743 * along) + dogAt(c - 3.1743 * along));
    float total = 1.0 + 2.0 * (1.2118497 + 0.1639008);
    float h = sum / total;
    float ink = smoothstep(0.04 * par, 0.16 * par, -h);
    float y = here.g;
    float shade = 1.0 - smoothstep(0.3 * par_b, 3.4 * par_b, y);
    float grain = hash(floor(textureCoordinate / u));
    float hatch = step(grain, shade * shade * 0.7) * 0.7;
    float paper = (1.0 - ink) * (1.0 - hatch);
    // Where the picture has no clear edge (the axis short) the pencil leans to the
    // diagonal, so shading dots become parallel strokes. The flow takes the tensor's
    // sign (y >= 0) for the lean.
    vec2 flow = axis;
    if (flow.y < 0.0 || (flow.y == 0.0 && flow.x < 0.0)) flow = -flow;
    float clear = clamp(2.0 * length(decodeVec(here.ba)) - 1.0, 0.0, 1.0);
    vec2 pencil = normalize(mix(vec2(0.7071, 0.7071), flow, clear) + vec2(1e-4, 0.0));
    gl_FragColor = vec4(paper, paper, encodeAxis(pencil));
}
)";

}  // namespace

// ---- flow-based print ----------------------------------------------------------------

FlowBasedBL::FlowBasedBL() : FlowStage(kGlintVertexShaderString, kFlowBLShader, false, 2) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  // The bilateral values are kept, not loaded: the shader has its range weight built in.
  set_inv_2sigma2(kBilateralInv2Sigma2);
  set_inv_sigma_root_2pi(kBilateralInvSigmaRoot2Pi);
}

void FlowBasedBL::setBinarizationParameter(float par) { setFloatForUniform(par, "par"); }

FlowBasedDoGForEdge::FlowBasedDoGForEdge() : FlowStage(kGlintVertexShaderString, kFlowDoGEdgeShader, false) {
  loadSteps(1.0f / kLookFrameWidth, 1.0f / kLookFrameHeight);
}

void FlowBasedDoGForEdge::setBinarizationParameter(float par) { setFloatForUniform(par, "par"); }

FlowBasedDoG::FlowBasedDoG() : FlowStage(kGlintVertexShaderString, kFlowDoGShader, false) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

void FlowBasedDoG::setBinarizationParameterAndBlack(float par, float parBlack) {
  setFloatForUniform(par, "par");
  setFloatForUniform(parBlack, "par_b");
}
