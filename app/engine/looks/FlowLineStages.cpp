#include "app/engine/looks/FlowStages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/FlowStageShaderText.h"
#include "app/engine/looks/LookShaderText.h"

using namespace flowstage;

namespace {

// Cartoon lines: ink where the DoG (tau 0.99) falls below `par`. With `withAxis` the
// flow's axis goes beside the paper tone (rg paper, ba axis) for the line blur after it.
std::string edgeLinesShader(const std::string& unitSource, bool withAxis = false) {
  return kHeader + unitSource + kAcrossDoG + R"(
uniform float par;
void main() {
    vec2 flow = flowOf(texture2D(inputImageTexture, textureCoordinate));
    float D = lineDoG(inputImageTexture2, textureCoordinate, vec2(flow.y, -flow.x), unit());
    float paper = D >= par ? 1.0 : 1.0 + tanhOf(120.0 * (D - par));
)" + (withAxis ? "    gl_FragColor = vec4(paper, paper, encodeAxis(flow));\n" : "    gl_FragColor = vec4(vec3(paper), 1.0);\n") +
         "}\n";
}

// Print: Winnemoeller's extended DoG (XDoG), u = Gc + p (Gc - Gs) with p = 12, so that
// it carries the tone as well as the edges: areas darker than about 2.2 `par` (29 %
// grey for the print's 0.13) print solid, and every edge gets an ink outline on its dark
// side and a light halo on the other.
const std::string kEdgePrintShader = kHeader + kStepUnit + kAcrossDoG + R"(
uniform float par;
void main() {
    vec2 n = normalAt(inputImageTexture, textureCoordinate);
    vec2 g = acrossFlow(inputImageTexture2, textureCoordinate, n, unit(), 1.0);
    float u = g.x + 12.0 * (g.x - g.y);
    float threshold = 2.2 * par;
    float paper = u >= threshold ? 1.0 : 1.0 + tanhOf(25.0 * (u - threshold));
    gl_FragColor = vec4(vec3(paper), 1.0);
}
)";

// ---- line integral convolution along the flow (slot 0 lines, slot 1 tensor): walk
// `radius` steps each way along the flow, keeping the heading where the (sign-free)
// flow turns, with Gaussian weights; then a gentle re-contrast removes the faint
// remains of speckles that had no extent along the flow.
// With `axisInLines` the lines carry the axis to walk in ba (encodeAxis), so a step is
// one read and slot 1 is not used. The walk's length is fixed when the shader is made
// (`maxSteps`; steps past `radius` weigh nothing): a loop whose length is known when
// the shader is compiled is unrolled, one that ends on a uniform runs several times
// slower on a software renderer. The step weights come in a uniform array, worked out
// once on the CPU rather than for every pixel.
// A `Straight` walk keeps the axis at the pixel (for short walks, where the flow
// barely bends) and reads each pair of steps as one linearly filtered read at their
// weighted middle (`pairDistances`, `pairWeights`): fewer reads, no axis per step.
// A `StraightSoft` walk (an even number of steps, lines with the axis) keeps the axis
// at the pixel too: over six pixels the flow barely bends, and on a software renderer
// a turn costs about as much as a read (the axis is decoded). It reads its first two
// steps one by one and only each further pair (which weigh less) as one read at their
// weighted middle: reading the first pair that way too would sample diagonal strokes
// on the texel grid, crisp where they should be soft.
enum class Walk { Curving, Straight, StraightSoft };

std::string lineBlurShader(const std::string& unitSource, const char* contrast, int maxSteps,
                           bool axisInLines = false, Walk walk = Walk::Curving) {
  const std::string pairs = std::to_string((maxSteps + 1) / 2);
  std::string body;
  if (walk == Walk::Straight) {
    body = "uniform float pairDistances[" + pairs + "];\nuniform float pairWeights[" + pairs + R"(];
void main() {
    vec2 c = textureCoordinate;
    vec3 centre = sampleAt(c);
    vec2 along = centre.yz * unit();
    float sum = centre.x;
    float total = 1.0;
    for (int k = 0; k < )" + pairs + R"(; k++) {
        vec2 d = pairDistances[k] * along;
        sum += pairWeights[k] * (texture2D(inputImageTexture, c + d).r + texture2D(inputImageTexture, c - d).r);
        total += 2.0 * pairWeights[k];
    }
)";
  } else {
    // The plain walk turns at every step; StraightSoft never turns.
    const bool soft = walk == Walk::StraightSoft;
    const std::string readAndTurn = soft ? R"(
            float tone = texture2D(inputImageTexture, p).r;
)" : R"(
            vec3 s = sampleAt(p);
            float tone = s.x;
            vec2 next = s.yz;
            dir = dot(next, dir) < 0.0 ? -next : next;
)";
    const int singleSteps = soft ? std::min(2, maxSteps) : maxSteps;
    std::string pairs;
    for (int near = singleSteps + 1; soft && near + 1 <= maxSteps; near += 2) {
      pairs += "        {\n            float wNear = stepWeights[" + std::to_string(near - 1) + "], wFar = stepWeights[" +
               std::to_string(near) + R"(];
            float wPair = wNear + wFar;
            sum += wPair * texture2D(inputImageTexture, p + dir * u * (1.0 + (wPair > 0.0 ? wFar / wPair : 0.0))).r;
            total += wPair;
            p += 2.0 * dir * u;
        }
)";
    }
    body = "uniform float stepWeights[" + std::to_string(maxSteps) + R"(];
void main() {
    vec2 u = unit();
    vec3 centre = sampleAt(textureCoordinate);
    float sum = centre.x;
    float total = 1.0;
    for (int side = 0; side < 2; side++) {
        vec2 p = textureCoordinate;
        vec2 dir = centre.yz * (side == 0 ? 1.0 : -1.0);
        for (int i = 1; i <= )" + std::to_string(singleSteps) + R"(; i++) {
            p += dir * u;)" + readAndTurn + R"(            float w = stepWeights[i - 1];
            sum += w * tone;
            total += w;
        }
)" + pairs + R"(    }
)";
  }
  return kHeader + unitSource + (axisInLines ? R"(
// (line tone, walking direction) at p
vec3 sampleAt(vec2 p) {
    vec4 s = texture2D(inputImageTexture, p);
    return vec3(s.r, decodeAxis(s.ba));
}
)" : R"(
vec3 sampleAt(vec2 p) { return vec3(texture2D(inputImageTexture, p).r, flowOf(texture2D(inputImageTexture2, p))); }
)") + body + R"(    float v = sum / total;
)" + contrast + R"(
    gl_FragColor = vec4(vec3(v), 1.0);
}
)";
}

}  // namespace

// ---- edges -----------------------------------------------------------------------------

EdgeBinarization::EdgeBinarization(float scale, float sizeFactor)
    : FlowStage(kGlintVertexShaderString, edgeLinesShader(kStepUnit, true), false, sizeFactor > 0 ? sizeFactor : scale) {
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
}

void EdgeBinarization::setBinarizationParameter(float par) { setFloatForUniform(par, "par"); }

EdgeBinarizationP::EdgeBinarizationP(float scale) : FlowStage(kGlintVertexShaderString, kEdgePrintShader, false, scale) {
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
}

void EdgeBinarizationP::setBinarizationParameter(float par) { setFloatForUniform(par, "par"); }

EdgeFilterEdit::EdgeFilterEdit() : FlowStage(kGlintVertexShaderString, edgeLinesShader(sizeUnit(2)), false, 2) {
  setWidthAndHeight(426, 320);
  setFloatForUniform(-0.002f, "par");
}

// ---- line blur -------------------------------------------------------------------------

FlowLineBlur::FlowLineBlur(const std::string& fragmentShader, int maxSteps, bool straight)
    : FlowStage(kGlintVertexShaderString, fragmentShader, false), maxSteps_(maxSteps), straight_(straight) {
  ParameterSetEdgeBlurAndinv_2sigma(0, 0);
}

void FlowLineBlur::ParameterSetEdgeBlurAndinv_2sigma(int radius, float value) {
  const int steps = radius > 0 ? radius : 3;
  const float twoSigma2 = value > 0 ? value : 4.5f;
  const int pairs = (maxSteps_ + 1) / 2;
  std::vector<float> weights(size_t(2 * pairs), 0.0f);
  for (int i = 1; i <= std::min(steps, maxSteps_); ++i) weights[size_t(i - 1)] = std::exp(-float(i * i) / twoSigma2);
  if (!straight_) {
    setFloatArrayLengthForUniform(weights.data(), maxSteps_, "stepWeights");
    return;
  }
  // Steps 2k + 1 and 2k + 2 as one read at their weighted middle.
  std::vector<float> distances(size_t(pairs), 0.0f), pairWeights(size_t(pairs), 0.0f);
  for (int k = 0; k < pairs; ++k) {
    const float near = weights[size_t(2 * k)], far = weights[size_t(2 * k + 1)];
    pairWeights[size_t(k)] = near + far;
    if (near + far > 0) distances[size_t(k)] = (near * float(2 * k + 1) + far * float(2 * k + 2)) / (near + far);
  }
  setFloatArrayLengthForUniform(distances.data(), pairs, "pairDistances");
  setFloatArrayLengthForUniform(pairWeights.data(), pairs, "pairWeights");
}

namespace {
const char* const kLineContrast = "    v = smoothstep(0.22, 0.9, v);\n";
const char* const kPencilContrast = "    v = smoothstep(0.02, 0.98, v);\n";
}  // namespace

EdgeBlur::EdgeBlur() : FlowLineBlur(lineBlurShader(kStepUnit, kLineContrast, 3, true, Walk::Straight), 3, true) {
  loadSteps(1.0f / kLookFrameWidth, 1.0f / kLookFrameHeight);
}

EdgeBlurP::EdgeBlurP() : FlowLineBlur(lineBlurShader(kStepUnit, kLineContrast, 3), 3) {
  loadSteps(1.0f / kLookFrameWidth, 1.0f / kLookFrameHeight);
}

EdgeBlurEdit::EdgeBlurEdit() : FlowLineBlur(lineBlurShader(sizeUnit(1), kLineContrast, 3), 3) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

void EdgeBlurEdit::informTargetsAboutNewFrameAtTime(GlintFrameTime time) {
  const kit::Size own = inputTextureSize();
  informTargetsOfSizeAtTime({own.width / 2, own.height / 2}, time);
}

FlowBasedBlur::FlowBasedBlur() : FlowLineBlur(lineBlurShader(sizeUnit(1), kPencilContrast, 6, true, Walk::StraightSoft), 6) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}
