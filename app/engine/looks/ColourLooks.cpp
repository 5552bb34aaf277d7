#include "app/engine/looks/ColourLooks.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/looks/LookShaderText.h"
#include "platform/foundation/Log.h"

namespace {

// Pieces shared by the shaders below. `textureCoordinate` is in the sensor's landscape
// layout; upright() gives the matching point of the upright output (x right, y down), in
// which texture images are laid out.
const std::string kHeader = std::string(kLookShaderInputs) + kLookShaderFrameSize + R"(
vec2 frameSize() { return vec2(float(width), float(height)); }
vec2 upright() { return vec2(1.0 - textureCoordinate.y, textureCoordinate.x); }
)" + kLookShaderLuma + kLookShaderHash + R"(
// Per-channel tone curve from the 256-pixel-wide curve image, sampled at texel centres.
vec3 curve(vec3 c) {
    vec3 x = clamp(c, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0;
    return vec3(texture2D(inputImageTexture2, vec2(x.r, 0.5)).r,
                texture2D(inputImageTexture2, vec2(x.g, 0.5)).g,
                texture2D(inputImageTexture2, vec2(x.b, 0.5)).b);
}

// Ordered noise below half a level: breaks the bands of steep curves, never moves an
// exact level to another.
vec3 dither(vec3 c) {
    float n = hash(floor(textureCoordinate * frameSize())) - 0.5;
    return c + n * (0.9 / 255.0);
}

vec3 screen(vec3 a, vec3 b) { return 1.0 - (1.0 - a) * (1.0 - b); }
)";

// Curve2D: colour matrix (saturation) then the per-channel tone curve of the image: the
// classic "curves" preset, dithered.
const std::string kCurve2DShader = kHeader + R"(
uniform mat4 colorMat;
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec3 graded = (colorMat * src).rgb;
    gl_FragColor = vec4(dither(curve(graded)), src.a);
}
)";

// CurveDarkCorner: Curve2D followed by a radial vignette. The distance from the centre
// is measured in half short sides of the frame (the corner of a 4:3 frame lies at 1.67);
// the shade rises smoothly from gradStart to gradEnd and darkens multiplicatively, like a
// lens's light fall-off.
const std::string kCurveDarkCornerShader = kHeader + R"(
uniform mat4 colorMat;
uniform float gradStart;
uniform float gradEnd;
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec3 c = curve((colorMat * src).rgb);
    vec2 size = frameSize();
    vec2 p = (textureCoordinate - 0.5) * size / (0.5 * min(size.x, size.y));
    float shade = smoothstep(gradStart, gradEnd, length(p));
    c *= 1.0 - 0.72 * shade;
    gl_FragColor = vec4(dither(c), src.a);
}
)";

// Velvo01, "velvet": local contrast (clarity, an unsharp mask with a wide radius of about
// 1/150 of the short side) under the matrix and the curve: deep, rich mid-tones.
const std::string kVelvo01Shader = kHeader + R"(
uniform mat4 colorMat;
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec2 size = frameSize();
    vec2 t = vec2(max(2.0, min(size.x, size.y) / 150.0)) / size;
    vec3 blur = (texture2D(inputImageTexture, textureCoordinate + vec2(t.x, 0.0)).rgb +
                 texture2D(inputImageTexture, textureCoordinate - vec2(t.x, 0.0)).rgb +
                 texture2D(inputImageTexture, textureCoordinate + vec2(0.0, t.y)).rgb +
                 texture2D(inputImageTexture, textureCoordinate - vec2(0.0, t.y)).rgb +
                 texture2D(inputImageTexture, textureCoordinate + t).rgb +
                 texture2D(inputImageTexture, textureCoordinate - t).rgb +
                 texture2D(inputImageTexture, textureCoordinate + vec2(t.x, -t.y)).rgb +
                 texture2D(inputImageTexture, textureCoordinate - vec2(t.x, -t.y)).rgb) / 8.0;
    vec3 clear = clamp(src.rgb + 0.9 * (src.rgb - blur), 0.0, 1.0);
    vec3 c = curve((colorMat * vec4(clear, 1.0)).rgb);
    gl_FragColor = vec4(dither(c), src.a);
}
)";

// VelvoSoft: an Orton-style soft glow: the graded frame screened with a graded wide blur
// (two rings of taps, about 1/60 of the short side), blended back at 60 %.
const std::string kVelvoSoftShader = kHeader + R"(
uniform mat4 colorMat;
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec2 size = frameSize();
    vec2 t = vec2(min(size.x, size.y) / 60.0) / size;
    vec3 blur = vec3(0.0);
    for (int i = 0; i < 8; i++) {
        float a = float(i) * 0.785398;
        vec2 d = vec2(cos(a), sin(a)) * t;
        blur += texture2D(inputImageTexture, textureCoordinate + d).rgb;
        blur += texture2D(inputImageTexture, textureCoordinate + 0.5 * d).rgb;
    }
    blur /= 16.0;
    vec3 base = curve((colorMat * src).rgb);
    vec3 glow = curve((colorMat * vec4(blur, 1.0)).rgb);
    vec3 c = mix(base, screen(base, glow * 0.6), 0.6);
    gl_FragColor = vec4(dither(c), src.a);
}
)";

// VelvoTwoPass: the curve applied twice (a gentle curve compounded into a strong grade),
// then saturation scaled by 1 + satChange around the luma.
const std::string kVelvoTwoPassShader = kHeader + R"(
uniform mat4 colorMat;
uniform float satChange;
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec3 c = curve(curve((colorMat * src).rgb));
    c = clamp(mix(vec3(luma(c)), c, 1.0 + satChange), 0.0, 1.0);
    gl_FragColor = vec4(dither(c), src.a);
}
)";

// ZelGrayFilter: every channel the luma of the input.
const char* const kZelGrayShader = R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    float y = dot(src.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(y, y, y, src.a);
}
)";

// LittleSunShine: a warm grade (lifted shadows, golden mid-tones) with the sunlight
// image screened over the upright frame: a light leak from the upper left.
const std::string kLittleSunShineShader = kHeader + R"(
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec3 c = pow(src.rgb, vec3(0.9, 0.96, 1.08));
    c = mix(vec3(0.06, 0.04, 0.02), vec3(1.0, 0.98, 0.9), c);
    vec3 light = texture2D(inputImageTexture2, upright()).rgb;
    c = screen(c, light);
    gl_FragColor = vec4(dither(c), src.a);
}
)";

// ThoseYear: a softened lens and an S-curve, then the old-photo lookup (the middle row of
// the grading image, per channel), a light vignette and fine grain: a faded print of
// years ago.
const std::string kThoseYearShader = kHeader + R"(
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec2 size = frameSize();
    vec2 t = vec2(1.5) / size;
    vec3 soft = (src.rgb * 2.0 + texture2D(inputImageTexture, textureCoordinate + t).rgb +
                 texture2D(inputImageTexture, textureCoordinate - t).rgb) / 4.0;
    soft = mix(soft, soft * soft * (3.0 - 2.0 * soft), 0.6);
    vec3 c = curve(mix(soft, vec3(luma(soft)), 0.35));  // the middle row, 256 wide
    vec2 p = (textureCoordinate - 0.5) * size / (0.5 * min(size.x, size.y));
    c *= 1.0 - 0.35 * smoothstep(0.6, 1.8, length(p));
    float grain = hash(floor(textureCoordinate * size) + 17.0) - 0.5;
    c += grain * 0.05;
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), src.a);
}
)";

// MixColorFilter: seven mixed grades, selected by `num`, over the layers of the rain
// image (red: rain streaks, green: drifting fog, blue: bokeh discs), laid on the upright
// frame:
//   0 rain: cool blue-grey grade, streaks screened in;
//   1 mist: low contrast, lifted blacks, fog screened in;
//   2 dusk: orange-to-violet sky gradient in soft light;
//   3 teal and orange: shadows to teal, highlights to orange (split toning);
//   4 rain in black and white: contrasty mono with streaks;
//   5 neon: the luma mapped onto a magenta-to-cyan duotone, skin tones (a window in Cb,
//     Cr) mostly spared and only tinted, so faces do not turn pink;
//   6 golden hour: warm grade with bokeh discs screened in.
const std::string kMixColorShader = kHeader + R"(
uniform float num;
vec3 softLight(vec3 a, vec3 b) {
    return mix(2.0 * a * b + a * a * (1.0 - 2.0 * b),
               sqrt(a) * (2.0 * b - 1.0) + 2.0 * a * (1.0 - b), step(0.5, b));
}
vec3 contrast(vec3 c, float k) { return clamp((c - 0.5) * k + 0.5, 0.0, 1.0); }
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec3 c = src.rgb;
    vec2 uv = upright();
    vec3 layers = texture2D(inputImageTexture2, uv).rgb;
    float y = luma(c);
    if (num < 0.5) {
        c = mix(vec3(y), c, 0.45) * vec3(0.86, 0.95, 1.08) + vec3(0.02, 0.03, 0.06);
        c = screen(contrast(c, 1.1), vec3(0.75, 0.82, 0.9) * layers.r * 0.7);
    } else if (num < 1.5) {
        c = mix(vec3(0.16, 0.17, 0.19), vec3(0.97, 0.97, 0.95), mix(vec3(y), c, 0.7));
        c = screen(c, vec3(0.85, 0.88, 0.9) * layers.g * 0.65);
    } else if (num < 2.5) {
        vec3 sky = mix(vec3(1.0, 0.62, 0.32), vec3(0.45, 0.25, 0.6), uv.y);
        c = softLight(contrast(c, 1.08), sky);
    } else if (num < 3.5) {
        vec3 shadows = vec3(0.0, 0.35, 0.42), lights = vec3(1.0, 0.62, 0.3);
        vec3 tone = mix(shadows, lights, smoothstep(0.1, 0.85, y));
        c = softLight(contrast(c, 1.12), tone);
    } else if (num < 4.5) {
        float m = clamp((y - 0.5) * 1.35 + 0.5, 0.0, 1.0);
        c = screen(vec3(m), vec3(layers.r * 0.6));
    } else if (num < 5.5) {
        vec3 duo = mix(vec3(0.22, 0.0, 0.38), vec3(1.0, 0.25, 0.62), smoothstep(0.0, 0.55, y));
        duo = mix(duo, vec3(0.4, 1.0, 1.0), smoothstep(0.55, 1.0, y));
        float cb = (-0.1687 * c.r - 0.3313 * c.g + 0.5 * c.b), cr = (0.5 * c.r - 0.4187 * c.g - 0.0813 * c.b);
        float skin = smoothstep(0.02, 0.05, cr) * (1.0 - smoothstep(0.16, 0.2, cr)) *
                     smoothstep(-0.22, -0.17, cb) * (1.0 - smoothstep(-0.02, 0.02, cb));
        c = mix(c, duo, 0.72 * (1.0 - 0.8 * skin));
        c = mix(c, c * vec3(1.04, 0.97, 1.03), skin);
    } else {
        c = pow(c, vec3(0.92, 1.0, 1.15)) * vec3(1.06, 1.0, 0.86);
        c = screen(clamp(c, 0.0, 1.0), vec3(1.0, 0.78, 0.42) * layers.b * 0.8);
    }
    gl_FragColor = vec4(dither(clamp(c, 0.0, 1.0)), src.a);
}
)";

// ShareFilm_1: an old cine film: sepia-toned mono with a flicker over the counter, and
// the film image's scratches (red) and dust (green) jumping to new random offsets every
// frame, with its grain (blue) and a soft gate vignette.
const std::string kShareFilmShader = kHeader + R"(
uniform vec2 randomCoord1;
uniform vec2 randomCoord2;
uniform float frameCounter;
void main() {
    vec4 src = texture2D(inputImageTexture, textureCoordinate);
    vec2 uv = upright();
    float y = luma(src.rgb);
    y = clamp((y - 0.5) * 1.15 + 0.52, 0.0, 1.0);
    vec3 c = mix(vec3(0.16, 0.1, 0.05), vec3(1.0, 0.94, 0.8), y);
    float scratches = texture2D(inputImageTexture2, fract(vec2(uv.x + randomCoord1.x, uv.y))).r;
    float dust = texture2D(inputImageTexture2, fract(uv + randomCoord2)).g;
    float grain = texture2D(inputImageTexture2, fract(uv * 1.7 + randomCoord1.yx)).b - 0.5;
    c = screen(c, vec3(scratches * 0.55));
    c *= 1.0 - dust * 0.8;
    c += grain * 0.09;
    c *= 0.95 + 0.05 * sin(frameCounter * 6.2832 * 7.0);
    vec2 p = uv - 0.5;
    c *= 1.0 - 0.55 * smoothstep(0.3, 0.75, length(p * vec2(1.0, 0.85)));
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), src.a);
}
)";

std::mutex& filmMutex() {
  static std::mutex m;
  return m;
}
float& filmCounter() {
  static float counter = 0;
  return counter;
}

}  // namespace

// ColourLookBase

bool ColourLookBase::loadOwnTexture(const char* name) {
  kit::Image image = decodeImageByName(name);
  if (image.isEmpty()) {
    KIT_LOGE("look texture \"%s\" is missing or cannot be decoded", name);
    return false;
  }
  setInputTextureformImage(image);
  return getInputTexture(1) != 0;
}

GLint ColourLookBase::keepUniform(const char* name) const {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  return filterProgram()->uniformIndex(name);
}

void ColourLookBase::loadMatrix(GLint location, const GLfloat* matrix) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  filterProgram()->use();
  glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

// Matrix looks

MatrixLook::MatrixLook(const char* fragmentShader) : ColourLookBase(fragmentShader) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  colorMatUniform_ = keepUniform("colorMat");
}

void MatrixLook::setMatrix(const GLfloat* matrix) { loadMatrix(colorMatUniform_, matrix); }

Curve2D::Curve2D() : MatrixLook(kCurve2DShader.c_str()) {}

Velvo01::Velvo01() : MatrixLook(kVelvo01Shader.c_str()) {}

VelvoSoft::VelvoSoft() : MatrixLook(kVelvoSoftShader.c_str()) {}

VelvoTwoPass::VelvoTwoPass() : MatrixLook(kVelvoTwoPassShader.c_str()) {
  satChangeUniform_ = keepUniform("satChange");
}

void VelvoTwoPass::setSaturation(GLfloat saturation) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  filterProgram()->use();
  glUniform1f(satChangeUniform_, saturation);
}

CurveDarkCorner::CurveDarkCorner() : ColourLookBase(kCurveDarkCornerShader) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  colorMatUniform_ = keepUniform("colorMat");
  gradStartUniform_ = keepUniform("gradStart");
  gradEndUniform_ = keepUniform("gradEnd");
}

void CurveDarkCorner::setParamGradientStartGradientEnd(const GLfloat* matrix, GLfloat start, GLfloat end) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  loadMatrix(colorMatUniform_, matrix);
  glUniform1f(gradStartUniform_, start);
  glUniform1f(gradEndUniform_, end);
}

// Plain and texture looks

ZelGrayFilter::ZelGrayFilter() : ColourLookBase(kZelGrayShader) {}

LittleSunShine::LittleSunShine() : ColourLookBase(kLittleSunShineShader) {}

ThoseYear::ThoseYear() : ColourLookBase(kThoseYearShader) { setWidthAndHeight(kLookFrameWidth, kLookFrameHeight); }

MixColorFilter::MixColorFilter() : ColourLookBase(kMixColorShader) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  complete_ = loadOwnTexture(kTextureName);
}

void MixColorFilter::setType(GLfloat type) { setFloatForUniform(type, "num"); }

ShareFilm_1::ShareFilm_1() : ColourLookBase(kShareFilmShader) {
  randomCoord1Uniform_ = keepUniform("randomCoord1");
  randomCoord2Uniform_ = keepUniform("randomCoord2");
  frameCounterUniform_ = keepUniform("frameCounter");
  complete_ = loadOwnTexture(kTextureName);
}

void ShareFilm_1::onDrawFrameGLSL() {
  float counter;
  {
    std::lock_guard<std::mutex> lock(filmMutex());
    filmCounter() += 0.01f;
    if (filmCounter() > 1.0f) filmCounter() = 0;
    counter = filmCounter();
  }
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  filterProgram()->use();
  // The C library generator, unseeded: each frame draws four numbers in order.
  const int r1 = std::rand(), r2 = std::rand();
  glUniform2f(randomCoord1Uniform_, float(r1 % 100) / 100.0f, float(r2 % 100) / 100.0f);
  const int r3 = std::rand(), r4 = std::rand();
  glUniform2f(randomCoord2Uniform_, float(r3 % 100) / 100.0f, float(r4 % 100) / 100.0f);
  glUniform1f(frameCounterUniform_, counter);
}

float ShareFilm_1::frameCounter() {
  std::lock_guard<std::mutex> lock(filmMutex());
  return filmCounter();
}

void ShareFilm_1::resetFrameCounter() {
  std::lock_guard<std::mutex> lock(filmMutex());
  filmCounter() = 0;
}
