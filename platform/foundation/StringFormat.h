// printf-style formatting into a std::string. The format must be a literal checked by
// the compiler; outside text goes in as an argument.
#pragma once

#include <cstdarg>
#include <string>

namespace kit {

std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* format, va_list args);

}  // namespace kit
