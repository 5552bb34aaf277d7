/*
 * Gives each test a fresh temporary folder that the home and photos paths point into, a
 * file-backed keychain, the manual clock, an empty main loop and notification centre, and a log
 * sink that gathers lines into a shared list. The log queries read that list. TearDown resets the
 * loop and the centre again, removes the sink and deletes the folder, in that order.
 */
#include "tests/support/TestEnv.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"

namespace kit_test {
namespace fs = std::filesystem;

namespace {
// The log sink and the log queries lock this same mutex around gLog.
std::mutex gLogMutex;
std::vector<std::string> gLog;
}  // namespace

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  // If mkdtemp fails, path_ keeps the template with its X's, a folder that was never made.
  path_ = made ? std::string(made) : tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

void KitTest::SetUp() {
  dir_ = std::make_unique<TempDir>();
  ::setenv("QV_HOME", (dir_->path() + "/home").c_str(), 1);
  ::setenv("QV_PHOTOS", (dir_->path() + "/photos").c_str(), 1);
  // Keychain items stay in the test's home, never in the desktop's Secret Service.
  ::setenv("QV_KEYCHAIN", "file", 1);
  // Called after the variables are set, so the paths are read again from the new values.
  kit::Paths::reload();
  kit::Clock::useManual();
  kit::RunLoop::main().adoptCurrentThread();
  kit::RunLoop::main().reset();
  kit::NotificationCenter::defaultCenter().reset();
  kit::forgetQuitForTesting();
  {
    std::lock_guard lock(gLogMutex);
    gLog.clear();
  }
  kit::setLogSink([](const std::string& line) {
    std::lock_guard lock(gLogMutex);
    gLog.push_back(line);
  });
}

void KitTest::TearDown() {
  kit::RunLoop::main().reset();
  kit::NotificationCenter::defaultCenter().reset();
  kit::setLogSink(nullptr);
  dir_.reset();
}

const std::vector<std::string>& KitTest::logLines() const { return gLog; }

void KitTest::expectEveryBundleImageFound() const {
  std::lock_guard lock(gLogMutex);
  for (const auto& line : gLog)
    if (line.find("no bundle image named") != std::string::npos) ADD_FAILURE() << line;
}

bool KitTest::logContains(const std::string& needle) const {
  std::lock_guard lock(gLogMutex);
  for (auto& l : gLog)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

void KitTest::advance(double seconds) { kit::RunLoop::main().advance(seconds); }

std::string sourceDir() {
  const char* s = std::getenv("QV_SOURCE_DIR");
  // Falls back to the current directory when QV_SOURCE_DIR is not set.
  return s ? std::string(s) : std::string(".");
}

}  // namespace kit_test
