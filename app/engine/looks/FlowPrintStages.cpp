#include "app/engine/looks/FlowStages.h"

#include <string>

#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/FlowStageShaderText.h"
#include "app/engine/looks/LookShaderText.h"

using namespace flowstage;

namespace {

// ---- flow-based print. FlowBasedBL: the picture (slot 1) smoothed along the flow of
// the half-size tensor (slot 0) with a range weight (sigma 16/255), upscaling the flow
// to the full size.
const std::string kFlowBLShader = kHeader + sizeUnit(1) + R"(
uniform float par;
void main() {
    vec2 u = unit();
    vec3 c0 = texture2D(inputImageTexture2, textureCoordinate).rgb;
    float range = 127.001953125 * (1.0 + par);
    vec3 sum = c0;
    float total = 1.0;
    for (int side = 0; side < 2; side++) {
        vec2 p = textureCoordinate;
        vec2 dir = flowOf(texture2D(inputImageTexture, p)) * (side == 0 ? 1.0 : -1.0);
        for (int i = 1; i <= 4; i++) {
            p += dir * u;
            vec2 next = flowOf(texture2D(inputImageTexture, p));
            dir = dot(next, dir) < 0.0 ? -next : next;
            vec3 c = texture2D(inputImageTexture2, p).rgb;
            vec3 dc = c - c0;
            float w = exp(-float(i * i) / 8.0) * exp(-dot(dc, dc) * range);
            sum += c * w;
            total += w;
        }
    }
    vec3 c = sum / total;
    gl_FragColor = vec4(c, luma(c));
}
)";

// FlowBasedDoGForEdge: the DoG across the flow (tau 0.99), stored as D / par.
const std::string kFlowDoGEdgeShader = kHeader + kStepUnit + kAcrossDoG + R"(
uniform float par;
void main() {
    vec2 n = normalAt(inputImageTexture2, textureCoordinate);
    float D = lineDoG(inputImageTexture, textureCoordinate, n, unit());
    float y = luma(texture2D(inputImageTexture, textureCoordinate).rgb);
    gl_FragColor = vec4(0.5 + 0.5 * clamp(D / max(par, 1e-4), -1.0, 1.0), y, 0.0, 1.0);
}
)";

// FlowBasedDoG: the DoG integrated along the flow (the second half of the flow-based
// DoG), ink where it is clearly negative (`par` sets how negative), plus stochastic
// shading in the shadows (luma of slot 2 under about `par_b`) that the flow blur after
// it draws out into strokes along the flow.
const std::string kFlowDoGShader = kHeader + sizeUnit(1) + R"(
uniform float par;
uniform float par_b;
void main() {
    vec2 u = unit();
    float sum = decodeVec(texture2D(inputImageTexture, textureCoordinate).rr).x;
    float total = 1.0;
    for (int side = 0; side < 2; side++) {
        vec2 p = textureCoordinate;
        vec2 dir = flowOf(texture2D(inputImageTexture2, p)) * (side == 0 ? 1.0 : -1.0);
        for (int i = 1; i <= 4; i++) {
            p += dir * u;
            vec2 next = flowOf(texture2D(inputImageTexture2, p));
            dir = dot(next, dir) < 0.0 ? -next : next;
            float w = exp(-float(i * i) / 4.5);
            sum += w * decodeVec(texture2D(inputImageTexture, p).rr).x;
            total += w;
        }
    }
    float h = sum / total;
    float ink = smoothstep(0.04 * par, 0.16 * par, -h);
    float y = luma(texture2D(inputImageTexture3, textureCoordinate).rgb);
    float shade = 1.0 - smoothstep(0.3 * par_b, 3.4 * par_b, y);
    float grain = hash(floor(textureCoordinate / u));
    float hatch = step(grain, shade * shade * 0.7) * 0.7;
    float paper = (1.0 - ink) * (1.0 - hatch);
    gl_FragColor = vec4(vec3(paper), 1.0);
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
