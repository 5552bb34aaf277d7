#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

struct QuitReport {
  bool read = false;
  int finished = -1;
  double seconds = -1;
  int ran = -1, gone = -1, offMain = -1, photo = -1;
};

// The quit program (CollageQuitPeer.cpp), its standard input held open by the test and
// its standard output read with deadlines; killed if it outlives the test.
class QuitProgram {
 public:
  explicit QuitProgram(double bound, const char* mode = nullptr) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string program = QV_COLLAGE_QUIT_PEER, boundText = std::to_string(bound);
    std::string modeText = mode ? mode : "";
    char* argv[] = {program.data(), boundText.data(), mode ? modeText.data() : nullptr, nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~QuitProgram() {
    releaseTasks();
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }

  bool started() const { return pid_ > 0; }
  // Ends the program's slow tasks: they run until their standard input ends.
  void releaseTasks() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // Reads the program's output until it ends (the program is gone) or `seconds` pass;
  // says whether it ended. What was read is in text().
  bool readToEnd(double seconds) {
    if (pid_ <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{output_, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n > 0) text_.append(buffer, size_t(n));
      if (n == 0) break;
    }
    int status = 0;
    exited_ = ::waitpid(pid_, &status, 0) == pid_;
    status_ = exited_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }
  const std::string& text() const { return text_; }
  // The line the program printed of what its quit did.
  QuitReport report() const {
    QuitReport r;
    r.read = std::sscanf(text_.c_str(), "finished %d seconds %lf ran %d gone %d offmain %d photo %d", &r.finished,
                         &r.seconds, &r.ran, &r.gone, &r.offMain, &r.photo) == 6;
    return r;
  }
  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string text_;
};

}  // namespace

// A quit while a collage task runs (a frame filter of a collage still open) keeps its
// bound: the tasks that wait are cancelled and never run, what they held is destroyed on
// the main thread by the quit's last runs of the main loop, the running ones are waited
// for within the bound, and the exit, which destroys the collage queues, does not wait
// for them. The running tasks are released only after the checks.
TEST(CollageQuit, AQuitWithASlowCollageTaskRunningKeepsItsBound) {
  constexpr double kBound = 0.5;
  QuitProgram program(kBound);
  ASSERT_TRUE(program.started());
  // Ten times the quiet run's bound and exit, for a busy machine; the running tasks alone
  // would hold it forever.
  const bool exited = program.readToEnd(30);
  const QuitReport report = program.report();
  ASSERT_TRUE(report.read) << "the quit printed: " << program.text();
  const auto [read, finished, seconds, ran, gone, offMain, photo] = report;
  EXPECT_EQ(finished, 0) << "the running tasks ended before their release";
  EXPECT_GE(seconds, kBound) << "the running tasks were not waited for within the bound";
  EXPECT_LT(seconds, kBound + 10) << "the quit took " << seconds << " s";
  EXPECT_EQ(ran, 0) << "a waiting task ran";
  EXPECT_EQ(gone, 2) << "what the waiting tasks held was not destroyed by the quit";
  EXPECT_EQ(offMain, 0) << "what the waiting tasks held was destroyed off the main thread";
  EXPECT_TRUE(exited) << "the exit waited for the running collage tasks";
  program.releaseTasks();
  if (!exited) program.readToEnd(30);
  EXPECT_EQ(program.status(), 0);
}

// Quits that end as soon as nothing they waited for runs, with status 0:
// - a collage task that asks the main thread for something while the program quits (the
//   frame filter's look at its view) gets its answer, as the quit serves the main loop
//   while it waits, instead of waiting out the whole bound;
// - a collage queue made while the quit serves the main loop (a collage opened just as the
//   program quits) starts out ended: the task added to it is dropped, and the exit, which
//   destroys the queue, does not wait for it.
// Either way no waiting task runs, and what the task that did not run held is let go on
// the main thread.
TEST(CollageQuit, AQuitEndsAsSoonAsWhatItWaitsForIsOver) {
  constexpr double kBound = 30;
  for (const char* mode : {"ask-main", "made-at-quit"}) {
    SCOPED_TRACE(mode);
    QuitProgram program(kBound, mode);
    ASSERT_TRUE(program.started());
    const bool exited = program.readToEnd(kBound + 30);
    const QuitReport report = program.report();
    ASSERT_TRUE(report.read) << "the quit printed: " << program.text();
    EXPECT_EQ(report.finished, 1) << "the quit waited out its bound of " << kBound << " s";
    EXPECT_EQ(report.ran, 0) << "a waiting task, or one added after the quit began, ran";
    EXPECT_EQ(report.gone, 1) << "what the task that did not run held was not let go";
    EXPECT_EQ(report.offMain, 0);
    EXPECT_TRUE(exited) << "the exit waited for a collage task";
    program.releaseTasks();
    if (!exited) program.readToEnd(30);
    EXPECT_EQ(program.status(), 0);
  }
}

// A quit that gives up on a task still running ends the process without the static
// destructors (which would tear down what the task still uses), with status 0, and loses
// nothing it saved: the setting changed before the quit and the photo written into the
// library are there for the next start, the photo still the program's own to edit.
TEST(CollageQuit, AQuitThatLeavesWorkRunningLosesNothing) {
  // The quit program's home and photo library, for this case only.
  struct Folders {
    kit_test::TempDir dirs;
    Folders() {
      ::setenv("QV_HOME", dirs.file("home").c_str(), 1);
      ::setenv("QV_PHOTOS", dirs.file("photos").c_str(), 1);
    }
    ~Folders() {
      ::unsetenv("QV_HOME");
      ::unsetenv("QV_PHOTOS");
    }
  } folders;
  constexpr double kBound = 1;
  {
    QuitProgram program(kBound, "saves");
    ASSERT_TRUE(program.started());
    const bool exited = program.readToEnd(30);
    const QuitReport report = program.report();
    ASSERT_TRUE(report.read) << "the quit printed: " << program.text();
    EXPECT_EQ(report.finished, 0) << "the running tasks ended before their release";
    EXPECT_EQ(report.photo, 1) << "the photo was not written";
    EXPECT_TRUE(exited) << "the exit waited for the running collage tasks";
    EXPECT_EQ(program.status(), 0);
  }
  QuitProgram next(kBound, "check");
  ASSERT_TRUE(next.started());
  next.releaseTasks();
  EXPECT_TRUE(next.readToEnd(30));
  EXPECT_EQ(next.text(), "skin 1 photos 1 editable 1\n");
  EXPECT_EQ(next.status(), 0);
}
