// Domain endings from the public-suffix list that libpsl reads: Debian's copy of the list,
// or libpsl's own built-in copy when that one is newer.
#pragma once

#include <string_view>

struct psl_ctx_st;

namespace kit {

// The list, loaded once; null when neither copy can be read.
const psl_ctx_st* publicSuffixList();

// Whether `label` (one label: ASCII or punycode in any case, or lowercase Unicode) is a
// top-level domain the list names, such as "com", "uk", "xn--p1ai" or "рф"; "test",
// "localhost" or "html" are not.
bool isTopLevelDomain(std::string_view label);

}  // namespace kit
