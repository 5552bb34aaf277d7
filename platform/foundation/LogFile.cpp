/*
 * Builds the UTC launch-time log file name. Unless the bundle's PublishTag is true, it reopens
 * standard error in append mode onto that file in the Documents directory. A failure is logged as
 * an error, and an empty result means nothing was redirected.
 */
#include "platform/foundation/LogFile.h"

#include <cstdio>
#include <ctime>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace kit {

std::string datedLogFileName(double secondsSince1970) {
  // The fraction of a second is dropped, so launches within one second share a name.
  std::time_t t = std::time_t(secondsSince1970);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000.log", &tm);
  return buf;
}

std::string redirectStandardErrorUnlessPublish() {
  if (Bundle::infoValue("PublishTag").toBool(false)) return {};
  std::string path = joinPath(Paths::documents(), datedLogFileName(Clock::date()));
  if (!redirectStandardErrorTo(path)) {
    KIT_LOGE("cannot open the log file %s", path.c_str());
    return {};
  }
  return path;
}

}  // namespace kit
