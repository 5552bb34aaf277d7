// Text from bytes of outside origin: replies and pages that come as UTF-8 or, from
// Chinese services, in the national encoding GB 18030 (of which GBK and GB 2312 are
// subsets).
#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace kit {

// Strict UTF-8: no overlong forms, surrogates, values past U+10FFFF or cut sequences.
bool isValidUtf8(std::string_view text);

// GB 18030 bytes as UTF-8 text; a byte that starts no valid sequence is skipped.
std::string gb18030ToUtf8(std::string_view bytes);

// The bytes as UTF-8 text when they are valid UTF-8, else read as GB 18030.
std::string textFromBytes(const Data& bytes);

}  // namespace kit
