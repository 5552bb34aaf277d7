// Log lines in the program's form: a prefix ("E>: " for errors), the source file's
// name and line, then the message. Outside text goes in as an argument, never as the
// format, so the format is always a literal checked by the compiler.
#pragma once

#include <functional>
#include <string>

namespace kit {

enum class LogLevel { Info, Error };

void logLine(LogLevel level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Where finished lines go (default: standard error). Tests capture them; the sink gets
// the whole line without a trailing newline. Passing nullptr restores the default.
void setLogSink(std::function<void(const std::string&)> sink);

// Appends standard error to `path` (the dated log file of a non-publish build).
bool redirectStandardErrorTo(const std::string& path);

}  // namespace kit

#define KIT_LOG(...) ::kit::logLine(::kit::LogLevel::Info, __FILE__, __LINE__, __VA_ARGS__)
#define KIT_LOGE(...) ::kit::logLine(::kit::LogLevel::Error, __FILE__, __LINE__, __VA_ARGS__)
