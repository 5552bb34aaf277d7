// Runs the test peer program and waits for it to end.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace services_test {

// The exit status of `qv_pasteboard_peer args...`, or -1 when it could not run.
inline int runPeer(std::vector<std::string> args) {
  args.insert(args.begin(), QV_PASTEBOARD_PEER);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace services_test
