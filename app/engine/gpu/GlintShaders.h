// The engine's standard shader texts and the packed form in which its own fragment
// shaders are compiled in.
//
// Packed form: "zud", the text's byte length L in decimal, "x", then ceil(L / 4) signed
// 32-bit decimal numbers, each followed by "x"; the four bytes of each number, least
// significant first, are the next four bytes of the text (the last number carries the
// remaining one to four bytes). Anything not starting with "zud" is plain shader text.
#pragma once

#include <optional>
#include <string>

// Passes `position` through as the clip position and the xy of
// `inputTextureCoordinate` on as `textureCoordinate`.
extern const char* const kGlintVertexShaderString;
// Samples `inputImageTexture` at `textureCoordinate`.
extern const char* const kGlintPassthroughFragmentShaderString;

// Neighbour vertex shaders of the edge and flow stages: as the standard one, plus the
// float uniforms `oneInvWidth` (dx) and `oneInvHeight` (dy) and varyings holding
// neighbour coordinates (offsets added to `textureCoordinate`):
//   four-corner:     vTexture0 (-dx,-dy), vTexture1 (-dx,+dy), vTexture2 (+dx,-dy), vTexture3 (+dx,+dy)
//   horizontal pair: vTexture0 (-dx, 0), vTexture1 (+dx, 0)
//   vertical pair:   vTexture0 (0, -dy), vTexture1 (0, +dy)
//   eight-neighbour: vTexture0 (-dx,-dy), vTexture1 (-dx,0), vTexture2 (-dx,+dy), vTexture3 (0,-dy),
//                    vTexture4 (0,+dy), vTexture5 (+dx,-dy), vTexture6 (+dx,0), vTexture7 (+dx,+dy)
//   eight-neighbour, corners first:
//                    vTexture0 (-dx,-dy), vTexture1 (-dx,+dy), vTexture2 (+dx,-dy), vTexture3 (+dx,+dy),
//                    vTexture4 (-dx,0), vTexture5 (0,+dy), vTexture6 (0,-dy), vTexture7 (+dx,0)
extern const char* const kGlintFourCornerVertexShaderString;
extern const char* const kGlintHorizontalPairVertexShaderString;
extern const char* const kGlintVerticalPairVertexShaderString;
extern const char* const kGlintEightNeighbourVertexShaderString;
extern const char* const kGlintEightNeighbourCornersFirstVertexShaderString;

// The text of a packed string; nullopt for plain text (no "zud" prefix) and for a packed
// string that is malformed (bad length, a non-number, too few numbers), which is logged.
std::optional<std::string> unpackShaderString(const std::string& packed);
// The packed form of a shader text (the inverse of unpackShaderString).
std::string packShaderString(const std::string& text);
