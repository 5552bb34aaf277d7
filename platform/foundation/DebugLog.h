// Debugging notes (timings, sizes of intermediate pictures): log lines in the program's
// form with the prefix "D>: ". They reach standard error only when QV_LOG_DEBUG is set
// (to anything but 0), so a normal run shows only real problems; a sink set by
// setLogSink (Log.h) gets them always.
#pragma once

namespace kit {

void logDebugLine(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace kit

#define KIT_LOGD(...) ::kit::logDebugLine(__FILE__, __LINE__, __VA_ARGS__)
