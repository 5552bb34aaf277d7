// The messenger library's own log: each refusal or failure as one line on standard
// output and in Documents/YomiApi.log, in every build. The file is opened once per
// process; a file found larger than 1 MiB then is first cut to its last 512 KiB.
#pragma once

#include <cstddef>

// Writes one entry. `format` is a literal; outside text (a URL) goes in as an argument.
void YomiApiLog(const char* path, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Copies the last component of `path` (the text after its last "/", or all of it) into
// the log's file-name buffer, cut to 63 bytes, and answers its full length. No path, or
// one ending in "/", answers 0 and leaves the buffer as it was.
size_t YomiApiGetLastPathComponent(const char* path);

// Closes the process's log file so the next entry opens it afresh (tests move Documents).
void YomiApiLogCloseForTesting();

#define YOMI_API_LOG(...) YomiApiLog(__FILE__, __LINE__, __VA_ARGS__)
