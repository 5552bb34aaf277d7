#include "platform/foundation/PublicSuffixList.h"

#include <idn2.h>
#include <libpsl.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>

namespace kit {

namespace {

// Debian's copy of the list, as text (libpsl cannot list its rules).
constexpr const char* kListFile = "/usr/share/publicsuffix/public_suffix_list.dat";

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The punycode form of a Unicode `label` (the list writes them in Unicode); empty when
// it has none.
std::string punycodeOf(const std::string& label) {
  char* ascii = nullptr;
  const int rc = idn2_to_ascii_8z(label.c_str(), &ascii, IDN2_NONTRANSITIONAL);
  const std::unique_ptr<char, decltype(&idn2_free)> owned(ascii, &idn2_free);
  return rc == IDN2_OK ? std::string(ascii) : std::string();
}

// The top level of every rule between the ICANN section's markers, a Unicode one also in
// punycode. A rule may name only the domains below a top level ("*.bd", "co.za"); the
// top level is a top-level domain all the same. A rule ends at the first blank.
std::unordered_set<std::string> readTopLevelDomains() {
  std::unordered_set<std::string> found;
  std::ifstream in(kListFile);
  bool inIcann = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("===BEGIN ICANN DOMAINS===") != std::string::npos) inIcann = true;
    if (line.find("===END ICANN DOMAINS===") != std::string::npos) break;
    if (!inIcann || line.empty() || line.starts_with("//")) continue;
    std::string rule = line.substr(0, line.find_first_of(" \t\r"));
    std::string top = rule.substr(rule.rfind('.') + 1);
    if (top.empty()) continue;
    if (!isAscii(top))
      if (std::string ascii = punycodeOf(top); !ascii.empty()) found.insert(std::move(ascii));
    found.insert(std::move(top));
  }
  return found;
}

const std::unordered_set<std::string>& topLevelDomains() {
  static const std::unordered_set<std::string> domains = readTopLevelDomains();
  return domains;
}

}  // namespace

const psl_ctx_t* publicSuffixList() {
  static const psl_ctx_t* list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

bool isTopLevelDomain(std::string_view label) {
  std::string lower(label);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return topLevelDomains().contains(lower);
}

size_t longestTopLevelDomain() {
  static const size_t longest = [] {
    size_t most = 0;
    for (const std::string& domain : topLevelDomains()) {
      const auto codePoints = std::count_if(domain.begin(), domain.end(),
                                            [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
      most = std::max(most, size_t(codePoints));
    }
    return most;
  }();
  return longest;
}

}  // namespace kit
