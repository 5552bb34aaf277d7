#include "platform/foundation/PublicSuffixList.h"

#include <libpsl.h>

#include <cctype>
#include <string>

namespace kit {

const psl_ctx_t* publicSuffixList() {
  static const psl_ctx_t* list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

bool isTopLevelDomain(std::string_view label) {
  if (label.empty() || label.find('.') != std::string_view::npos) return false;
  std::string lower(label);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  const psl_ctx_t* list = publicSuffixList();
  // Without the star rule, which would make every unknown label a suffix.
  return list && psl_is_public_suffix2(list, lower.c_str(), PSL_TYPE_ICANN | PSL_TYPE_NO_STAR_RULE) != 0;
}

}  // namespace kit
