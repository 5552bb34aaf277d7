// Text from bytes of outside origin: replies and pages that come as UTF-8 or, from
// Chinese services, in the national encoding GB 18030 (of which GBK and GB 2312 are
// subsets).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace kit {

// Strict UTF-8: no overlong forms, surrogates, values past U+10FFFF or cut sequences.
bool isValidUtf8(std::string_view text);

// Bytes that may not be UTF-8 (file names on Linux) as UTF-8 text to show: every byte
// that starts no valid sequence becomes U+FFFD.
std::string displayableUtf8(std::string_view bytes);

// File names are bytes and text formats (JSON) hold only UTF-8. nameAsText gives text
// that nameFromText turns back into the same bytes: a UTF-8 name stays as it is (so text
// written before reads as before); any other name becomes a NUL, which no name holds,
// then the name with '%' and every byte outside printable ASCII as %XX. nameFromText
// gives nothing for an escaped text with a cut or bad %XX.
std::string nameAsText(std::string_view name);
std::optional<std::string> nameFromText(std::string_view text);

// GB 18030 bytes as UTF-8 text; a byte that starts no valid sequence is skipped.
std::string gb18030ToUtf8(std::string_view bytes);

// The bytes as UTF-8 text when they are valid UTF-8, else read as GB 18030.
std::string textFromBytes(const Data& bytes);

}  // namespace kit
