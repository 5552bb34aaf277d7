// Shader text and weights that several families of the flow stages share (see the data
// contract in FlowStages.h). Only the stage sources include this.
#pragma once

#include <string>

#include "app/engine/looks/LookShaderText.h"

// Inline variables: each is initialised before the shader strings of any file that
// includes this, so the stages' namespace-scope shaders may be built from them.
namespace flowstage {

// What every stage shader shares.
inline const std::string kHeader = std::string(kLookShaderInputs) + "uniform sampler2D inputImageTexture3;\n" +
                                   kLookShaderLuma + kLookShaderVectorCodec +
                                   R"(// The unit flow of a tensor texel; flat texels without a direction answer x.
vec2 flowOf(vec4 t) {
    vec2 f = decodeVec(t.rg);
    float l = length(f);
    return l > 0.01 ? f / l : vec2(1.0, 0.0);
}
// A direction without its sign as the doubled angle (cos 2a, sin 2a), vector encoded:
// unlike the direction itself it can be linearly filtered, since a direction and its
// opposite are the same pair. Decoding gives a unit vector of either sign.
vec2 encodeAxis(vec2 t) { return encodeVec(vec2(t.x * t.x - t.y * t.y, 2.0 * t.x * t.y)); }
vec2 decodeAxis(vec2 e) {
    vec2 d = decodeVec(e);
    return normalize(d.x >= 0.0 ? vec2(1.0 + d.x, d.y) : vec2(d.y, 1.0 - d.x));
}
float tanhOf(float x) {
    float e = exp(2.0 * clamp(x, -10.0, 10.0));
    return (e - 1.0) / (e + 1.0);
}
)" + kLookShaderHash;

// One working pixel from the texel steps (which name the landscape frame: s / 852 is one
// pixel of a frame run at 1/s). When the composite has forwarded the frame size, the
// pixel is made square for that size; before that the steps alone give it.
inline const std::string kStepUnit = std::string(kLookShaderStepUnitOpening) +
                                     R"(    vec2 size = vec2(float(height), float(width));
    return oneInvWidth * 852.0 * max(1.0, min(size.x, size.y) / 640.0) / size;
}
)";

// One working pixel from the integer frame size: a pixel of the frame at 1/scale, but
// for frames larger than the preview the preview's share of the picture, so a large
// still gets the preview's drawing at its own resolution. Square for any frame shape.
// Straight stages see the upright picture (sides swapped).
inline std::string sizeUnit(float scale, bool turned = false) {
  const std::string size = turned ? "vec2(float(width), float(height))" : "vec2(float(height), float(width))";
  return "uniform int width;\nuniform int height;\nvec2 unit() {\n    vec2 size = max(" + size +
         ", vec2(1.0));\n    return max(1.0, min(size.x, size.y) * " + std::to_string(scale) +
         " / 640.0) / size;\n}\n";
}

// ---- gradient: the 3 x 3 Sobel operator on the luma. The taps of the eight-neighbour
// vertex shader are dx, dy apart, which in the upright picture are stepPx working pixels;
// dividing by them gives the gradient per working pixel in both axes.
// Colour edges without a luma step (orange against blue of the same lightness) count
// too: each colour channel gets its own Sobel pair, and the strongest of the luma and
// the (weighted down) channels is the gradient. On grey pictures that is the luma's.
inline const std::string kSobel = R"(
vec4 C(vec2 uv) { vec3 c = texture2D(inputImageTexture, uv).rgb; return vec4(c, luma(c)); }
float L(vec2 uv) { return luma(texture2D(inputImageTexture, uv).rgb); }
vec2 strongest(vec4 gx, vec4 gy) {
    vec2 best = vec2(gx.a, gy.a);
    float m = dot(best, best);
    for (int i = 0; i < 3; i++) {
        vec2 g = vec2(gx[i], gy[i]) * 0.7;
        float n = dot(g, g);
        if (n > m) { m = n; best = g; }
    }
    return best;
}
vec2 sobel(vec4 tl, vec4 l, vec4 bl, vec4 t, vec4 b, vec4 tr, vec4 r, vec4 br) {
    return strongest(tr + 2.0 * r + br - tl - 2.0 * l - bl, bl + 2.0 * b + br - tl - 2.0 * t - tr);
}
vec4 gradientTexel(vec2 g) {
    return vec4(encodeVec(g), min(length(g), 1.0), L(textureCoordinate));
}
)";

// ---- binarised edges: a difference of Gaussians (sigma 1 and 1.6 working pixels) of
// the luma sampled across the flow, the first half of the flow-based DoG; its second
// half, the smoothing along the flow, is the line blur after it. Soft threshold
// (1 + tanh) so the lines come out anti-aliased.
inline const std::string kAcrossDoG = R"(
// Centre and surround Gaussians of the picture in slot `picture` across the flow.
vec2 acrossFlow(sampler2D picture, vec2 c, vec2 n, vec2 u, float sigmaC) {
    float sc = 0.0, ss = 0.0, wc = 0.0, ws = 0.0;
    float sigmaS = sigmaC * 1.6;
    for (int i = -5; i <= 5; i++) {
        float x = float(i) * sigmaC * 0.8;
        float y = luma(texture2D(picture, c + n * x * u).rgb);
        float a = exp(-x * x / (2.0 * sigmaC * sigmaC)), b = exp(-x * x / (2.0 * sigmaS * sigmaS));
        sc += a * y; wc += a; ss += b * y; ws += b;
    }
    return vec2(sc / wc, ss / ws);
}
// The line measure: the most negative difference of Gaussians (tau 0.99) of the luma
// and, weighted down, of each colour channel, so that colour edges get lines too. The
// kernel, Gc - 0.99 Gs over eleven taps 0.8 working pixels apart, is read in seven: the
// centre and the taps beside it on their own, and each further pair of taps (where the
// kernel has one sign) as one linearly filtered read at their weighted middle.
vec4 acrossTap(sampler2D picture, vec2 c, vec2 offset) {
    vec3 rgb = texture2D(picture, c + offset).rgb + texture2D(picture, c - offset).rgb;
    return vec4(rgb, luma(rgb));
}
// The kernel's outer pairs (negative) added to its `inner` part, then the line measure.
float lineDoGWith(vec4 inner, sampler2D picture, vec2 c, vec2 n, vec2 u) {
    vec4 D = inner - 0.0782425 * acrossTap(picture, c, n * (2.0759272 * u)) - 0.0335819 * acrossTap(picture, c, n * (3.4052782 * u));
    return min(D.a, 0.7 * min(D.r, min(D.g, D.b)));
}
float lineDoG(sampler2D picture, vec2 c, vec2 n, vec2 u) {
    vec3 rgb = texture2D(picture, c).rgb;
    return lineDoGWith(0.1205961 * vec4(rgb, luma(rgb)) + 0.0565264 * acrossTap(picture, c, n * (0.8 * u)), picture, c, n, u);
}
// The kernel's inner part (the centre and the taps beside it) as one pair of reads, at
// the distance that gives the same weights per texel along an axis: on a texel row the
// centre weighs 0.1205961 + 2 * 0.2 * 0.0565264 and its neighbours 0.8 * 0.0565264.
// Half the pair's luma is the lightly smoothed luma at c.
vec4 lineDoGInnerPair(sampler2D picture, vec2 c, vec2 n, vec2 u) {
    return 0.1168244 * acrossTap(picture, c, n * (0.3869307 * u));
}
vec2 normalAt(sampler2D tensor, vec2 c) {
    vec2 t = flowOf(texture2D(tensor, c));
    return vec2(t.y, -t.x);
}
)";

// The start of a bilateral filter's main(): the centre colour `c0` and the running
// weighted `sum` and `total`, starting with the centre at the spatial scale.
inline const std::string kBilateralOpening = R"(
uniform float inv_2sigma2;
uniform float inv_sigma_root_2pi;
void main() {
    vec2 u = unit();
    vec3 c0 = texture2D(inputImageTexture, textureCoordinate).rgb;
    vec3 sum = c0 * inv_sigma_root_2pi;
    float total = inv_sigma_root_2pi;
)";

// The range and spatial weights of the flow-guided bilateral stages and of the
// picture-range bilateral ones.
inline constexpr float kFlowBilateralInv2Sigma2 = 144.5f;        // sigma 1/17
inline constexpr float kFlowBilateralInvSigmaRoot2Pi = 0.02f;
inline constexpr float kBilateralInv2Sigma2 = 127.001953125f;    // sigma 16/255
inline constexpr float kBilateralInvSigmaRoot2Pi = 0.0008f;

}  // namespace flowstage
