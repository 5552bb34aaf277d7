// Address work of the web view: resolving a link against the page's address, and the
// body of a submitted form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// Resolves `reference` (as written in a page: white space around it is ignored) against
// the absolute address `base`, the standard way (dot segments removed, the fragment of
// the reference kept). Spaces and bytes outside ASCII in the result are percent-encoded.
// Nothing when either text is not an address.
std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference);

// application/x-www-form-urlencoded: "name=value&..." with spaces as "+" and every byte
// outside the unreserved set (letters, digits, "-", ".", "_", "~", "*") percent-encoded.
std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// The address without its fragment.
std::string withoutFragment(std::string_view address);

}  // namespace kit
