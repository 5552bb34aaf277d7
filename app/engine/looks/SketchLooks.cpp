#include "app/engine/looks/SketchLooks.h"

#include <string>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/looks/LookShaderText.h"
#include "platform/foundation/Log.h"

namespace {

// Pieces shared by the shaders below. `textureCoordinate` is in the input's layout and
// texel() is one input pixel there. For turned looks upright() is the matching point of
// the upright output (x right, y down) and fromUpright() its inverse; texture images are
// laid out upright at one texel per output pixel, tiled (the images are periodic).
const std::string kHeader = std::string(kLookShaderInputs) + kLookShaderFrameSize + R"(
vec2 frameSize() { return max(vec2(float(width), float(height)), vec2(1.0)); }
vec2 texel() { return 1.0 / frameSize(); }
vec2 upright() { return vec2(1.0 - textureCoordinate.y, textureCoordinate.x); }
vec2 fromUpright(vec2 uv) { return vec2(uv.y, 1.0 - uv.x); }
vec2 uprightSize() { return frameSize().yx; }
)" + kLookShaderLuma + kLookShaderHash + R"(vec3 at(vec2 pixels) { return texture2D(inputImageTexture, textureCoordinate + pixels * texel()).rgb; }
float lumaAt(vec2 pixels) { return luma(at(pixels)); }
vec4 paper(float scale) {
    return texture2D(inputImageTexture2, fract(upright() * uprightSize() / (512.0 * scale)));
}

// Sobel gradient of the luma at a spacing of s pixels.
vec2 sobel(float s) {
    float tl = lumaAt(vec2(-s, -s)), t = lumaAt(vec2(0.0, -s)), tr = lumaAt(vec2(s, -s));
    float l = lumaAt(vec2(-s, 0.0)), r = lumaAt(vec2(s, 0.0));
    float bl = lumaAt(vec2(-s, s)), b = lumaAt(vec2(0.0, s)), br = lumaAt(vec2(s, s));
    return vec2(tr + 2.0 * r + br - tl - 2.0 * l - bl, bl + 2.0 * b + br - tl - 2.0 * t - tr);
}

// Mean luma over two rings of eight taps at r and 2r pixels: a cheap wide blur.
float ringBlur(float r) {
    float sum = 0.0;
    for (int i = 0; i < 8; i++) {
        float a = float(i) * 0.785398 + 0.3927;
        vec2 d = vec2(cos(a), sin(a)) * r;
        sum += lumaAt(d) + lumaAt(2.0 * d);
    }
    return sum / 16.0;
}

// Colour-dodge pencil line: the luma divided by its own wide blur. 1 in flat areas,
// below 1 on the dark side of every edge, the darker the stronger the edge.
float dodgeLine(float y, float r) {
    float b = ringBlur(r);
    return clamp((y + 0.06) / (b + 0.06), 0.0, 1.0);
}
)";

// Lens: the frame as it is (turned or straight).
const char* const kLensShader = R"(
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate); }
)";

// Sketch: graphite pencil on paper. Lines by colour dodge (the luma over its wide blur,
// the classic dodge sketch, close to a difference of Gaussians), sharpened by a Sobel
// term; dark tones get light diagonal hatching; the paper grain of "sketch.png" (red)
// shows through everywhere. Flat light areas stay paper white.
const std::string kSketchShader = kHeader + R"(
void main() {
    float y = lumaAt(vec2(0.0));
    float line = pow(dodgeLine(y, 2.5), 4.0);
    line *= 1.0 - 0.55 * smoothstep(0.12, 0.5, length(sobel(1.0)));
    vec4 tex = paper(1.0);
    float hatch = 1.0 - tex.g * 0.55 * smoothstep(0.5, 0.15, y);
    float v = line * hatch * mix(1.0, tex.r, 0.22);
    gl_FragColor = vec4(vec3(v) * vec3(1.0, 0.995, 0.985), 1.0);
}
)";

// NewSketch: a shaded drawing (tonal hatching): the dodge outline over three layers of
// hatching from "sketch.png" (green: strokes at 45 degrees, blue: at -45 degrees, both
// again at half scale for the darkest tones) that switch on as the tone darkens, on
// paper grain.
const std::string kNewSketchShader = kHeader + R"(
void main() {
    float y = lumaAt(vec2(0.0));
    float line = pow(dodgeLine(y, 2.0), 4.0) * (1.0 - 0.5 * smoothstep(0.15, 0.5, length(sobel(1.0))));
    vec4 tex = paper(1.0);
    vec4 fine = paper(0.5);
    float shade = 1.0;
    shade -= tex.g * 0.6 * smoothstep(0.85, 0.6, y);
    shade -= tex.b * 0.6 * smoothstep(0.62, 0.35, y);
    shade -= fine.g * 0.5 * smoothstep(0.38, 0.12, y);
    float v = clamp(shade, 0.0, 1.0) * line * mix(1.0, tex.r, 0.25);
    gl_FragColor = vec4(vec3(v) * vec3(0.99, 0.985, 0.97), 1.0);
}
)";

// ColorPencil: coloured pencil on white paper: the picture's colour, lightened, laid
// down in the stroke texture of "colorPencil.png" (red and green: two stroke directions,
// blue: paper tooth) with pigment density following the tone, plus a soft dodge outline.
const std::string kColorPencilShader = kHeader + R"(
void main() {
    vec3 c = at(vec2(0.0));
    float y = luma(c);
    vec4 tex = paper(1.0);
    vec3 pigment = clamp(mix(vec3(y), c, 1.35), 0.0, 1.0);
    float density = clamp(1.0 - y, 0.0, 1.0) * 0.85;
    float strokes = max(tex.r, tex.g * step(0.45, density));
    float cover = clamp(density * 0.55 + strokes * density * 1.2, 0.0, 1.0) * (0.75 + 0.25 * tex.b);
    vec3 col = mix(vec3(1.0, 0.995, 0.98), pigment * 0.92, cover);
    float line = pow(dodgeLine(y, 2.0), 3.5) * (1.0 - 0.35 * smoothstep(0.15, 0.5, length(sobel(1.0))));
    gl_FragColor = vec4(col * line, 1.0);
}
)";

// ColorPencilFor4: bold four-level colour pencil: colours posterised to four lightness
// levels with fuller saturation, both stroke directions of "colorPencil.png" crossing in
// the darker levels, and a firmer outline.
const std::string kColorPencilFor4Shader = kHeader + R"(
void main() {
    vec3 c = at(vec2(0.0));
    float y = luma(c);
    float level = floor(clamp(y, 0.0, 0.999) * 4.0) / 3.0;
    vec3 chroma = c - vec3(y);
    vec3 pigment = clamp(vec3(level * 0.85 + 0.1) + chroma * 1.6, 0.0, 1.0);
    vec4 tex = paper(1.0);
    float density = 1.0 - level * 0.8;
    float strokes = clamp(tex.r + tex.g * step(0.5, density), 0.0, 1.0);
    float cover = clamp(0.35 + strokes * 0.75, 0.0, 1.0) * (0.8 + 0.2 * tex.b);
    vec3 col = mix(vec3(1.0, 0.995, 0.98), pigment, cover * clamp(density + 0.3, 0.0, 1.0));
    float line = pow(dodgeLine(y, 2.0), 4.0) * (1.0 - 0.6 * smoothstep(0.15, 0.5, length(sobel(1.0))));
    gl_FragColor = vec4(col * line, 1.0);
}
)";

// Crayon: wax crayon on rough paper: colours simplified to a few saturated levels (the
// lightness stepped, the chroma raised, so greys stay grey), the wax skipping over the
// paper's tooth (two-scale value noise) in the lighter strokes, and dark waxy outlines
// from the Sobel gradient.
const std::string kCrayonShader = kHeader + R"(
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
    vec3 c = (at(vec2(0.0)) * 2.0 + at(vec2(1.5, 0.0)) + at(vec2(-1.5, 0.0)) + at(vec2(0.0, 1.5)) +
              at(vec2(0.0, -1.5))) / 6.0;
    float y = luma(c);
    vec3 wax = clamp(vec3(floor(y * 5.0 + 0.5) / 5.0) + (c - vec3(y)) * 1.5, 0.0, 1.0);
    vec2 px = upright() * uprightSize();
    vec2 stroke = vec2(px.x * 0.7 + px.y * 0.25, px.y * 0.18 - px.x * 0.05);
    float tooth = noise(px * 0.7) * 0.5 + noise(stroke * 0.35) * 0.5;
    float cover = smoothstep(y - 0.25, y + 0.15, tooth * 0.9 + 0.1);
    vec3 col = mix(vec3(0.98, 0.97, 0.94), wax, cover);
    float edge = smoothstep(0.18, 0.6, length(sobel(1.5)));
    col = mix(col, wax * 0.25, edge * 0.85);
    gl_FragColor = vec4(col, 1.0);
}
)";

// Mark: wax crayon drawn by hand: the picture's colours a little livelier (chroma raised
// but kept inside the gamut, so reds do not clip), laid down in short diagonal strokes
// whose pressure varies from stroke to stroke, skipping over the paper's tooth where the
// tone is light, with broken dark crayon outlines. The strokes are placed in upright
// picture pixels whether the look turns the frame or not, so the saved picture (the
// straight stage of the composite) carries the same texture as the preview.
const std::string kMarkShader = kHeader + R"(
uniform float turned;
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
    float u = max(1.0, min(frameSize().x, frameSize().y) / 640.0);  // strokes keep their share of the picture
    vec3 c = (at(vec2(0.0)) * 4.0 + at(vec2(1.5, 1.5) * u) + at(vec2(-1.5, 1.5) * u) + at(vec2(1.5, -1.5) * u) +
              at(vec2(-1.5, -1.5) * u)) / 8.0;
    float y = luma(c);
    vec3 chroma = (c - vec3(y)) * 1.35;
    float k = 1.0;
    float top = max(max(chroma.r, chroma.g), chroma.b), bottom = min(min(chroma.r, chroma.g), chroma.b);
    if (top > 0.0) k = min(k, (1.0 - y) / top);
    if (bottom < 0.0) k = min(k, y / -bottom);
    vec3 wax = vec3(y) + chroma * clamp(k, 0.0, 1.0);
    vec2 p = (turned > 0.5 ? upright() * uprightSize() : textureCoordinate * frameSize()) / u;
    vec2 s = vec2(dot(p, vec2(0.866, 0.5)), dot(p, vec2(-0.5, 0.866)));
    float lane = floor(s.x / 3.0);
    float press = noise(vec2(lane * 7.13, s.y / 16.0 + lane * 3.7));
    float grain = noise(p * 0.9) * 0.6 + noise(p * 2.3) * 0.4;
    float stroke = press * 0.45 + grain * 0.55;
    float density = 0.4 + 0.7 * pow(1.0 - y, 0.8);
    float cover = smoothstep(stroke - 0.15, stroke + 0.15, density);
    vec3 paperWhite = vec3(0.985, 0.975, 0.95);
    vec3 col = mix(paperWhite, wax * (1.04 - 0.1 * press), cover);
    float edge = smoothstep(0.25, 0.7, length(sobel(1.5 * u))) * (0.55 + 0.45 * smoothstep(0.25, 0.6, grain));
    col = mix(col, wax * 0.3, edge * 0.85);
    gl_FragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
)";

// ToonFilter: cel shading: Sobel edges above a threshold drawn black, the lightness
// quantised to six levels after a light smoothing while the colour (chroma) is kept, so
// greys stay grey: quantising each channel apart turned near-neutral skies into blotches
// of false hues.
const std::string kToonShader = kHeader + R"(
void main() {
    vec3 c = (at(vec2(0.0)) * 2.0 + at(vec2(1.0, 0.0)) + at(vec2(-1.0, 0.0)) + at(vec2(0.0, 1.0)) +
              at(vec2(0.0, -1.0))) / 6.0;
    float y = luma(c);
    vec3 q = clamp(vec3(floor(y * 6.0 + 0.5) / 6.0) + (c - vec3(y)) * 1.15, 0.0, 1.0);
    float edge = smoothstep(0.4, 0.7, length(sobel(1.5)));
    gl_FragColor = vec4(q * (1.0 - edge), 1.0);
}
)";

// DryInk: dry-brush ink: mono washes in three ink tones on rice-paper white, broken by
// the dry bristles, with dark brush outlines from the Sobel gradient. The bristle marks
// run along the picture's flow (the dominant orientation of a smoothed structure tensor;
// a fixed slant where the picture is flat or has no one direction): value noise averaged
// along that direction, a short line integral convolution, so streaks bend with forms.
const std::string kDryInkShader = kHeader + R"(
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
vec2 flowAt(float u) {
    vec3 tensor = vec3(0.0);
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++) {
            vec2 o = vec2(float(i), float(j)) * 4.0 * u;
            vec2 g = vec2(lumaAt(o + vec2(3.0 * u, 0.0)) - lumaAt(o - vec2(3.0 * u, 0.0)),
                          lumaAt(o + vec2(0.0, 3.0 * u)) - lumaAt(o - vec2(0.0, 3.0 * u)));
            tensor += vec3(g.x * g.x, g.x * g.y, g.y * g.y);
        }
    float strength = sqrt((tensor.x - tensor.z) * (tensor.x - tensor.z) + 4.0 * tensor.y * tensor.y);
    float a = 0.5 * atan(2.0 * tensor.y, tensor.x - tensor.z + 1e-6) + 1.5707963;
    vec2 along = vec2(cos(a), sin(a));
    float trace = tensor.x + tensor.z;
    float coherence = strength / (trace + 1e-9);
    return normalize(mix(vec2(0.8, 0.6), along, smoothstep(0.2, 0.6, coherence) * smoothstep(2e-6, 2e-5, trace)));
}
void main() {
    float u = max(1.0, min(frameSize().x, frameSize().y) / 640.0);  // marks keep their share of the picture
    float y = (lumaAt(vec2(0.0)) * 2.0 + lumaAt(vec2(1.5 * u, 0.0)) + lumaAt(vec2(-1.5 * u, 0.0)) +
               lumaAt(vec2(0.0, 1.5 * u)) + lumaAt(vec2(0.0, -1.5 * u))) / 6.0;
    float ink = pow(1.0 - smoothstep(0.05, 0.85, y), 1.5);
    ink = floor(ink * 3.0 + 0.5) / 3.0;
    vec2 q = textureCoordinate * frameSize() * 0.7 / u;
    vec2 t = flowAt(u);
    float sum = 0.0;
    for (int k = -8; k <= 8; k++) sum += noise(q + t * float(k) * 1.2);
    float bristle = clamp(0.5 + (sum / 17.0 - 0.5) * 5.0, 0.0, 1.0);
    ink *= 0.7 + 0.3 * smoothstep(0.25, 0.75, bristle);
    float edge = smoothstep(0.12, 0.45, length(sobel(1.5 * u)));
    ink = max(ink, edge * (0.75 + 0.25 * bristle));
    vec3 paperWhite = vec3(0.96, 0.94, 0.88);
    gl_FragColor = vec4(mix(paperWhite, vec3(0.06, 0.06, 0.07), ink), 1.0);
}
)";

// WetInk: ink wash: the tones come from the third-size blurred copy in slot 1, so the
// dark ink bleeds into the light paper around it, in soft graded washes; thin dark
// lines from the sharp frame's Sobel gradient keep the drawing readable.
const std::string kWetInkShader = kHeader + R"(
void main() {
    float sharp = lumaAt(vec2(0.0));
    float soft = luma(texture2D(inputImageTexture2, textureCoordinate).rgb);
    float y = min(sharp * 0.35 + soft * 0.65, soft + 0.05);
    float ink = pow(1.0 - smoothstep(0.04, 0.8, y), 1.7);
    float edge = smoothstep(0.15, 0.5, length(sobel(1.0)));
    ink = max(ink, edge * 0.8);
    vec3 paperWhite = vec3(0.97, 0.95, 0.9);
    gl_FragColor = vec4(mix(paperWhite, vec3(0.05, 0.06, 0.08), ink), 1.0);
}
)";

// Paint: oil-paint brush work by an anisotropic Kuwahara filter: around each pixel eight
// sectors of a small ellipse, stretched along the local edge direction (from the Sobel
// gradient) and squeezed across it, each give a mean colour and a variance; the means are
// blended with weights that fall steeply with the variance. Strokes follow the forms
// instead of the picture's axes, edges stay crisp, and the window, measured in the
// picture's own scale, stays small enough to keep faces; a slight saturation lift
// finishes the paint.
const std::string kPaintShader = kHeader + R"(
void main() {
    float s = max(1.0, min(frameSize().x, frameSize().y) / 640.0);
    vec2 g = sobel(1.5 * s);
    float m = length(g);
    vec2 t = m > 1e-4 ? vec2(-g.y, g.x) / m : vec2(1.0, 0.0);
    vec2 n = vec2(-t.y, t.x);
    float stretch = 1.0 + smoothstep(0.02, 0.2, m);
    vec3 c0 = at(vec2(0.0));
    vec3 acc = vec3(0.0);
    float total = 0.0;
    for (int k = 0; k < 8; k++) {
        vec3 sum = c0, sq = c0 * c0;
        for (int j = 0; j < 2; j++)
            for (int r = 1; r <= 2; r++) {
                float a = (float(k) + 0.25 + 0.5 * float(j)) * 0.785398;
                vec2 d = vec2(cos(a), sin(a)) * float(r) * 2.2 * s;
                vec3 c = at(t * d.x * stretch + n * d.y / stretch);
                sum += c;
                sq += c * c;
            }
        vec3 mean = sum / 5.0;
        vec3 v = max(sq / 5.0 - mean * mean, 0.0);
        float w = 1.0 / (1.0 + pow((v.r + v.g + v.b) * 300.0, 4.0));
        acc += mean * w;
        total += w;
    }
    vec3 best = acc / total;
    float y = luma(best);
    gl_FragColor = vec4(clamp(mix(vec3(y), best, 1.2), 0.0, 1.0), 1.0);
}
)";

// Beauty: soft skin: a bilateral filter (spatial rings at 3 and 6 pixels, range weight on
// the colour difference) smooths blemishes while edges stay, a little of the original
// detail comes back, and the brightening, warm tone curve of "gradient.jpg" lights the
// result.
const std::string kBeautyShader = kHeader + R"(
vec3 curve(vec3 c) {
    vec3 x = clamp(c, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0;
    return vec3(texture2D(inputImageTexture2, vec2(x.r, 0.5)).r,
                texture2D(inputImageTexture2, vec2(x.g, 0.5)).g,
                texture2D(inputImageTexture2, vec2(x.b, 0.5)).b);
}
void main() {
    vec3 c = at(vec2(0.0));
    vec3 sum = c;
    float total = 1.0;
    for (int i = 0; i < 12; i++) {
        float a = float(i) * 0.5236;
        float r = mod(float(i), 2.0) < 0.5 ? 3.0 : 6.0;
        vec3 s = at(vec2(cos(a), sin(a)) * r);
        vec3 d = s - c;
        float w = exp(-dot(d, d) * 60.0) * (r < 4.0 ? 1.0 : 0.7);
        sum += s * w;
        total += w;
    }
    vec3 smoothed = sum / total;
    vec3 outc = curve(mix(smoothed, c, 0.2));
    gl_FragColor = vec4(outc, 1.0);
}
)";

// MirrorFilter: the left half of the upright picture reflected onto the right half.
const std::string kMirrorShader = kHeader + R"(
void main() {
    vec2 uv = upright();
    if (uv.x > 0.5) uv.x = 1.0 - uv.x;
    gl_FragColor = texture2D(inputImageTexture, fromUpright(uv));
}
)";

// TimeChannel: the colour channels pulled apart sideways (red left, blue right, by about
// 1.5 % of the width), as if each had been exposed a moment apart, over slightly
// raised contrast.
const std::string kTimeChannelShader = kHeader + R"(
void main() {
    vec2 uv = upright();
    float shift = 0.015;
    float r = texture2D(inputImageTexture, fromUpright(clamp(uv - vec2(shift, 0.0), 0.0, 1.0))).r;
    float g = texture2D(inputImageTexture, fromUpright(uv)).g;
    float b = texture2D(inputImageTexture, fromUpright(clamp(uv + vec2(shift, 0.0), 0.0, 1.0))).b;
    vec3 c = clamp((vec3(r, g, b) - 0.5) * 1.1 + 0.5, 0.0, 1.0);
    gl_FragColor = vec4(c, 1.0);
}
)";

// TwirlFilter: a whirlpool around the centre: a point at distance d inside the radius
// (0.48 of the short side) is turned by 2.4 (1 - d / radius)^2 radians, so the centre
// turns most and the turn fades to nothing at the radius.
const std::string kTwirlShader = kHeader + R"(
void main() {
    vec2 size = uprightSize();
    vec2 p = (upright() - 0.5) * size;
    float radius = 0.48 * min(size.x, size.y);
    float d = length(p);
    float k = max(0.0, 1.0 - d / radius);
    float a = 2.4 * k * k;
    vec2 q = vec2(cos(a) * p.x - sin(a) * p.y, sin(a) * p.x + cos(a) * p.y);
    gl_FragColor = texture2D(inputImageTexture, fromUpright(q / size + 0.5));
}
)";

// ShareFishEye: barrel distortion of a fish-eye lens: an output point at distance r from
// the centre shows the picture at R tan(r k / R) / tan(k) (R the half diagonal, k 1.1),
// which magnifies the middle about 1.5 times and squeezes the edges, keeping every line
// through the centre straight; a soft dark rim like the lens's fall-off.
const std::string kFishEyeShader = kHeader + R"(
void main() {
    vec2 size = uprightSize();
    vec2 p = (upright() - 0.5) * size;
    float big = 0.5 * length(size);
    float r = length(p);
    float k = 1.1;
    float source = big * tan(r / big * k) / tan(k);
    vec2 q = r > 0.0 ? p * (source / r) : p;
    vec4 c = texture2D(inputImageTexture, fromUpright(clamp(q / size + 0.5, 0.0, 1.0)));
    float rim = 1.0 - 0.45 * smoothstep(0.75, 1.0, r / big);
    gl_FragColor = vec4(c.rgb * rim, 1.0);
}
)";

// ShareLaplacian: glowing edges on black: a Laplacian of Gaussian (a small blur less the
// mean of a ring around it) measured at a spacing that grows with the picture, so the
// same photo gives the same lines at any size, with a soft threshold that keeps sensor
// noise and fine texture dark; outlines light up in their own colours.
const std::string kLaplacianShader = kHeader + R"(
void main() {
    vec2 size = frameSize();
    float s = max(1.0, min(size.x, size.y) / 640.0);
    vec3 c = (at(vec2(0.0)) * 4.0 + at(vec2(s, 0.0)) + at(vec2(-s, 0.0)) + at(vec2(0.0, s)) + at(vec2(0.0, -s))) / 8.0;
    vec3 ring = vec3(0.0);
    for (int i = 0; i < 8; i++) {
        float a = float(i) * 0.785398;
        ring += at(vec2(cos(a), sin(a)) * 2.5 * s);
    }
    vec3 lap = abs(c - ring / 8.0);
    float strength = smoothstep(0.03, 0.16, max(max(lap.r, lap.g), lap.b));
    vec3 hue = lap / max(max(max(lap.r, lap.g), lap.b), 1e-4);
    gl_FragColor = vec4(hue * strength, 1.0);
}
)";

// Focus masks. t runs from 0 at radiusIn to 1 at radiusOut, exactly as the tilt-shift
// blend weighs its blurred copy; the pixel is veiled towards white by t times the veil.
const std::string kMaskHeader = R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform vec2 size;
uniform float cx;
uniform float cy;
uniform float radiusIn;
uniform float radiusOut;
vec2 point() { return textureCoordinate * size - 0.5; }
void veil(float d) {
    float t = clamp((d - radiusIn) / max(radiusOut - radiusIn, 1e-4), 0.0, 1.0);
    vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(mix(c.rgb, vec3(1.0), t * VEIL), 1.0);
}
)";

std::string maskShader(const char* body) {
  return "#define VEIL " + std::to_string(kFocusMaskVeil) + "\n" + kMaskHeader + body;
}

const char* const kRoundMaskBody = R"(
void main() { veil(length(point() - vec2(cx, cy))); }
)";

const char* const kOvalMaskBody = R"(
uniform float A;
uniform float theta;
void main() {
    vec2 d = point() - vec2(cx, cy);
    float c = cos(-theta), s = sin(-theta);
    float u = d.x * c - d.y * s;
    float w = (d.y * c + d.x * s) / A;
    veil(length(vec2(u, w)));
}
)";

const char* const kParallelMaskBody = R"(
uniform float theta;
void main() {
    vec2 d = point() - vec2(cx, cy);
    veil(abs(d.y * cos(-theta) + d.x * sin(-theta)));
}
)";

}  // namespace

DrawingLook::DrawingLook(const std::string& fragmentShader, bool isRotate, bool loadsSize, const char* texture)
    : ColourLookBase(fragmentShader, isRotate) {
  if (loadsSize) setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  if (texture) complete_ = loadOwnTexture(texture);
}

Lens::Lens(int flag) : DrawingLook(kLensShader, flag != 0, false) {}

Mark::Mark(int flag) : DrawingLook(kMarkShader, flag != 0, true) { setFloatForUniform(flag != 0 ? 1.0f : 0.0f, "turned"); }

ToonFilter::ToonFilter() : DrawingLook(kToonShader, true, true) {}

Sketch::Sketch() : DrawingLook(kSketchShader, true, true, kTextureName) {}

NewSketch::NewSketch() : DrawingLook(kNewSketchShader, true, true, Sketch::kTextureName) {}

Paint::Paint() : DrawingLook(kPaintShader, true, true) {}

Beauty::Beauty() : DrawingLook(kBeautyShader, true, true, kTextureName) {}

DryInk::DryInk() : DrawingLook(kDryInkShader, true, true) {}

WetInk::WetInk() : DrawingLook(kWetInkShader, true, true) {}

void WetInk::onDrawFrameGLSL() {
  // Without its bleed copy the wash would read whatever slot 1 last held: skip instead.
  if (!blurSrcImgToTexture2()) {
    KIT_LOGE("wet ink: no blurred copy of this frame, frame skipped");
    skipThisFrame();
  }
}

Crayon::Crayon() : DrawingLook(kCrayonShader, true, true) {}

ColorPencil::ColorPencil() : DrawingLook(kColorPencilShader, true, true, kTextureName) {}

ColorPencilFor4::ColorPencilFor4() : DrawingLook(kColorPencilFor4Shader, true, true, ColorPencil::kTextureName) {}

MirrorFilter::MirrorFilter() : DrawingLook(kMirrorShader, true, true) {}

TimeChannel::TimeChannel() : DrawingLook(kTimeChannelShader, true, true) {}

TwirlFilter::TwirlFilter() : DrawingLook(kTwirlShader, true, true) {}

// The fish-eye and edge looks keep the sensor size as a starting value too (their maths
// needs the frame's proportions), until the camera or the offline path loads the real one.
ShareFishEye::ShareFishEye() : DrawingLook(kFishEyeShader, true, true) {}

ShareLaplacian::ShareLaplacian() : DrawingLook(kLaplacianShader, true, true) {}

FocusMask::FocusMask(const char* shapeShader) : DrawingLook(maskShader(shapeShader), false, false) {}

void FocusMask::setImageWidthAndHeight(float width, float height) {
  const GLfloat size[2] = {width, height};
  setFloatVec2ForUniform(size, "size");
}

void FocusMask::loadCentreAndRadii(float cx, float cy, float radiusIn, float radiusOut) {
  setFloatForUniform(cx, "cx");
  setFloatForUniform(cy, "cy");
  setFloatForUniform(radiusIn, "radiusIn");
  setFloatForUniform(radiusOut, "radiusOut");
}

GrayRoundFilter::GrayRoundFilter() : FocusMask(kRoundMaskBody) {}

void GrayRoundFilter::setCenter(float cx, float cy, float radiusIn, float radiusOut) {
  loadCentreAndRadii(cx, cy, radiusIn, radiusOut);
}

GrayOvalFilter::GrayOvalFilter() : FocusMask(kOvalMaskBody) {}

void GrayOvalFilter::setCenter(float cx, float cy, float radiusIn, float radiusOut, float a, float theta) {
  loadCentreAndRadii(cx, cy, radiusIn, radiusOut);
  setFloatForUniform(a, "A");
  setFloatForUniform(theta, "theta");
}

GrayParallelFilter::GrayParallelFilter() : FocusMask(kParallelMaskBody) {}

void GrayParallelFilter::setCenter(float cx, float cy, float radiusIn, float radiusOut, float theta) {
  loadCentreAndRadii(cx, cy, radiusIn, radiusOut);
  setFloatForUniform(theta, "theta");
}
