/*
 * Formats in two passes: vsnprintf first measures the length on a copy of the argument list, then
 * writes into a string of that size.
 */
#include "platform/foundation/StringFormat.h"

#include <cstdio>

namespace kit {

std::string formatStringV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  // size + 1 leaves room for the terminating NUL. A negative length from a formatting error yields
  // an empty string.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

std::string formatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = formatStringV(format, args);
  va_end(args);
  return out;
}

}  // namespace kit
