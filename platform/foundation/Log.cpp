#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/foundation/StringFormat.h"

namespace kit {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}
}  // namespace

void logLine(LogLevel level, const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = formatStringV(format, args);
  va_end(args);

  std::string text = std::string(level == LogLevel::Error ? "E>: " : "") + baseName(file) +
                     "(" + std::to_string(line) + ") " + message;
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
}

void setLogSink(std::function<void(const std::string&)> s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

bool redirectStandardErrorTo(const std::string& path) {
  return std::freopen(path.c_str(), "a", stderr) != nullptr;
}

}  // namespace kit
