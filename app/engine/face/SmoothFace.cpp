#include "app/engine/face/SmoothFace.h"

#include <string>

// exp(-k^2 / (2 * 7.5^2)) normalised over k = -16 .. 16, to six decimals.
const std::array<float, 33> kSmoothFaceGauss = {
    0.005621f, 0.007404f, 0.009581f, 0.012180f, 0.015211f, 0.018661f, 0.022491f, 0.026629f, 0.030973f,
    0.035390f, 0.039726f, 0.043806f, 0.047455f, 0.050501f, 0.052796f, 0.054223f, 0.054707f, 0.054223f,
    0.052796f, 0.050501f, 0.047455f, 0.043806f, 0.039726f, 0.035390f, 0.030973f, 0.026629f, 0.022491f,
    0.018661f, 0.015211f, 0.012180f, 0.009581f, 0.007404f, 0.005621f};

namespace {

// The skin-tone curve's output levels (0..255) for the input levels 0..255: a brightening
// curve, mid grey 128 going to 159.
constexpr std::array<int, 256> kCurveLevels = {
    0,   1,   2,   3,   4,   6,   7,   8,   9,   10,  11,  12,  14,  15,  16,  17,  18,  19,  20,  22,  23,  24,
    25,  26,  28,  29,  30,  31,  32,  34,  35,  36,  38,  39,  40,  41,  43,  44,  45,  47,  48,  49,  51,  52,
    54,  55,  56,  58,  59,  61,  62,  64,  65,  67,  68,  70,  71,  73,  74,  76,  77,  79,  80,  82,  83,  85,
    86,  88,  89,  91,  92,  94,  95,  97,  98,  99,  101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114, 115,
    116, 118, 119, 120, 121, 122, 124, 125, 126, 127, 128, 129, 130, 131, 133, 134, 135, 136, 137, 138, 139, 140,
    141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
    163, 164, 165, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 174, 175, 176, 177, 178, 179, 180, 180, 181,
    182, 183, 184, 185, 185, 186, 187, 188, 189, 190, 190, 191, 192, 193, 194, 194, 195, 196, 197, 198, 198, 199,
    200, 201, 201, 202, 203, 204, 204, 205, 206, 207, 207, 208, 209, 210, 210, 211, 212, 213, 213, 214, 215, 215,
    216, 217, 218, 218, 219, 220, 220, 221, 222, 223, 223, 224, 225, 225, 226, 227, 227, 228, 229, 230, 230, 231,
    232, 232, 233, 234, 234, 235, 236, 236, 237, 238, 238, 239, 240, 240, 241, 242, 242, 243, 244, 244, 245, 246,
    246, 247, 248, 248, 249, 250, 250, 251, 252, 252, 253, 254, 254, 255};

// level / 255 rounded half up to four decimals, in integer arithmetic so it is exact.
constexpr std::array<float, 256> curveTable() {
  std::array<float, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = float((kCurveLevels[i] * 20000 + 255) / 510) / 10000.0f;
  return table;
}

}  // namespace

const std::array<float, 256> kSmoothFaceCurve = curveTable();

namespace {

// The upright preview size: the sampling step until the user loads the real size.
constexpr int kUprightWidth = 640, kUprightHeight = 852;

// Pieces shared by the shaders below (all stages are straight: textureCoordinate is the
// same point in every slot).
constexpr const char kHeaderText[] = R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform int width;
uniform int height;

vec2 texel() { return 1.0 / max(vec2(float(width), float(height)), vec2(1.0)); }
vec3 at(vec2 pixels) { return texture2D(inputImageTexture, textureCoordinate + pixels * texel()).rgb; }
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// Range weight of the edge-aware blurs: 1 for the centre's own colour, about 0.5 for
// grain of 20 levels, nothing across a real edge.
float rangeWeight(vec3 a, vec3 b) {
    vec3 d = a - b;
    return exp(-dot(d, d) * 30.0);
}

// How much a colour looks like skin, 0..1: a soft ellipse round the skin cluster in the
// CbCr plane (all complexions share it; they differ mostly in luma), fading out in deep
// shadow where chroma means little.
float skinLikelihood(vec3 c) {
    float cb = 0.5 - 0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b;
    float cr = 0.5 + 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b;
    vec2 d = (vec2(cb, cr) - vec2(0.40, 0.60)) / vec2(0.10, 0.08);
    return (1.0 - smoothstep(0.8, 1.4, length(d))) * smoothstep(0.1, 0.22, luma(c));
}

// How much of the difference between a picture and its smoothed copy is fine texture
// (pores, grain, blemishes: 1) rather than a true edge (eyes, lips, hair: 0). The classic
// high-pass gate of frequency-separation retouching.
float fineTexture(vec3 original, vec3 smoothed) {
    return 1.0 - smoothstep(0.10, 0.26, length(original - smoothed));
}
)";
const std::string kHeader = kHeaderText;

// The 33 gauss weights along one direction, each tap also weighted by its colour
// distance to the centre: one half of a separable bilateral filter.
const std::string kEdgeAwareGauss = R"(
uniform float gauss[33];
vec3 edgeAwareGauss(vec2 direction) {
    vec3 c = at(vec2(0.0));
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int k = 0; k < 33; k++) {
        vec3 s = at(direction * float(k - 16));
        float w = gauss[k] * rangeWeight(s, c);
        sum += s * w;
        total += w;
    }
    return sum / total;
}
)";

// The skin-tone curve, read between its 256 entries.
const std::string kToneCurve = R"(
uniform float curve[256];
float curveAt(float v) {
    float x = clamp(v, 0.0, 1.0) * 255.0;
    float i = floor(x);
    return mix(curve[int(i)], curve[int(min(i + 1.0, 255.0))], x - i);
}
vec3 toneCurve(vec3 c) { return vec3(curveAt(c.r), curveAt(c.g), curveAt(c.b)); }
)";

// smoothFaceBlurX: horizontal half of a separable bilateral filter (Gaussian of sigma
// 7.5 pixels in space, colour-distance weights in range): skin texture is averaged away,
// edges between different colours are not crossed.
const std::string kBlurXShader = kHeader + kEdgeAwareGauss + R"(
void main() { gl_FragColor = vec4(edgeAwareGauss(vec2(1.0, 0.0)), 1.0); }
)";

// smoothFaceFinal: the vertical half of the same separable bilateral filter.
const std::string kBlurYShader = kHeader + kEdgeAwareGauss + R"(
void main() { gl_FragColor = vec4(edgeAwareGauss(vec2(0.0, 1.0)), 1.0); }
)";

// smoothFaceFinal2: one more bilateral ring of eight taps at strength x 24 pixels over the
// blurred copy, reaching blemishes wider than the Gaussian; strength 0 is the identity.
const std::string kWideRingShader = kHeader + R"(
uniform float strength;
void main() {
    vec3 c = at(vec2(0.0));
    float r = max(strength, 0.0) * 24.0;
    vec3 sum = c;
    float total = 1.0;
    for (int i = 0; i < 8; i++) {
        float a = float(i) * 0.785398;
        vec3 s = at(vec2(cos(a), sin(a)) * r);
        float w = rangeWeight(s, c);
        sum += s * w;
        total += w;
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
)";

// smoothFaceFinal1: frequency-separation skin retouch. Where the picture (slot 1) is skin
// and differs from its bilateral copy (slot 0) only by fine texture, it takes the copy,
// by the strength; true edges keep their detail. Then the skin-tone curve brightens,
// more on skin than elsewhere. Strength 0 gives the picture back.
const std::string kFaceBlendShader = kHeader + kToneCurve + R"(
uniform sampler2D inputImageTexture2;
uniform float strength;
void main() {
    vec3 blurred = texture2D(inputImageTexture, textureCoordinate).rgb;
    vec3 original = texture2D(inputImageTexture2, textureCoordinate).rgb;
    float s = clamp(strength, 0.0, 1.0);
    float skin = skinLikelihood(original);
    float amount = s * fineTexture(original, blurred) * mix(0.3, 0.92, skin);
    vec3 smoothed = mix(original, blurred, amount);
    gl_FragColor = vec4(mix(smoothed, toneCurve(smoothed), s * mix(0.3, 0.75, skin)), 1.0);
}
)";

// smoothFaceFinalForMark: the vertical half of the bilateral filter over the marker
// drawing (washing its fields smooth while its outlines stay), then half of the
// skin-tone curve's lift, for a lighter, softer marker print.
const std::string kMarkFinishShader = kHeader + kEdgeAwareGauss + kToneCurve + R"(
void main() {
    vec3 c = edgeAwareGauss(vec2(0.0, 1.0));
    gl_FragColor = vec4(mix(c, toneCurve(c), 0.5), 1.0);
}
)";

}  // namespace

std::string smoothFaceShaderHeader() { return kHeaderText; }

SmoothFaceStage::SmoothFaceStage(const std::string& fragmentShader) : BaseImageFilter(fragmentShader, false) {
  setWidthAndHeight(kUprightWidth, kUprightHeight);
}

void SmoothFaceStage::loadGauss() {
  setFloatArrayLengthForUniform(kSmoothFaceGauss.data(), int(kSmoothFaceGauss.size()), "gauss");
}

void SmoothFaceStage::loadCurve() {
  setFloatArrayLengthForUniform(kSmoothFaceCurve.data(), int(kSmoothFaceCurve.size()), "curve");
}

smoothFaceBlurX::smoothFaceBlurX() : SmoothFaceStage(kBlurXShader) { loadGauss(); }

smoothFaceFinal::smoothFaceFinal() : SmoothFaceStage(kBlurYShader) { loadGauss(); }

smoothFaceFinal2::smoothFaceFinal2(float strength) : SmoothFaceStage(kWideRingShader), strength_(strength) {
  setFloatForUniform(strength, "strength");
}

smoothFaceGauss::smoothFaceGauss(float strength) : MultiFilterConnect(1.0f), strength_(strength) {
  addFilter(std::make_shared<smoothFaceBlurX>());
  addFilter(std::make_shared<smoothFaceFinal>());
  addFilter(std::make_shared<smoothFaceFinal2>(strength));
}

smoothFaceFinal1::smoothFaceFinal1(float strength, const kit::Image& image)
    : SmoothFaceStage(kFaceBlendShader), strength_(strength) {
  loadCurve();
  setFloatForUniform(strength, "strength");
  setInputTextureformImage(image);
}

void smoothFaceFinal1::setStrength(float strength) {
  strength_ = strength;
  setFloatForUniform(strength, "strength");
}

smoothFaceFinalForMark::smoothFaceFinalForMark() : SmoothFaceStage(kMarkFinishShader) {
  loadCurve();
  loadGauss();
  setWidthAndHeight(kUprightWidth, kUprightHeight);
}
