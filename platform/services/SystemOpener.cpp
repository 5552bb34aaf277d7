#include "platform/services/SystemOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/AlertView.h"

extern char** environ;

namespace kit {

namespace {

struct State {
  std::mutex mutex;
  bool recording = false;
  std::vector<std::string> recorded;
  std::string program = "xdg-open";
};

State& state() {
  static State s;
  return s;
}

// Without a program to open it, the user is told so (not only the log): the address is
// shown, to be copied into a browser by hand.
void tellNoOpener(const std::string& address) {
  auto alert = AlertView::make("Cannot open the address",
                               "No program on this computer opens it (install xdg-utils and a web "
                               "browser):\n" + address,
                               nullptr, "OK", {});
  alert->show();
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
  std::string program;
  {
    std::lock_guard lock(state().mutex);
    program = state().program;
  }
  std::vector<char*> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
  // Its own complaints (every browser it tried) stay off the program's terminal: the
  // outcome is logged and, when nothing opened the address, told to the user.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) {
    KIT_LOGE("cannot start %s (error %d)", program.c_str(), rc);
    tellNoOpener(address);
    return false;
  }
  // The helper returns quickly; reap it without holding up the caller. It ends with 3
  // when no program for the address is found, 4 when the one found failed.
  std::thread([pid, program, address] {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 0) return;
    int code = WEXITSTATUS(status);
    RunLoop::main().post([program, address, code] {
      KIT_LOGE("%s could not open %s (exit %d)", program.c_str(), address.c_str(), code);
      if (code == 3 || code == 4) tellNoOpener(address);
    });
  }).detach();
  return true;
}

void SystemOpener::setProgramForTesting(const std::string& program) {
  std::lock_guard lock(state().mutex);
  state().program = program.empty() ? "xdg-open" : program;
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
