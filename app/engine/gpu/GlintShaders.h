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

// The text of a packed string; nullopt for plain text (no "zud" prefix) and for a packed
// string that is malformed (bad length, a non-number, too few numbers), which is logged.
std::optional<std::string> unpackShaderString(const std::string& packed);
// The packed form of a shader text (the inverse of unpackShaderString).
std::string packShaderString(const std::string& text);
