/*
 * Holds the engine's shader texts and the packed form some fragment texts arrive in. The vertex
 * shaders pass the position through and hand on the texture coordinate; the neighbour variants add
 * coordinates one step away in each listed direction. unpackShaderString reverses packShaderString
 * for any text.
 */
#include "app/engine/gpu/GlintShaders.h"

#include <cstdint>
#include <cstring>

#include "platform/foundation/Log.h"

// The position goes out unchanged, and only the xy of the texture coordinate reaches the fragment
// shader.
const char* const kGlintVertexShaderString = R"(
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
varying vec2 textureCoordinate;
void main()
{
    gl_Position = position;
    textureCoordinate = inputTextureCoordinate.xy;
}
)";

const char* const kGlintPassthroughFragmentShaderString = R"(
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main()
{
    gl_FragColor = texture2D(inputImageTexture, textureCoordinate);
}
)";

// The step is the oneInvWidth and oneInvHeight uniforms. GLSL starts uniforms at zero, so a stage
// that never sets them samples the centre for every neighbour.
#define QV_NEIGHBOUR_VERTEX_SHADER(VARYINGS, BODY)                 \
  "attribute vec4 position;\n"                                     \
  "attribute vec4 inputTextureCoordinate;\n"                       \
  "uniform float oneInvWidth;\n"                                   \
  "uniform float oneInvHeight;\n"                                  \
  "varying vec2 textureCoordinate;\n" VARYINGS                     \
  "void main()\n{\n"                                               \
  "    gl_Position = position;\n"                                  \
  "    vec2 c = inputTextureCoordinate.xy;\n"                      \
  "    float dx = oneInvWidth;\n"                                  \
  "    float dy = oneInvHeight;\n"                                 \
  "    textureCoordinate = c;\n" BODY "}\n"

// Diagonal neighbours only: vTexture0 to vTexture3 are the four corners around the centre.
const char* const kGlintFourCornerVertexShaderString = QV_NEIGHBOUR_VERTEX_SHADER(
    "varying vec2 vTexture0;\nvarying vec2 vTexture1;\nvarying vec2 vTexture2;\nvarying vec2 vTexture3;\n",
    "    vTexture0 = c + vec2(-dx, -dy);\n    vTexture1 = c + vec2(-dx, dy);\n"
    "    vTexture2 = c + vec2(dx, -dy);\n    vTexture3 = c + vec2(dx, dy);\n");

const char* const kGlintHorizontalPairVertexShaderString = QV_NEIGHBOUR_VERTEX_SHADER(
    "varying vec2 vTexture0;\nvarying vec2 vTexture1;\n",
    "    vTexture0 = c + vec2(-dx, 0.0);\n    vTexture1 = c + vec2(dx, 0.0);\n");

const char* const kGlintVerticalPairVertexShaderString = QV_NEIGHBOUR_VERTEX_SHADER(
    "varying vec2 vTexture0;\nvarying vec2 vTexture1;\n",
    "    vTexture0 = c + vec2(0.0, -dy);\n    vTexture1 = c + vec2(0.0, dy);\n");

// All eight neighbours, column by column from -dx to +dx, each column from -dy to +dy, with the
// centre skipped.
const char* const kGlintEightNeighbourVertexShaderString = QV_NEIGHBOUR_VERTEX_SHADER(
    "varying vec2 vTexture0;\nvarying vec2 vTexture1;\nvarying vec2 vTexture2;\nvarying vec2 vTexture3;\n"
    "varying vec2 vTexture4;\nvarying vec2 vTexture5;\nvarying vec2 vTexture6;\nvarying vec2 vTexture7;\n",
    "    vTexture0 = c + vec2(-dx, -dy);\n    vTexture1 = c + vec2(-dx, 0.0);\n"
    "    vTexture2 = c + vec2(-dx, dy);\n    vTexture3 = c + vec2(0.0, -dy);\n"
    "    vTexture4 = c + vec2(0.0, dy);\n    vTexture5 = c + vec2(dx, -dy);\n"
    "    vTexture6 = c + vec2(dx, 0.0);\n    vTexture7 = c + vec2(dx, dy);\n");

// The same eight neighbours, corners first (the comic look's grey stage).
const char* const kGlintEightNeighbourCornersFirstVertexShaderString = QV_NEIGHBOUR_VERTEX_SHADER(
    "varying vec2 vTexture0;\nvarying vec2 vTexture1;\nvarying vec2 vTexture2;\nvarying vec2 vTexture3;\n"
    "varying vec2 vTexture4;\nvarying vec2 vTexture5;\nvarying vec2 vTexture6;\nvarying vec2 vTexture7;\n",
    "    vTexture0 = c + vec2(-dx, -dy);\n    vTexture1 = c + vec2(-dx, dy);\n"
    "    vTexture2 = c + vec2(dx, -dy);\n    vTexture3 = c + vec2(dx, dy);\n"
    "    vTexture4 = c + vec2(-dx, 0.0);\n    vTexture5 = c + vec2(0.0, dy);\n"
    "    vTexture6 = c + vec2(0.0, -dy);\n    vTexture7 = c + vec2(dx, 0.0);\n");

#undef QV_NEIGHBOUR_VERTEX_SHADER

namespace {

// A string that starts any other way is taken as plain shader text.
constexpr char kPackedPrefix[] = "zud";
// Shader texts are small; a length beyond this is a corrupt string, not a shader.
constexpr int64_t kMaxPackedLength = 1 << 24;

// Reads an optionally signed decimal number ending at the next 'x'; advances past it.
bool readNumber(const std::string& s, size_t* pos, bool allowSign, int64_t* value) {
  // On failure neither *pos nor *value changes.
  size_t i = *pos;
  bool negative = false;
  if (allowSign && i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  size_t digitsStart = i;
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    // Stops once the digits pass the largest unsigned 32-bit value, so v cannot overflow and every
    // accepted number fits in 32 bits.
    if (v > int64_t(UINT32_MAX)) return false;
    ++i;
  }
  // Needs at least one digit and a closing 'x'; "-x", "12y" and "12" at the end all fail.
  if (i == digitsStart || i >= s.size() || s[i] != 'x') return false;
  *value = negative ? -v : v;
  *pos = i + 1;
  return true;
}

}  // namespace

// The format is the prefix, then the text's byte length in decimal, then one decimal number per
// four bytes, each ending in 'x'. For example, the two bytes 0x01 0x02 pack as the prefix, "2x",
// then "513x", because 0x01 + 0x02 * 256 = 513.
std::optional<std::string> unpackShaderString(const std::string& packed) {
  // No log here, since plain text is expected input.
  if (packed.size() < 3 || packed.compare(0, 3, kPackedPrefix) != 0) return std::nullopt;
  size_t pos = 3;
  int64_t length = 0;
  if (!readNumber(packed, &pos, false, &length) || length > kMaxPackedLength) {
    KIT_LOGE("malformed packed shader string (length)");
    return std::nullopt;
  }
  // A length of zero gives empty text with no words read, and anything after the last needed word
  // is ignored.
  std::string text(size_t(length), '\0');
  for (size_t offset = 0; offset < text.size(); offset += 4) {
    int64_t number = 0;
    // Accepted words run from INT32_MIN to UINT32_MAX, which covers the signed and unsigned
    // spellings of any 32 bits.
    if (!readNumber(packed, &pos, true, &number) || number < INT32_MIN) {
      KIT_LOGE("malformed packed shader string (word at byte %zu)", offset);
      return std::nullopt;
    }
    // Signed words are the norm; unsigned spellings of the same 32 bits are accepted.
    uint32_t word = uint32_t(int64_t(number) & 0xffffffff);
    // Little-endian, lowest byte first. The last word may fill fewer than four bytes, and its
    // upper bytes are dropped.
    for (size_t k = 0; k < 4 && offset + k < text.size(); ++k) {
      text[offset + k] = char((word >> (8 * k)) & 0xff);
    }
  }
  return text;
}

std::string packShaderString(const std::string& text) {
  std::string packed = kPackedPrefix + std::to_string(text.size()) + "x";
  for (size_t offset = 0; offset < text.size(); offset += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4 && offset + k < text.size(); ++k) {
      word |= uint32_t(uint8_t(text[offset + k])) << (8 * k);
    }
    // Written signed, so a word with its top bit set, such as 0xFFFFFFFF, comes out as -1.
    packed += std::to_string(int32_t(word));
    packed += 'x';
  }
  return packed;
}
