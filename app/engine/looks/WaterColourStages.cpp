#include "app/engine/looks/FlowStages.h"

#include <string>

#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/FlowStageShaderText.h"
#include "app/engine/looks/LookShaderText.h"

using namespace flowstage;

namespace {

// ---- watercolour. `width`/`height` are floats: the working size.
// `frameSize` is the landscape frame size the composite forwards (0 until then); the
// working pixel is square for it, as the other stages' (see sizeUnit).
const std::string kWaterUnit = R"(
uniform float width;
uniform float height;
uniform vec2 frameSize;
vec2 unit() {
    if (frameSize.x <= 0.0 || frameSize.y <= 0.0) return 1.0 / max(vec2(height, width), vec2(1.0));
    vec2 size = frameSize.yx;
    return 852.0 / max(width, 1.0) * max(1.0, min(size.x, size.y) / 640.0) / size;
}
)";

// WarterColor: pigment abstraction by the Kuwahara filter (mean colour of the least
// varied of four quadrants, 3 x 3 taps 1.5 pixels apart), which flattens detail into
// washes with crisp borders; a little more saturation, as pigment has.
const std::string kWaterColourShader = kHeader + kWaterUnit + R"(
void main() {
    vec2 u = unit();
    vec3 best = vec3(0.0);
    float low = 1e9;
    for (int q = 0; q < 4; q++) {
        vec2 dir = vec2(q == 0 || q == 3 ? -1.0 : 1.0, q < 2 ? -1.0 : 1.0);
        vec3 sum = vec3(0.0), sq = vec3(0.0);
        for (int j = 0; j < 3; j++)
            for (int i = 0; i < 3; i++) {
                vec3 c = texture2D(inputImageTexture, textureCoordinate + dir * (vec2(float(i), float(j)) * 1.5 + 0.25) * u).rgb;
                sum += c;
                sq += c * c;
            }
        vec3 mean = sum / 9.0;
        vec3 v = sq / 9.0 - mean * mean;
        float var = v.r + v.g + v.b;
        if (var < low) { low = var; best = mean; }
    }
    float y = luma(best);
    gl_FragColor = vec4(clamp(mix(vec3(y), best, 1.15), 0.0, 1.0), 1.0);
}
)";

// WarterColor2: wet edges. Pigment pools where the wash meets another colour: the
// density rises with the difference from the local mean (Bousseau's edge darkening),
// and a low-frequency turbulence varies it across the wash; the density model
// c' = c - (c - c^2)(d - 1) darkens as pigment does.
const std::string kWaterColour2Shader = kHeader + kWaterUnit + R"(
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
    vec2 u = unit();
    vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb;
    vec3 mean = vec3(0.0);
    for (int i = 0; i < 8; i++) {
        float a = float(i) * 0.785398;
        mean += texture2D(inputImageTexture, textureCoordinate + vec2(cos(a), sin(a)) * 2.0 * u).rgb;
    }
    mean /= 8.0;
    float edge = clamp(length(c - mean) * 4.0, 0.0, 1.0);
    vec2 px = textureCoordinate / u;
    float turbulence = noise(px / 24.0) * 0.6 + noise(px / 9.0) * 0.4;
    float d = 1.0 + 0.75 * edge + 0.35 * (turbulence - 0.5);
    vec3 outc = c - (c - c * c) * (d - 1.0);
    gl_FragColor = vec4(clamp(outc, 0.0, 1.0), 1.0);
}
)";

// MixTextureFilter: the washes back at the full size on the paper (slot 1, tiled at one
// texel per preview pixel): the grain lifts and sinks the pigment density (granulation),
// and the whole picture lightens a little towards the paper, as thin washes do.
const std::string kMixTextureShader = kHeader + sizeUnit(1) + R"(
void main() {
    vec2 u = unit();
    vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb;
    float grain = texture2D(inputImageTexture2, fract(textureCoordinate / u / 256.0)).r;
    float d = 1.0 + 0.9 * (0.86 - grain);
    vec3 outc = c - (c - c * c) * (d - 1.0);
    outc = mix(outc, vec3(0.98, 0.97, 0.94), 0.1 + 0.1 * (1.0 - luma(outc)));
    gl_FragColor = vec4(clamp(outc, 0.0, 1.0), 1.0);
}
)";

}  // namespace

// ---- watercolour -----------------------------------------------------------------------

namespace {
void loadWorkingSize(GlintFilter& stage, float oilScale) {
  stage.setFloatForUniform(kLookFrameWidth / oilScale, "width");
  stage.setFloatForUniform(kLookFrameHeight / oilScale, "height");
}
}  // namespace

WarterColor::WarterColor(float oilScale)
    : FlowStage(kGlintVertexShaderString, kWaterColourShader, false, 1.0f / oilScale) {
  loadWorkingSize(*this, oilScale);
}

void WarterColor::setWidthAndHeight(int width, int height) {
  setSizeForUniform({double(width), double(height)}, "frameSize");
}

WarterColor2::WarterColor2(float oilScale) : FlowStage(kGlintVertexShaderString, kWaterColour2Shader, false) {
  loadWorkingSize(*this, oilScale);
}

void WarterColor2::setWidthAndHeight(int width, int height) {
  setSizeForUniform({double(width), double(height)}, "frameSize");
}

MixTextureFilter::MixTextureFilter(float oilScale)
    : FlowStage(kGlintVertexShaderString, kMixTextureShader, false, oilScale) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}
