/*
 * Builds each log entry from a local timestamp, a tag and the caller's file name and line, then
 * writes it to standard output and to a file in Documents. One mutex guards the shared file handle
 * and the file-name buffer. It has to be recursive because YomiApiLog holds it while calling
 * YomiApiGetLastPathComponent, which locks it again. The first entry opens the file after any
 * trimming, and it stays open until the test hook closes it.
 */
#include "app/harlune/YomiApiLog.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/foundation/Check.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

namespace {
constexpr const char* kLogName = "YomiApi.log";
constexpr const char* kTempName = "YomiApiTemp.log";
constexpr const char* kTag = "-YOMIAPI- ";
constexpr long kTrimAbove = 1048576;  // a file larger than this is cut when opened
constexpr long kKeepLast = 524288;    // to its last this many bytes
constexpr size_t kCopyChunk = 16384;

std::recursive_mutex gMutex;
FILE* gFile = nullptr;
char gFileName[64] = {0};

struct LocalTime {
  struct tm tm {};
  int millisecond = 0;
};

LocalTime localNow() {
  double now = kit::Clock::date();
  double whole = std::floor(now);
  time_t seconds = time_t(whole);
  LocalTime t;
  localtime_r(&seconds, &t.tm);
  // Milliseconds are truncated through microseconds: a date of 12.3456 s gives 345600 µs and then
  // 345 ms.
  t.millisecond = int((now - whole) * 1e6) / 1000;
  return t;
}

std::string timeStamp(const LocalTime& t) {
  char s[64];
  // The precision flags zero-pad each field, so month 3 prints as 03 and 7 milliseconds as 007.
  snprintf(s, sizeof s, "%.4d-%.2d-%.2d:%.2d:%.2d:%.2d:%.3d", t.tm.tm_year + 1900,
           t.tm.tm_mon + 1, t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millisecond);
  return s;
}

// Keeps the last half megabyte of an oversized log. Any failure leaves the log as it was
// (or, after it was removed, the copy is dropped), and the log is then opened untrimmed.
void trimIfLarge(const std::string& logPath, const std::string& tempPath) {
  struct stat st {};
  // A missing log, or one of at most 1 MiB, is opened as it is.
  if (::stat(logPath.c_str(), &st) != 0 || st.st_size <= kTrimAbove) return;
  if (kit::fileExists(tempPath)) ::remove(tempPath.c_str());
  FILE* in = fopen(logPath.c_str(), "r");
  FILE* out = fopen(tempPath.c_str(), "w");
  if (!in || !out) {
    if (in) fclose(in);
    if (out) fclose(out);
    return;
  }
  // For example, a 1,500,000-byte log is read from offset 975,712, so its last 524,288 bytes are
  // copied.
  fseek(in, long(st.st_size) - kKeepLast, SEEK_SET);
  char buf[kCopyChunk];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
  fclose(in);
  fclose(out);
  if (::remove(logPath.c_str()) == 0)
    ::rename(tempPath.c_str(), logPath.c_str());
  else
    ::remove(tempPath.c_str());
}

void openLogFile() {
  std::string docs = kit::Paths::documents();
  std::string logPath = kit::joinPath(docs, kLogName);
  trimIfLarge(logPath, kit::joinPath(docs, kTempName));
  // Append mode keeps earlier sessions' lines. The banner, with blank lines before it, marks where
  // this process's entries begin.
  gFile = fopen(logPath.c_str(), "a+");
  if (!gFile) return;
  LocalTime t = localNow();
  fprintf(gFile, "\n\n\n\n\n********** BEGIN LOG ON %04d-%02d-%02d %02d:%02d:%02d **********\n",
          t.tm.tm_year + 1900, t.tm.tm_mon + 1, t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min,
          t.tm.tm_sec);
  fflush(gFile);
}
}  // namespace

// Example: "src/app/Foo.cpp" stores "Foo.cpp" and answers 7; "src/" answers 0.
size_t YomiApiGetLastPathComponent(const char* path) {
  if (!path) return 0;
  const char* slash = strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  size_t length = strlen(name);
  if (length == 0) return 0;
  std::lock_guard lock(gMutex);
  size_t kept = std::min(length, sizeof gFileName - 1);
  memcpy(gFileName, name, kept);
  gFileName[kept] = '\0';
  return length;
}

void YomiApiLog(const char* path, int line, const char* format, ...) {
  KIT_CHECK(format, "YomiApiLog: no format");
  std::string stamp = timeStamp(localNow());

  // One lock spans both console and file output, so entries from different threads do not
  // interleave, and gFileName stays stable until it is copied into where.
  std::lock_guard lock(gMutex);
  char where[96] = "";
  // Only a non-empty file name adds a prefix such as "Foo.cpp:42 "; the buffer keeps at most 95
  // characters of it.
  if (YomiApiGetLastPathComponent(path) >= 1) snprintf(where, sizeof where, "%s:%d ", gFileName, line);

  va_list args;
  va_start(args, format);
  va_list again;
  // vprintf consumes its argument list, so the copy is what feeds the second pass into the file.
  va_copy(again, args);
  printf("%s %s%s", stamp.c_str(), kTag, where);
  vprintf(format, args);
  printf("\n");
  fflush(stdout);
  va_end(args);

  // The first entry of the process, or the first after the test hook, opens the file. If opening
  // fails, the entry reaches only standard output and the next entry tries again.
  if (!gFile) openLogFile();
  if (gFile) {
    fprintf(gFile, "%s%s%s", stamp.c_str(), kTag, where);
    vfprintf(gFile, format, again);
    fputc('\n', gFile);
    fflush(gFile);
  }
  va_end(again);
}

void YomiApiLogCloseForTesting() {
  std::lock_guard lock(gMutex);
  if (gFile) fclose(gFile);
  gFile = nullptr;
  gFileName[0] = '\0';
}
