/*
 * Runs python3 with plistlib as an independent reader for the data tests' files.
 */
#include "tests/platform/foundation/data/DataTestUtil.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Files.h"

namespace kit_test {

bool havePython() { return std::system("python3 -c 'import plistlib' >/dev/null 2>&1") == 0; }

std::string runPython(const std::string& script, const std::string& path) {
  std::string scriptPath = path + ".py";
  kit::writeFileAtomic(scriptPath, script);
  // Standard error is merged into the answer so a failing script's message shows; if popen fails
  // the answer is empty.
  std::string cmd = "python3 '" + scriptPath + "' '" + path + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace kit_test
