#include "platform/services/SystemOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"

extern char** environ;

namespace kit {

namespace {

struct State {
  std::mutex mutex;
  bool recording = false;
  std::vector<std::string> recorded;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

bool SystemOpener::canOpenURL(const std::string& address) {
  auto url = Url::parse(address);
  if (!url) return false;
  if (url->isHttp()) return !url->host.empty();
  return url->scheme == "mailto" && !url->path.empty();
}

bool SystemOpener::openURL(const std::string& address) {
  if (!canOpenURL(address)) {
    KIT_LOGE("not handing this address to the desktop: %s", address.c_str());
    return false;
  }
  {
    std::lock_guard lock(state().mutex);
    if (state().recording) {
      state().recorded.push_back(address);
      return true;
    }
  }
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    KIT_LOGE("cannot start xdg-open (error %d)", rc);
    return false;
  }
  // The helper returns quickly; reap it without holding up the caller.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

void SystemOpener::setRecordingForTesting(bool on) {
  std::lock_guard lock(state().mutex);
  state().recording = on;
}

std::vector<std::string> SystemOpener::recordedURLs() {
  std::lock_guard lock(state().mutex);
  return state().recorded;
}

void SystemOpener::clearRecordedURLs() {
  std::lock_guard lock(state().mutex);
  state().recorded.clear();
}

}  // namespace kit
