#include "app/engine/looks/PortraitLooks.h"

#include <memory>
#include <string>
#include <vector>

#include "app/engine/face/SmoothFace.h"
#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/looks/SketchLooks.h"

namespace {

constexpr int kUprightWidth = 640, kUprightHeight = 852;

// Spatial weights of the portrait passes: 13 taps one pixel apart, a Gaussian of sigma 4.
const std::string kPortraitBlur = R"(
vec3 portraitBlur(vec2 direction, vec3 centre) {
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int k = -6; k <= 6; k++) {
        vec3 s = at(direction * float(k));
        float w = exp(-float(k * k) / 32.0) * rangeWeight(s, centre);
        sum += s * w;
        total += w;
    }
    return sum / total;
}
)";

// PortraitBeautyHorizontal: horizontal half of a small separable bilateral filter over
// the upright frame.
const std::string kPortraitHorizontalShader = smoothFaceShaderHeader() + kPortraitBlur + R"(
void main() { gl_FragColor = vec4(portraitBlur(vec2(1.0, 0.0), at(vec2(0.0))), 1.0); }
)";

// PortraitBeautyVertical: the vertical half of the bilateral filter (range measured
// against the unsmoothed frame in slot 2), blended into the frame on skin only where the
// difference is fine texture (frequency separation), then the look's colour grade: row
// `flag` of "portraitbeauty.png" holds its red, green and blue curves. The looks:
// 0 natural (light smoothing), 1 porcelain (strong smoothing, bright and cool),
// 2 rosy (pink warmth), 3 golden (sunny warmth), 4 soft focus (a screen glow of the
// smoothed picture over lower contrast).
const std::string kPortraitVerticalShader = smoothFaceShaderHeader() + kPortraitBlur + R"(
uniform sampler2D inputImageTexture2;
uniform sampler2D inputImageTexture3;
uniform int flag;
vec3 grade(vec3 c) {
    float row = (clamp(float(flag), 0.0, 4.0) + 0.5) / 5.0;
    vec3 x = clamp(c, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0;
    return vec3(texture2D(inputImageTexture2, vec2(x.r, row)).r,
                texture2D(inputImageTexture2, vec2(x.g, row)).g,
                texture2D(inputImageTexture2, vec2(x.b, row)).b);
}
void main() {
    vec3 original = texture2D(inputImageTexture3, textureCoordinate).rgb;
    vec3 smoothed = portraitBlur(vec2(0.0, 1.0), original);
    float strength = flag == 1 ? 0.95 : flag == 4 ? 0.85 : flag == 0 ? 0.65 : 0.75;
    float amount = strength * fineTexture(original, smoothed) * mix(0.12, 1.0, skinLikelihood(original));
    vec3 c = mix(original, smoothed, amount);
    if (flag == 4) c = 1.0 - (1.0 - c) * (1.0 - 0.3 * smoothed * smoothed);
    gl_FragColor = vec4(grade(c), 1.0);
}
)";

// Stage 0 of a turning composite sees the landscape frame; the stages after it see the
// upright picture, whose sides are swapped.
void loadTurnedSizes(const std::vector<std::shared_ptr<GlintFilter>>& stages, int width, int height) {
  for (size_t i = 0; i < stages.size(); ++i) {
    if (i == 0) stages[i]->setWidthAndHeight(width, height);
    else stages[i]->setWidthAndHeight(height, width);
  }
}

}  // namespace

PortraitBeautyHorizontal::PortraitBeautyHorizontal() : ColourLookBase(kPortraitHorizontalShader, false) {
  setWidthAndHeight(kUprightWidth, kUprightHeight);
}

PortraitBeautyVertical::PortraitBeautyVertical(int flag) : ColourLookBase(kPortraitVerticalShader, false) {
  setWidthAndHeight(kUprightWidth, kUprightHeight);
  setIntegerForUniform(flag, "flag");
  complete_ = loadOwnTexture(kTextureName);
}

PortraitBeauty::PortraitBeauty(int flag) : MultiFilterConnect(1.0f), flag_(flag) {
  addFilter(std::make_shared<Lens>());
  addFilter(std::make_shared<PortraitBeautyHorizontal>());
  addFilter(std::make_shared<PortraitBeautyVertical>(flag));
  setOutputForInputForIndex(0, 1, 0);
  setOutputForInputForIndex(0, 2, 2);
}

bool PortraitBeauty::isComplete() const {
  return std::static_pointer_cast<PortraitBeautyVertical>(stages().back())->isComplete();
}

void PortraitBeauty::setWidthAndHeight(int width, int height) { loadTurnedSizes(stages(), width, height); }

MarkForSave::MarkForSave() : MultiFilterConnect(1.0f) {
  addFilter(std::make_shared<GlintRotationFilter>(1));
  addFilter(std::make_shared<Mark>(0));
  addFilter(std::make_shared<smoothFaceBlurX>());
  addFilter(std::make_shared<smoothFaceFinalForMark>());
}

void MarkForSave::setWidthAndHeight(int width, int height) { loadTurnedSizes(stages(), width, height); }
