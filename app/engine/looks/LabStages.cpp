/*
 * Builds the shaders of the lab-based cartoon stages and of a one-pass toon, and constructs every
 * stage here with rotation on. ConvertToLAB encodes sRGB into the lab encoding, the bilateral,
 * MixDOG and LuminanceFilter stages work on that encoding, and ConvertFromLAB decodes it back and
 * can draw outlines. Both converters include the same kLab text, so encoding and decoding use the
 * same constants. ToonBlur works directly on sRGB.
 */
#include "app/engine/looks/FlowStages.h"

#include <string>

#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/FlowStageShaderText.h"
#include "app/engine/looks/LookShaderText.h"

using namespace flowstage;

// ---- the cartoon looks' stages ---------------------------------------------------------

namespace {

// CIE L*a*b* (D65) from sRGB and back, in the lab contract's encoding.
const std::string kLab = R"(
vec3 toLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 toSRGB(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
float labF(float t) { return t > 0.008856 ? pow(t, 1.0 / 3.0) : 7.787 * t + 16.0 / 116.0; }
float labFInverse(float t) { return t > 0.206893 ? t * t * t : (t - 16.0 / 116.0) / 7.787; }
vec3 encodeLab(vec3 rgb) {
    vec3 l = toLinear(rgb);
    vec3 xyz = vec3(dot(l, vec3(0.4124, 0.3576, 0.1805)) / 0.95047, dot(l, vec3(0.2126, 0.7152, 0.0722)),
                    dot(l, vec3(0.0193, 0.1192, 0.9505)) / 1.08883);
    vec3 f = vec3(labF(xyz.x), labF(xyz.y), labF(xyz.z));
    vec3 lab = vec3(116.0 * f.y - 16.0, 500.0 * (f.x - f.y), 200.0 * (f.y - f.z));
    return clamp(vec3(lab.x / 100.0, (lab.y + 128.0) / 255.0, (lab.z + 128.0) / 255.0), 0.0, 1.0);
}
vec3 decodeLab(vec3 e) {
    vec3 lab = vec3(e.x * 100.0, e.y * 255.0 - 128.0, e.z * 255.0 - 128.0);
    float fy = (lab.x + 16.0) / 116.0;
    vec3 xyz = vec3(labFInverse(fy + lab.y / 500.0) * 0.95047, labFInverse(fy), labFInverse(fy - lab.z / 200.0) * 1.08883);
    vec3 l = vec3(dot(xyz, vec3(3.2406, -1.5372, -0.4986)), dot(xyz, vec3(-0.9689, 1.8758, 0.0415)),
                  dot(xyz, vec3(0.0557, -0.2040, 1.0570)));
    return toSRGB(l);
}
)";

// encodeLab clamps every channel, so a* or b* outside -128..127 is clipped. For example, L* 50 is
// stored as 0.5 and a* 0 as 128 / 255 ≈ 0.502; alpha is forced to 1.
const std::string kToLabShader = kHeader + kLab + R"(
void main() { gl_FragColor = vec4(encodeLab(texture2D(inputImageTexture, textureCoordinate).rgb), 1.0); }
)";

// Back from lab; with `outline` above 0 the lightness edges (Sobel on L*) are drawn in a
// dark version of their own colour, the line of a cartoon whose chain draws no other.
const std::string kFromLabShader = kHeader + sizeUnit(1, true) + kLab + R"(
uniform float outline;
float lightness(vec2 o) { return texture2D(inputImageTexture, textureCoordinate + o * unit()).r; }
void main() {
    vec3 rgb = decodeLab(texture2D(inputImageTexture, textureCoordinate).rgb);
    if (outline > 0.0) {
        float tl = lightness(vec2(-1.0, -1.0)), t = lightness(vec2(0.0, -1.0)), tr = lightness(vec2(1.0, -1.0));
        float l = lightness(vec2(-1.0, 0.0)), r = lightness(vec2(1.0, 0.0));
        float bl = lightness(vec2(-1.0, 1.0)), b = lightness(vec2(0.0, 1.0)), br = lightness(vec2(1.0, 1.0));
        vec2 g = vec2(tr + 2.0 * r + br - tl - 2.0 * l - bl, bl + 2.0 * b + br - tl - 2.0 * t - tr) / 4.0;
        float ink = smoothstep(0.05, 0.14, length(g)) * outline;
        rgb = mix(rgb, rgb * 0.18, ink * 0.9);
    }
    gl_FragColor = vec4(rgb, 1.0);
}
)";

// A 2-D bilateral filter over four arms of five taps (a "+" or an "x").
std::string labBilateralShader(bool diagonal) {
  // Whether the arms are diagonal is fixed when the string is built. Diagonal arms step √2 × u
  // along (±1, ±1)/√2, so the taps land on pixel diagonals, and d uses the same √2 so the spatial
  // weight exp(-d² / 18) sees true distance. Tap 5 weighs about 0.25 on a straight arm (d = 5) and
  // about 0.062 on a diagonal one (d ≈ 7.07).
  return kHeader + sizeUnit(1, true) + kBilateralOpening + R"(    for (int arm = 0; arm < 4; arm++) {
        float a = float(arm) * 1.5707963 + )" + (diagonal ? "0.7853982" : "0.0") + R"(;
        vec2 dir = vec2(cos(a), sin(a)) * )" + (diagonal ? "1.4142136" : "1.0") + R"(;
        for (int i = 1; i <= 5; i++) {
            vec3 c = texture2D(inputImageTexture, textureCoordinate + dir * float(i) * u).rgb;
            vec3 dc = c - c0;
            float d = float(i) * )" + (diagonal ? "1.4142136" : "1.0") + R"(;
            float w = inv_sigma_root_2pi * exp(-d * d / 18.0) * exp(-dot(dc, dc) * inv_2sigma2);
            sum += c * w;
            total += w;
        }
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
)";
}

// Where paper is 1, L* and chroma pass unchanged (the mix factor is 1). Where paper is 0, L* drops
// to 12% and a*, b* move halfway toward 0.5, close to the encoding of zero chroma.
const std::string kMixDogShader = kHeader + R"(
void main() {
    vec3 lab = texture2D(inputImageTexture, textureCoordinate).rgb;
    float paper = luma(texture2D(inputImageTexture2, textureCoordinate).rgb);
    gl_FragColor = vec4(lab.x * mix(0.12, 1.0, paper), mix(vec2(0.5), lab.yz, 0.5 + 0.5 * paper), 1.0);
}
)";

// L* is first averaged over half-unit taps to the left and right, with the centre weighted 2 of 4.
// For example, lab.x 0.45 gives q = floor(2.7 + 0.5) / 6 = 0.5 and l = 0.5 + (1/12) ×
// tanhOf(-1.8).
const std::string kLuminanceShader = kHeader + sizeUnit(1, true) + R"(
void main() {
    vec2 u = unit();
    vec3 lab = (texture2D(inputImageTexture, textureCoordinate).rgb * 2.0 +
                texture2D(inputImageTexture, textureCoordinate + vec2(0.5 * u.x, 0.0)).rgb +
                texture2D(inputImageTexture, textureCoordinate - vec2(0.5 * u.x, 0.0)).rgb) / 4.0;
    const float levels = 6.0;
    float q = floor(lab.x * levels + 0.5) / levels;
    float l = q + (0.5 / levels) * tanhOf(6.0 * levels * (lab.x - q));
    gl_FragColor = vec4(clamp(l, 0.0, 1.0), lab.yz, 1.0);
}
)";

// Sixteen taps, 8 at radius 1.5 on 45° steps and 8 at radius 3 turned 22.5°, are range-weighted by
// exp(-40 |d|²) against a centre weight of 4. A difference of 0.2 in every channel gives |d|² =
// 0.12 and a weight of about 0.008. The quantised luma shift keeps the chroma, and (col - y) ×
// 0.35 adds 35% saturation. Full ink darkens the colour to 15%.
const std::string kToonBlurShader = kHeader + sizeUnit(1, true) + kSobel + R"(
void main() {
    vec2 u = unit();
    vec2 c = textureCoordinate;
    vec3 sum = texture2D(inputImageTexture, c).rgb * 4.0;
    float total = 4.0;
    for (int i = 0; i < 16; i++) {
        float a = float(i) * 0.785398 + (i >= 8 ? 0.3927 : 0.0);
        vec3 s = texture2D(inputImageTexture, c + vec2(cos(a), sin(a)) * (i >= 8 ? 3.0 : 1.5) * u).rgb;
        vec3 d = s - texture2D(inputImageTexture, c).rgb;
        float w = exp(-dot(d, d) * 40.0);
        sum += s * w;
        total += w;
    }
    vec3 col = sum / total;
    float y = luma(col);
    const float levels = 6.0;
    float q = floor(y * levels + 0.5) / levels;
    float yq = q + (0.5 / levels) * tanhOf(10.0 * levels * (y - q));
    col = clamp(col + vec3(yq - y) + (col - vec3(y)) * 0.35, 0.0, 1.0);
    vec2 g = sobel(C(c - u), C(c + vec2(-u.x, 0.0)), C(c + vec2(-u.x, u.y)), C(c + vec2(0.0, -u.y)),
                   C(c + vec2(0.0, u.y)), C(c + vec2(u.x, -u.y)), C(c + vec2(u.x, 0.0)), C(c + u)) / 4.0;
    float ink = smoothstep(0.07, 0.2, length(g));
    gl_FragColor = vec4(mix(col, col * 0.15, ink), 1.0);
}
)";

}  // namespace

ConvertToLAB::ConvertToLAB() : FlowStage(kGlintVertexShaderString, kToLabShader, true) {}

ConvertFromLAB::ConvertFromLAB() : FlowStage(kGlintVertexShaderString, kFromLabShader, true) {
  // Starts at 0 so that the shader skips its eight Sobel taps until setOutline asks for lines.
  setFloatForUniform(0.0f, "outline");
}

void ConvertFromLAB::setOutline(float strength) { setFloatForUniform(strength, "outline"); }

// The plus and cross variants share the same weight constants and differ only in their arm angles.
BilateralFilter::BilateralFilter()
    : FlowBilateral(labBilateralShader(false), kBilateralInv2Sigma2, kBilateralInvSigmaRoot2Pi, true) {}

BilateralFilter2::BilateralFilter2()
    : FlowBilateral(labBilateralShader(true), kBilateralInv2Sigma2, kBilateralInvSigmaRoot2Pi, true) {}

MixDOG::MixDOG() : FlowStage(kGlintVertexShaderString, kMixDogShader, true) {}

LuminanceFilter::LuminanceFilter() : FlowStage(kGlintVertexShaderString, kLuminanceShader, true) {
  // Loads the fixed frame size at construction.
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

ToonBlur::ToonBlur() : FlowStage(kGlintVertexShaderString, kToonBlurShader, true) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}
