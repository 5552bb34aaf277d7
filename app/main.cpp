// Process entry of the camera program.
//   qvcamera [--headless] [--quit-after SECONDS] [--screenshot FILE] [--zoom FACTOR]
//            [--open-url URL|- [--source-app ID]] [--push-payload FILE] [--commands]
// Without --headless it opens the window (SDL); with it, no display is needed. Both end
// through the same quit path: the screenshot (when asked), the application's
// terminate sequence, and saving what a quit saves. A URL given with --open-url goes to
// the program already running for this home when there is one (through its URL socket);
// otherwise this program starts and takes it. "--open-url -" reads the URL from standard
// input: the way for URLs that carry a secret (a login's callback with its token), which
// on the command line any local user could read in /proc/PID/cmdline. With --commands, a
// script drives the program through standard input (kit::HeadlessDriver::runCommand;
// "quit" or the end of the input quits).
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/base/QVProcessEntry.h"
#include "app/root/CameraAppDelegate.h"
#include "app/root/QVApplication.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/GLContext.h"
#include "platform/services/PushNotifications.h"
#include "platform/services/UrlInbox.h"
#include "platform/services/UrlInboxSocket.h"
#include "platform/shell/HeadlessDriver.h"
#include "platform/shell/SdlShell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace {

struct Options {
  bool headless = false;
  double quitAfter = -1;
  std::string screenshot;
  double zoom = 0;
  std::string openUrl;
  std::string sourceApp;  // the app that sent openUrl, when known
  std::string pushPayload;  // a JSON file: the push notice the program is started from
  bool commands = false;    // driven by commands on standard input
};

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 < argc) return argv[++i];
      std::fprintf(stderr, "qvcamera: %s needs %s\n", a.c_str(), what);
      return nullptr;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--commands") {
      o.commands = true;
    } else if (a == "--quit-after") {
      const char* v = value("a number of seconds");
      char* end = nullptr;
      if (!v || (o.quitAfter = std::strtod(v, &end), *end != '\0') || o.quitAfter < 0) {
        std::fprintf(stderr, "qvcamera: --quit-after needs a number of seconds\n");
        return false;
      }
    } else if (a == "--screenshot") {
      const char* v = value("a file name");
      if (!v) return false;
      o.screenshot = v;
    } else if (a == "--zoom") {
      const char* v = value("a factor");
      if (!v) return false;
      o.zoom = std::atof(v);
    } else if (a == "--push-payload") {
      const char* v = value("a JSON file");
      if (!v) return false;
      o.pushPayload = v;
    } else if (a == "--open-url" || a == "--source-app") {
      const char* v = value(a == "--open-url" ? "a URL" : "an app identifier");
      if (!v) return false;
      (a == "--open-url" ? o.openUrl : o.sourceApp) = v;
    } else {
      std::fprintf(stderr,
                   "usage: qvcamera [--headless] [--quit-after SECONDS] [--screenshot FILE] "
                   "[--zoom FACTOR] [--open-url URL|- [--source-app ID]] [--push-payload FILE] [--commands]\n");
      return false;
    }
  }
  return true;
}

// The URL of "--open-url -": standard input to its end, without the line end.
std::optional<std::string> readUrlFromStandardInput() {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() + size_t(n) > kit::UrlInboxSocket::kMaxMessageBytes) return std::nullopt;
    if (n == 0) break;
    text.append(buffer, size_t(n));
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

// Process-wide objects end in one order, while the application object, the run loop and
// the notification centre (which live to the very end of the process) still serve them:
// first what hands work in from outside (the URL inbox's handler, which holds the
// delegate), then the delegate with its window and screens.
void tearDown(std::shared_ptr<CameraAppDelegate>& delegate) {
  kit::UrlInbox::shared().reset();
  kit::Application::shared().setDelegate(nullptr);
  delegate.reset();
  kit::RunLoop::main().runUntilIdle();
}

volatile std::sig_atomic_t gSignalled = 0;
void onSignal(int) { gSignalled = 1; }

// The program from its options to the end of its quit; `workLeftRunning` says whether the
// quit gave up on background work that still runs.
int runProgram(int argc, char** argv, bool& workLeftRunning) {
  kit::RunLoop::main().adoptCurrentThread();
  Options options;
  if (!parseOptions(argc, argv, options)) return 2;
  if (options.openUrl == "-") {
    auto url = readUrlFromStandardInput();
    if (!url) {
      std::fprintf(stderr, "qvcamera: --open-url - found no URL on standard input\n");
      return 2;
    }
    options.openUrl = *url;
  }
  if (!options.openUrl.empty() &&
      kit::UrlInboxSocket::send(kit::UrlInboxSocket::defaultPath(), options.openUrl,
                                options.sourceApp)) {
    return 0;  // the running program took it
  }
  qvRedirectLogUnlessPublish();
  qvInstallUncaughtExceptionHandler();
  std::printf("qvcamera: home %s\n", kit::Paths::home().c_str());
  kit::Screen::main().configure({kit::Device::screenWidth(), kit::Device::screenHeight()},
                                kit::Device::screenScale());
  qvStartSettingsStore();

  // The GL context is made while the window opens: both take a good part of a second.
  std::thread glSetUp([] { kit::GLContext::shared(); });
  std::unique_ptr<kit::SdlShell> shell;
  if (!options.headless) {
    kit::SdlShell::Options windowOptions;
    windowOptions.zoom = options.zoom;
    windowOptions.iconPath = kit::Paths::resources() + "/Icon@2x.png";
    shell = std::make_unique<kit::SdlShell>(windowOptions);
    if (!shell->open()) {
      glSetUp.join();
      std::fprintf(stderr, "qvcamera: no display; run with --headless\n");
      return 1;
    }
  }

  // Other programs hand URLs in through the socket; they reach the program's handler.
  kit::UrlInboxSocket urlSocket;
  urlSocket.listen();
  if (!options.openUrl.empty() && !kit::UrlInbox::shared().deliver(options.openUrl, options.sourceApp))
    std::fprintf(stderr, "qvcamera: the text given with --open-url is not a URL\n");

  // The application object keeps the screen awake while the camera runs; the delegate
  // builds the window, the pager and the camera page.
  kit::Application::install(std::make_shared<QVApplication>());
  kit::Application& app = kit::Application::shared();
  auto delegate = std::make_shared<CameraAppDelegate>();
  app.setDelegate(delegate);
  kit::UrlInbox::shared().setHandler([delegate](const kit::OpenedURL& opened) { return delegate->openURL(opened); });
  kit::Value launchOptions;
  if (!options.pushPayload.empty())
    launchOptions = kit::PushNotifications::launchOptionsWithPayloadFile(options.pushPayload);
  glSetUp.join();
  app.launch(launchOptions);

  // The one quit path: screenshot of the screen as it was, terminate, save.
  int status = 0;
  bool quitting = false;
  auto quit = [&] {
    if (quitting) return;
    quitting = true;
    if (!options.screenshot.empty() && !kit::HeadlessDriver().saveScreenshot(options.screenshot)) {
      std::fprintf(stderr, "qvcamera: screenshot not written to %s\n", options.screenshot.c_str());
      status = 1;
    }
    app.terminate();
    qvSaveSettingsAtQuit();
  };
  auto requestQuit = [&] {
    if (shell) shell->requestQuit();
    else kit::RunLoop::main().stop();
  };
  if (options.quitAfter >= 0) kit::RunLoop::main().after(options.quitAfter, requestQuit);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  auto signalWatch = kit::RunLoop::main().schedule(0.1, true, [&] {
    if (gSignalled) requestQuit();
  });
  std::shared_ptr<kit::Timer> commands;
  if (options.commands) commands = kit::HeadlessDriver::followCommands(0, requestQuit);

  if (shell) {
    shell->run(quit);
  } else {
    kit::RunLoop::main().run();
    quit();
  }
  signalWatch->invalidate();
  if (commands) commands->invalidate();
  constexpr double kQuitBound = 60;
  workLeftRunning = !kit::finishBackgroundWork(kQuitBound, true);
  if (workLeftRunning)
    std::fprintf(stderr, "qvcamera: background work was still running %.0f s into the quit; the program ends without it\n",
                 kQuitBound);
  tearDown(delegate);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  bool workLeftRunning = false;
  const int status = runProgram(argc, argv, workLeftRunning);
  // Everything the quit saves is saved and the window is closed. Work still running past
  // the quit's bound may use the statics an exit would now destroy under it.
  if (workLeftRunning) kit::exitLeavingBackgroundWork(status);
  return status;
}
