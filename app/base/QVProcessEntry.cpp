/*
 * Installs a terminate handler that recovers the current exception's text, logs it and the call
 * stack through uncaughtExceptionHandler, and then aborts. The other entry steps forward to log
 * redirection and the settings store.
 */
#include "app/base/QVProcessEntry.h"

#include <execinfo.h>

#include <cstdlib>
#include <exception>

#include "app/base/QVSettingManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogFile.h"

namespace {

// The lines the handler reports are those of the process entry.
constexpr const char* kEntryFile = "main.cpp";
constexpr int kCrashLine = 15, kStackLine = 16;

std::string currentStack() {
  void* frames[64];
  int count = backtrace(frames, 64);
  std::string text;
  // backtrace_symbols returns one malloc'd block holding every string, so one free releases it
  // all; a null result leaves the stack text empty.
  if (char** symbols = backtrace_symbols(frames, count)) {
    for (int i = 0; i < count; ++i) text += std::string(i ? "\n" : "") + symbols[i];
    std::free(symbols);
  }
  return text;
}

[[noreturn]] void onTerminate() {
  std::string what = "unknown exception";
  // An exception_ptr can only be read by rethrowing it; exceptions not derived from std::exception
  // keep the generic text.
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  uncaughtExceptionHandler(what, currentStack());
  // A terminate handler must not return, so the process ends here after the two log lines.
  std::abort();
}

}  // namespace

void uncaughtExceptionHandler(const std::string& what, const std::string& stack) {
  kit::logLine(kit::LogLevel::Error, kEntryFile, kCrashLine, "CRASH: %s", what.c_str());
  kit::logLine(kit::LogLevel::Error, kEntryFile, kStackLine, "Stack Trace: %s", stack.c_str());
}

void qvInstallUncaughtExceptionHandler() { std::set_terminate(onTerminate); }

std::string qvRedirectLogUnlessPublish() { return kit::redirectStandardErrorUnlessPublish(); }

// The returned reference is not needed; the call only forces the store to be created and loaded
// now.
void qvStartSettingsStore() { QVSettingManager::defaultManager(); }

void qvSaveSettingsAtQuit() {
  QVSettingManager::flushSetting();
  QVSettingManager::flushShare();
}
