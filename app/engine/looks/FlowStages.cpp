#include "app/engine/looks/FlowStages.h"

#include <cmath>
#include <string>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/LookShaderText.h"

std::atomic<float> scaleForOilPaint{1.0f};

namespace {

// What every stage shader shares (see the data contract in the header).
const std::string kHeader = std::string(kLookShaderInputs) + "uniform sampler2D inputImageTexture3;\n" +
                            kLookShaderLuma + kLookShaderVectorCodec +
                            R"(// The unit flow of a tensor texel; flat texels without a direction answer x.
vec2 flowOf(vec4 t) {
    vec2 f = decodeVec(t.rg);
    float l = length(f);
    return l > 0.01 ? f / l : vec2(1.0, 0.0);
}
float tanhOf(float x) {
    float e = exp(2.0 * clamp(x, -10.0, 10.0));
    return (e - 1.0) / (e + 1.0);
}
)" + kLookShaderHash;

// One working pixel from the texel steps (which name the landscape frame: s / 852 is one
// pixel of a frame run at 1/s). When the composite has forwarded the frame size, the
// pixel is made square for that size; before that the steps alone give it.
const std::string kStepUnit = std::string(kLookShaderStepUnitOpening) +
                              R"(    vec2 size = vec2(float(height), float(width));
    return oneInvWidth * 852.0 * max(1.0, min(size.x, size.y) / 640.0) / size;
}
)";

// One working pixel from the integer frame size: a pixel of the frame at 1/scale, but
// for frames larger than the preview the preview's share of the picture, so a large
// still gets the preview's drawing at its own resolution. Square for any frame shape.
// Straight stages see the upright picture (sides swapped).
std::string sizeUnit(float scale, bool turned = false) {
  const std::string size = turned ? "vec2(float(width), float(height))" : "vec2(float(height), float(width))";
  return "uniform int width;\nuniform int height;\nvec2 unit() {\n    vec2 size = max(" + size +
         ", vec2(1.0));\n    return max(1.0, min(size.x, size.y) * " + std::to_string(scale) +
         " / 640.0) / size;\n}\n";
}

// ---- grey preparation: the colour lightly smoothed over the four diagonal taps, its
// luma in alpha (picture contract).
const std::string kGrayShader = kHeader + R"(
varying highp vec2 vTexture0;
varying highp vec2 vTexture1;
varying highp vec2 vTexture2;
varying highp vec2 vTexture3;
void main() {
    vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb * 0.5 +
             (texture2D(inputImageTexture, vTexture0).rgb + texture2D(inputImageTexture, vTexture1).rgb +
              texture2D(inputImageTexture, vTexture2).rgb + texture2D(inputImageTexture, vTexture3).rgb) * 0.125;
    gl_FragColor = vec4(c, luma(c));
}
)";

// ---- gradient: the 3 x 3 Sobel operator on the luma. The taps of the eight-neighbour
// vertex shader are dx, dy apart, which in the upright picture are stepPx working pixels;
// dividing by them gives the gradient per working pixel in both axes.
// Colour edges without a luma step (orange against blue of the same lightness) count
// too: each colour channel gets its own Sobel pair, and the strongest of the luma and
// the (weighted down) channels is the gradient. On grey pictures that is the luma's.
const std::string kSobel = R"(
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

std::string directionShader(bool threshold) {
  return kHeader + kStepUnit + kLookShaderEightNeighbourVaryings + kSobel +
         (threshold ? "uniform float threshold;\n" : "") + R"(
void main() {
    vec2 s = sobel(C(vTexture0), C(vTexture1), C(vTexture2), C(vTexture3), C(vTexture4), C(vTexture5),
                   C(vTexture6), C(vTexture7));
    vec2 stepPx = (vTexture7 - textureCoordinate) / unit();
    vec2 g = s / (4.0 * stepPx);
)" + (threshold ? "    if (length(g) < threshold) g = vec2(0.0);\n" : "") +
         R"(    gl_FragColor = gradientTexel(g);
}
)";
}

const std::string kDirectionEditShader = kHeader + sizeUnit(2) + kSobel + R"(
void main() {
    vec2 u = unit();
    vec2 c = textureCoordinate;
    vec2 g = sobel(C(c - u), C(c + vec2(-u.x, 0.0)), C(c + vec2(-u.x, u.y)), C(c + vec2(0.0, -u.y)),
                   C(c + vec2(0.0, u.y)), C(c + vec2(u.x, -u.y)), C(c + vec2(u.x, 0.0)), C(c + u)) / 4.0;
    gl_FragColor = gradientTexel(g);
}
)";

// ---- structure tensor: the gradient's outer products (E, F, G) = (gx^2, gx gy, gy^2)
// smoothed by a Gaussian-like kernel over a 3 x 3 neighbourhood and a ring at twice its
// spacing, then the eigen-decomposition of [[E F] [F G]]: the eigenvector of the smaller
// eigenvalue is the flow (edge tangent).
const std::string kTensor = R"(
vec3 outer(vec2 uv) {
    vec2 g = decodeVec(texture2D(inputImageTexture, uv).rg);
    return vec3(g.x * g.x, g.x * g.y, g.y * g.y);
}
vec4 tensorTexel(vec2 c, vec2 inner, vec2 outerStep) {
    vec2 ix = vec2(inner.x, 0.0), iy = vec2(0.0, inner.y);
    vec2 ox = vec2(outerStep.x, 0.0), oy = vec2(0.0, outerStep.y);
    vec3 J = outer(c) * 4.0 + (outer(c - ix) + outer(c + ix) + outer(c - iy) + outer(c + iy)) * 2.0 +
             (outer(c - ix - iy) + outer(c - ix + iy) + outer(c + ix - iy) + outer(c + ix + iy)) +
             (outer(c - ox) + outer(c + ox) + outer(c - oy) + outer(c + oy)) +
             (outer(c - ox - oy) + outer(c - ox + oy) + outer(c + ox - oy) + outer(c + ox + oy)) * 0.5;
    J /= 22.0;
    float E = J.x, F = J.y, G = J.z;
    float d = sqrt((E - G) * (E - G) + 4.0 * F * F);
    float l1 = 0.5 * (E + G + d), l2 = 0.5 * (E + G - d);
    vec2 v = E >= G ? vec2(l1 - G, F) : vec2(F, l1 - E);
    float len = length(v);
    vec2 t = len > 1e-9 ? vec2(-v.y, v.x) / len : vec2(1.0, 0.0);
    if (t.y < 0.0 || (t.y == 0.0 && t.x < 0.0)) t = -t;
    float anisotropy = l1 + l2 > 1e-7 ? (l1 - l2) / (l1 + l2) : 0.0;
    return vec4(encodeVec(t), anisotropy, min(sqrt(max(l1, 0.0)), 1.0));
}
)";

const std::string kTensorShader = kHeader + kLookShaderEightNeighbourVaryings + kTensor + R"(
void main() {
    vec2 inner = vTexture7 - textureCoordinate;
    gl_FragColor = tensorTexel(textureCoordinate, inner, 2.0 * inner);
}
)";

// The print's tensor also holds the size pair; the ring never comes closer than one
// pixel of that size.
const std::string kTensorPShader = kHeader + kLookShaderEightNeighbourVaryings + R"(
uniform int width;
uniform int height;
)" + kTensor + R"(
void main() {
    vec2 inner = vTexture7 - textureCoordinate;
    vec2 ring = max(2.0 * inner, 1.0 / max(vec2(float(height), float(width)), vec2(1.0)));
    gl_FragColor = tensorTexel(textureCoordinate, inner, ring);
}
)";

std::string tensorSizedShader(float scale, float spacing) {
  return kHeader + sizeUnit(scale) + kTensor + "void main() {\n    vec2 u = unit() * " + std::to_string(spacing) +
         ";\n    gl_FragColor = tensorTexel(textureCoordinate, u, 2.0 * u);\n}\n";
}

// ---- binarised edges: a difference of Gaussians (sigma 1 and 1.6 working pixels) of
// the luma sampled across the flow, the first half of the flow-based DoG; its second
// half, the smoothing along the flow, is the line blur after it. Soft threshold
// (1 + tanh) so the lines come out anti-aliased.
const std::string kAcrossDoG = R"(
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
// and, weighted down, of each colour channel, so that colour edges get lines too.
float lineDoG(sampler2D picture, vec2 c, vec2 n, vec2 u) {
    vec4 sc = vec4(0.0), ss = vec4(0.0);
    float wc = 0.0, ws = 0.0;
    for (int i = -5; i <= 5; i++) {
        float x = float(i) * 0.8;
        vec3 rgb = texture2D(picture, c + n * x * u).rgb;
        vec4 v = vec4(rgb, luma(rgb));
        float a = exp(-x * x / 2.0), b = exp(-x * x / (2.0 * 1.6 * 1.6));
        sc += a * v; wc += a; ss += b * v; ws += b;
    }
    vec4 D = sc / wc - 0.99 * ss / ws;
    return min(D.a, 0.7 * min(D.r, min(D.g, D.b)));
}
vec2 normalAt(sampler2D tensor, vec2 c) {
    vec2 t = flowOf(texture2D(tensor, c));
    return vec2(t.y, -t.x);
}
)";

// Cartoon lines: ink where the DoG (tau 0.99) falls below `par`.
std::string edgeLinesShader(const std::string& unitSource) {
  return kHeader + unitSource + kAcrossDoG + R"(
uniform float par;
void main() {
    vec2 n = normalAt(inputImageTexture, textureCoordinate);
    float D = lineDoG(inputImageTexture2, textureCoordinate, n, unit());
    float paper = D >= par ? 1.0 : 1.0 + tanhOf(120.0 * (D - par));
    gl_FragColor = vec4(vec3(paper), 1.0);
}
)";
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
// With `hatching`, where the picture has no clear edge (tensor strength low) the walk
// leans to the diagonal, so shading dots become parallel pencil strokes.
std::string lineBlurShader(const std::string& unitSource, const char* contrast, bool hatching = false) {
  return kHeader + unitSource + (hatching ? R"(
vec2 flowAt(vec2 p) {
    vec4 t = texture2D(inputImageTexture2, p);
    return normalize(mix(vec2(0.7071, 0.7071), flowOf(t), smoothstep(0.03, 0.12, t.a)) + vec2(1e-4, 0.0));
}
)" : R"(
vec2 flowAt(vec2 p) { return flowOf(texture2D(inputImageTexture2, p)); }
)") + R"(
uniform int radius;
uniform float inv_2sigma;
void main() {
    vec2 u = unit();
    int steps = radius > 0 ? radius : 3;
    float twoSigma2 = inv_2sigma > 0.0 ? inv_2sigma : 4.5;
    float sum = texture2D(inputImageTexture, textureCoordinate).r;
    float total = 1.0;
    for (int side = 0; side < 2; side++) {
        vec2 p = textureCoordinate;
        vec2 dir = flowAt(p) * (side == 0 ? 1.0 : -1.0);
        for (int i = 1; i <= 8; i++) {
            if (i > steps) break;
            p += dir * u;
            vec2 next = flowAt(p);
            dir = dot(next, dir) < 0.0 ? -next : next;
            float w = exp(-float(i * i) / twoSigma2);
            sum += w * texture2D(inputImageTexture, p).r;
            total += w;
        }
    }
    float v = sum / total;
)" + contrast + R"(
    gl_FragColor = vec4(vec3(v), 1.0);
}
)";
}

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

// ---- lines over colour: the colour (slot 0, maybe smaller) read with a small tent
// around the point to hide the upscaling, optionally snapped to flat cel levels with a
// steep ramp, and the lines (slot 1) as dark ink over it.
std::string mixShader(bool cel) {
  return kHeader + sizeUnit(1) + R"(
vec3 colourAt(vec2 c, vec2 u) {
    return (texture2D(inputImageTexture, c).rgb * 2.0 + texture2D(inputImageTexture, c + vec2(0.5 * u.x, 0.0)).rgb +
            texture2D(inputImageTexture, c - vec2(0.5 * u.x, 0.0)).rgb + texture2D(inputImageTexture, c + vec2(0.0, 0.5 * u.y)).rgb +
            texture2D(inputImageTexture, c - vec2(0.0, 0.5 * u.y)).rgb) / 6.0;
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

// The start of a bilateral filter's main(): the centre colour `c0` and the running
// weighted `sum` and `total`, starting with the centre at the spatial scale.
const std::string kBilateralOpening = R"(
uniform float inv_2sigma2;
uniform float inv_sigma_root_2pi;
void main() {
    vec2 u = unit();
    vec3 c0 = texture2D(inputImageTexture, textureCoordinate).rgb;
    vec3 sum = c0 * inv_sigma_root_2pi;
    float total = inv_sigma_root_2pi;
)";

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

// ---- separable Gaussian (sigma 1 working pixel, five taps), the noise guard before the
// gradient. V blurs along the upright picture's y, which the turned stage reads as x.
std::string gaussShader(bool turned) {
  // Both read along their texture's x: the turned stage's x is the upright y.
  return kHeader + sizeUnit(1, turned) + R"(
void main() {
    vec2 d = vec2(unit().x, 0.0);
    vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb * 0.4026 +
             (texture2D(inputImageTexture, textureCoordinate - d).rgb + texture2D(inputImageTexture, textureCoordinate + d).rgb) * 0.2442 +
             (texture2D(inputImageTexture, textureCoordinate - 2.0 * d).rgb + texture2D(inputImageTexture, textureCoordinate + 2.0 * d).rgb) * 0.0545;
    gl_FragColor = vec4(c, luma(c));
}
)";
}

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

// ---- FlowStage ---------------------------------------------------------------------

FlowStage::FlowStage(const char* vertexShader, const std::string& fragmentShader, bool isRotate, float sizeFactor)
    : BaseImageFilter(vertexShader, fragmentShader, isRotate), sizeFactor_(sizeFactor) {}

void FlowStage::setInputSize(kit::Size size) {
  auto snap = [](double v) {
    const double whole = std::round(v);
    return std::fabs(v - whole) < 1e-3 ? whole : v;
  };
  BaseImageFilter::setInputSize({snap(size.width * sizeFactor_), snap(size.height * sizeFactor_)});
}

void FlowStage::useNearestOutput() {
  nearest_ = true;
  applyOutputFiltering();
}

void FlowStage::setupFilterForSize(kit::Size) {
  if (nearest_) applyOutputFiltering();
}

void FlowStage::applyOutputFiltering() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, getOutputTexture());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void FlowStage::loadSteps(float dx, float dy) {
  setFloatForUniform(dx, "oneInvWidth");
  setFloatForUniform(dy, "oneInvHeight");
}

// ---- grey ----------------------------------------------------------------------------

GrayFilter::GrayFilter(float scale) : FlowStage(kGlintFourCornerVertexShaderString, kGrayShader, true) {
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
}

void GrayFilter::newImageReady() {
  GlintFilter::newImageReady();
  informTargetsAboutNewFrameAtTime(0);
}

GrayFilterP::GrayFilterP(int flag) : FlowStage(kGlintFourCornerVertexShaderString, kGrayShader, flag != 0) {
  loadSteps(1.0f / kLookFrameWidth, 1.0f / kLookFrameHeight);
}

// ---- gradient --------------------------------------------------------------------------

DirectionFilter::DirectionFilter(float scale)
    : FlowStage(kGlintEightNeighbourVertexShaderString, directionShader(false), false) {
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
}

DirectionFilterP::DirectionFilterP() : FlowStage(kGlintEightNeighbourVertexShaderString, directionShader(true), false) {
  loadSteps(2.0f / kLookFrameWidth, 2.0f / kLookFrameHeight);
  setThreshold(0);
}

void DirectionFilterP::setThreshold(float threshold) { setFloatForUniform(threshold, "threshold"); }

DirectionFilterEdit::DirectionFilterEdit() : FlowStage(kGlintVertexShaderString, kDirectionEditShader, false) {
  setWidthAndHeight(426, 320);
}

// ---- tensor ---------------------------------------------------------------------------

StructTensorFIlter::StructTensorFIlter(float scale)
    : FlowStage(kGlintEightNeighbourVertexShaderString, kTensorShader, false) {
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
  useNearestOutput();
}

StructTensorFIlterP::StructTensorFIlterP(float scale)
    : FlowStage(kGlintEightNeighbourVertexShaderString, kTensorPShader, false) {
  setWidthAndHeight(426, 320);
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
  useNearestOutput();
}

StructTensorFIlterEdit::StructTensorFIlterEdit() : FlowStage(kGlintVertexShaderString, tensorSizedShader(2, 1), false) {
  setWidthAndHeight(426, 320);
  useNearestOutput();
}

StructTensorFIlter2::StructTensorFIlter2()
    : FlowStage(kGlintVertexShaderString, tensorSizedShader(1, 1.5f), false, 0.5f) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  useNearestOutput();
}

// ---- edges -----------------------------------------------------------------------------

EdgeBinarization::EdgeBinarization(float scale)
    : FlowStage(kGlintVertexShaderString, edgeLinesShader(kStepUnit), false, scale) {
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

void FlowLineBlur::ParameterSetEdgeBlurAndinv_2sigma(int radius, float value) {
  setIntegerForUniform(radius, "radius");
  setFloatForUniform(value, "inv_2sigma");
}

namespace {
const char* const kLineContrast = "    v = smoothstep(0.22, 0.9, v);\n";
const char* const kPencilContrast = "    v = smoothstep(0.02, 0.98, v);\n";
}  // namespace

EdgeBlur::EdgeBlur() : FlowLineBlur(kGlintVertexShaderString, lineBlurShader(kStepUnit, kLineContrast), false) {
  loadSteps(1.0f / kLookFrameWidth, 1.0f / kLookFrameHeight);
}

EdgeBlurP::EdgeBlurP() : FlowLineBlur(kGlintVertexShaderString, lineBlurShader(kStepUnit, kLineContrast), false) {
  loadSteps(1.0f / kLookFrameWidth, 1.0f / kLookFrameHeight);
}

EdgeBlurEdit::EdgeBlurEdit() : FlowLineBlur(kGlintVertexShaderString, lineBlurShader(sizeUnit(1), kLineContrast), false) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

void EdgeBlurEdit::informTargetsAboutNewFrameAtTime(GlintFrameTime time) {
  const kit::Size own = inputTextureSize();
  informTargetsOfSizeAtTime({own.width / 2, own.height / 2}, time);
}

FlowBasedBlur::FlowBasedBlur() : FlowLineBlur(kGlintVertexShaderString, lineBlurShader(sizeUnit(1), kPencilContrast, true), false) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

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

namespace {
constexpr float kFlowBilateralInv2Sigma2 = 144.5f;        // sigma 1/17
constexpr float kFlowBilateralInvSigmaRoot2Pi = 0.02f;
constexpr float kBilateralInv2Sigma2 = 127.001953125f;    // sigma 16/255
constexpr float kBilateralInvSigmaRoot2Pi = 0.0008f;
}  // namespace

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

const std::string kMixDogShader = kHeader + R"(
void main() {
    vec3 lab = texture2D(inputImageTexture, textureCoordinate).rgb;
    float paper = luma(texture2D(inputImageTexture2, textureCoordinate).rgb);
    gl_FragColor = vec4(lab.x * mix(0.12, 1.0, paper), mix(vec2(0.5), lab.yz, 0.5 + 0.5 * paper), 1.0);
}
)";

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
  setFloatForUniform(0.0f, "outline");
}

void ConvertFromLAB::setOutline(float strength) { setFloatForUniform(strength, "outline"); }

BilateralFilter::BilateralFilter()
    : FlowBilateral(labBilateralShader(false), kBilateralInv2Sigma2, kBilateralInvSigmaRoot2Pi, true) {}

BilateralFilter2::BilateralFilter2()
    : FlowBilateral(labBilateralShader(true), kBilateralInv2Sigma2, kBilateralInvSigmaRoot2Pi, true) {}

MixDOG::MixDOG() : FlowStage(kGlintVertexShaderString, kMixDogShader, true) {}

LuminanceFilter::LuminanceFilter() : FlowStage(kGlintVertexShaderString, kLuminanceShader, true) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

ToonBlur::ToonBlur() : FlowStage(kGlintVertexShaderString, kToonBlurShader, true) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

// ---- Gaussian ------------------------------------------------------------------------

GaussBlurV::GaussBlurV() : FlowStage(kGlintVertexShaderString, gaussShader(true), true) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

GaussBlurH::GaussBlurH() : FlowStage(kGlintVertexShaderString, gaussShader(false), false) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
}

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
