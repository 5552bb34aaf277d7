// The dated log file of a development build: standard error appended to
// "<Documents>/<launch date and time>.log" unless the Info switch "PublishTag" is true.
#pragma once

#include <string>

namespace kit {

// The file name for a launch at `secondsSince1970`: "yyyy-MM-dd HH:mm:ss +0000.log" (UTC).
std::string datedLogFileName(double secondsSince1970);

// Redirects standard error when "PublishTag" is false or absent. Answers the log file's
// path, or empty when standard error was left alone (or could not be reopened).
std::string redirectStandardErrorUnlessPublish();

}  // namespace kit
