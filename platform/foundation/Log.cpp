/*
 * Formats log lines and sends each finished line either to an installed sink or to standard error.
 * One mutex guards the sink and also serialises output. logLine and logDebugLine format their
 * printf-style arguments, then emit adds the level tag, the source file's base name and the line
 * number. Debug lines are dropped before formatting unless a sink is installed or QV_LOG_DEBUG is
 * set to something other than empty or "0". That variable is read only once per process.
 */
#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/StringFormat.h"

namespace kit {
namespace {
// Function-local statics, so the mutex and the sink exist on first use whatever the order of
// static initialisation.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
bool debugShown() {
  static const bool shown = [] {
    const char* v = std::getenv("QV_LOG_DEBUG");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return shown;
}
// Only '/' counts as a separator: "src/a/Log.cpp" gives "Log.cpp", and a path with no slash is
// returned whole.
const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}
void emit(const char* prefix, const char* file, int line, const std::string& message) {
  std::string text = std::string(prefix) + baseName(file) + "(" + std::to_string(line) + ") " + message;
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
}
}  // namespace

void logLine(LogLevel level, const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = formatStringV(format, args);
  va_end(args);
  emit(level == LogLevel::Error ? "E>: " : "", file, line, message);
}

void logDebugLine(const char* file, int line, const char* format, ...) {
  {
    std::lock_guard lock(sinkMutex());
    // An installed sink receives debug lines even when the variable is unset, so tests can capture
    // them.
    if (!sink() && !debugShown()) return;
  }
  va_list args;
  va_start(args, format);
  std::string message = formatStringV(format, args);
  va_end(args);
  emit("D>: ", file, line, message);
}

void setLogSink(std::function<void(const std::string&)> s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

bool redirectStandardErrorTo(const std::string& path) {
  return std::freopen(path.c_str(), "a", stderr) != nullptr;
}

}  // namespace kit
