#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/UrlInbox.h"
#include "platform/services/UrlInboxSocket.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

// Every process's command line that holds `needle`.
std::vector<std::string> commandLinesHolding(const std::string& needle) {
  std::vector<std::string> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    auto bytes = kit::readFile(std::string("/proc/") + entry->d_name + "/cmdline");
    std::string line = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    if (line.find(needle) != std::string::npos) found.push_back(entry->d_name);
  }
  ::closedir(proc);
  return found;
}

struct Started {
  pid_t pid = -1;
  int input = -1;  // the program's standard input
};

Started startProgram(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  std::vector<std::string> all{QV_CAMERA_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  Started s;
  if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) s.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  s.input = fds[1];
  return s;
}

int finish(Started& s, const std::string& input) {
  (void)!::write(s.input, input.data(), input.size());
  ::close(s.input);
  int status = 0;
  if (::waitpid(s.pid, &status, 0) != s.pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class OpenUrlTest : public kit_test::KitTest {};

// A login's callback carries its token in the URL. A second start of the program reads
// it from standard input and hands it over the running program's socket; the token is
// on no command line at any time. A URL without a secret may still come as an argument.
TEST_F(OpenUrlTest, ASecondStartHandsTheUrlToTheRunningProgramOffTheCommandLine) {
  kit::UrlInboxSocket socket;  // the running program's
  ASSERT_TRUE(socket.listen());
  std::vector<kit::OpenedURL> received;
  kit::UrlInbox::shared().setHandler([&](const kit::OpenedURL& opened) {
    received.push_back(opened);
    return true;
  });
  const std::string token = "tok-" + std::to_string(::getpid()) + "-7f3a9c";
  const std::string callback = "fb402118846574213://authorize#access_token=" + token + "&expires_in=3600";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string delivered;  // empty: nothing
    std::string source;
  } cases[] = {
      {"a secret on standard input", {"--open-url", "-", "--source-app", "com.example.login"}, callback + "\n", 0,
       callback, "com.example.login"},
      {"no URL on standard input", {"--open-url", "-"}, "", 2, "", ""},
      {"a plain URL as an argument", {"--open-url", "qvtest://open?x=1"}, "", 0, "qvtest://open?x=1", ""},
  };
  // Should the hand-over fail, the program starts on its own and quits at once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    received.clear();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--headless", "--quit-after", "0"});
    Started program = startProgram(args);
    ASSERT_GT(program.pid, 0);
    EXPECT_EQ(commandLinesHolding(token), std::vector<std::string>{});
    EXPECT_EQ(finish(program, c.input), c.status);
    EXPECT_EQ(commandLinesHolding(token), std::vector<std::string>{});
    if (c.delivered.empty()) {
      kit::RunLoop::main().runUntilIdle();
      EXPECT_TRUE(received.empty());
      continue;
    }
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !received.empty(); }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].text, c.delivered);
    EXPECT_EQ(received[0].sourceApplication, c.source);
  }
  kit::UrlInbox::shared().reset();
}

}  // namespace
