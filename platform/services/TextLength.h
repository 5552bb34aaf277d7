// Text lengths as the other apps of the inter-app protocols count them: in UTF-16 code
// units (a character outside the basic plane counts two).
#pragma once

#include <cstddef>
#include <string_view>

namespace kit {

// UTF-16 code units of UTF-8 text. A byte that does not belong to a well-formed sequence
// counts as one unit.
size_t utf16Length(std::string_view utf8);

}  // namespace kit
