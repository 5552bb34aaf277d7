// Domain endings from the public-suffix list: libpsl's view of it (Debian's copy of the
// list, or libpsl's own built-in copy when that one is newer), and the top-level domains
// its ICANN section names, read from Debian's copy.
#pragma once

#include <cstddef>
#include <string_view>

struct psl_ctx_st;

namespace kit {

// The list, loaded once; null when neither copy can be read.
const psl_ctx_st* publicSuffixList();

// Whether `label` (one label: ASCII or punycode in any case, or lowercase Unicode) is the
// top level of a rule in the list's ICANN section, such as "com", "uk", "za" (named only
// as "co.za", "org.za", ...), "xn--p1ai" or "рф"; "test", "localhost" or "html" are not.
bool isTopLevelDomain(std::string_view label);

// The most code points a top-level domain of the list has, in either of its forms.
size_t longestTopLevelDomain();

}  // namespace kit
