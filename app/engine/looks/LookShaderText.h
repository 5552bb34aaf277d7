// Text the looks' fragment shaders share, and the camera frame their fixed steps are
// measured in. Each look builds its own shader header from these pieces.
#pragma once

// The landscape camera frame the looks' fixed steps and sizes refer to (s / 852 is one
// pixel of a frame run at 1/s).
inline constexpr int kLookFrameWidth = 852, kLookFrameHeight = 640;

// The opening of a look's fragment shader: precision, the interpolated coordinate and
// the first two inputs.
inline constexpr const char* kLookShaderInputs = R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
)";

// The frame size the filter loads.
inline constexpr const char* kLookShaderFrameSize = "uniform int width;\nuniform int height;\n";

// Rec. 601 luma.
inline constexpr const char* kLookShaderLuma = "float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }\n";

// A cheap pseudo-random value in [0, 1) for a point.
inline constexpr const char* kLookShaderHash =
    "float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }\n";

// Vectors of [-1, 1] kept in colour channels of [0, 1].
inline constexpr const char* kLookShaderVectorCodec =
    "vec2 decodeVec(vec2 e) { return e * 2.0 - 1.0; }\n"
    "vec2 encodeVec(vec2 v) { return clamp(v * 0.5 + 0.5, 0.0, 1.0); }\n";

// What the eight-neighbour vertex shader hands over: the four diagonal taps, then the four
// straight ones.
inline constexpr const char* kLookShaderEightNeighbourVaryings = R"(
varying highp vec2 vTexture0;
varying highp vec2 vTexture1;
varying highp vec2 vTexture2;
varying highp vec2 vTexture3;
varying highp vec2 vTexture4;
varying highp vec2 vTexture5;
varying highp vec2 vTexture6;
varying highp vec2 vTexture7;
)";

// The opening of unit(), one working pixel in texture units, made from the texel steps and
// the frame size: until the frame size is known, the steps alone give it. Each look
// closes the function with its own rule for a known size.
inline constexpr const char* kLookShaderStepUnitOpening = R"(
uniform float oneInvWidth;
uniform float oneInvHeight;
uniform int width;
uniform int height;
vec2 unit() {
    if (width <= 0 || height <= 0) return vec2(oneInvHeight, oneInvWidth);
)";
