// The application object: the window list and key window, the life cycle with its
// delegate callbacks and notices, touch input from the shell (with tap counting and the
// counted ignore-touches gate), and the small device switches (idle timer, icon badge,
// status bar). One per process; a subclass is installed before launch.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Responder.h"

namespace kit {

class Application;
class Window;

// Callbacks of the life cycle; every one is optional.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application&, const Value& launchOptions) { return true; }
  virtual void didBecomeActive(Application&) {}
  virtual void willResignActive(Application&) {}
  virtual void didEnterBackground(Application&) {}
  virtual void willEnterForeground(Application&) {}
  virtual void willTerminate(Application&) {}
  // Push notices (kit::PushNotifications): the device token after a registration, a
  // registration that failed, and each payload that arrives while the program runs.
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const Data& token) {}
  virtual void didFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                const std::string& error) {}
  virtual void didReceiveRemoteNotification(Application&, const Value& payload) {}
};

// One finger as the shell reports it, in screen points.
struct TouchInput {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  Point location;
};

class Application : public Responder {
 public:
  enum class State { NotRunning, Active, Inactive, Background, Terminated };

  // Taps count as one multi-tap when each begins within this time of the previous
  // tap's end and this close to it.
  static constexpr double kMultiTapInterval = 0.35;
  static constexpr double kMultiTapDistance = 45;

  Application();
  ~Application() override;
  static Application& shared();
  // Makes `app` the process's application (a subclass), replacing the current one.
  static void install(std::shared_ptr<Application> app);
  // A fresh default application (tests).
  static void resetShared();

  ApplicationDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Life cycle, each step in the platform's order with its notice.
  State applicationState() const { return state_; }
  // didFinishLaunching, then becoming active.
  void launch(const Value& launchOptions = {});
  // Resign active, enter background (delegate, then kAppDidEnterBackground).
  void enterBackground();
  // Enter foreground, then become active.
  void enterForeground();
  // Quitting: an active application first goes through resign active and the
  // background (so whatever is saved there is saved), then willTerminate.
  void terminate();

  // --- Windows
  Window* keyWindow() const { return keyWindow_; }
  const std::vector<Window*>& windows() const { return windows_; }
  void addWindow(Window* window);
  void removeWindow(Window* window);
  void setKeyWindow(Window* window) { keyWindow_ = window; }

  // --- Touches
  // The shell's fingers of one moment (each id that changed; ids not listed rest).
  void sendTouches(const std::vector<TouchInput>& inputs);
  // Delivers an event to the windows of its touches. Subclasses watch touches here.
  virtual void sendEvent(const Event& event);
  void beginIgnoringInteractionEvents();
  void endIgnoringInteractionEvents();
  bool isIgnoringInteractionEvents() const { return ignoreCount_ > 0; }

  // --- Device switches
  virtual void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setApplicationIconBadgeNumber(int n) { badge_ = n; }
  int applicationIconBadgeNumber() const { return badge_; }
  // Local notifications scheduled by the program (each a dictionary; nothing fires them
  // here). Assigning replaces the list.
  const std::vector<Value>& scheduledLocalNotifications() const { return localNotifications_; }
  void setScheduledLocalNotifications(std::vector<Value> list) { localNotifications_ = std::move(list); }
  // The status bar does not exist here; these keep the flag and do nothing else.
  void setStatusBarHidden(bool hidden, bool animated = false) { statusBarHidden_ = hidden; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  // The orientation the interface is drawn in (device orientation codes, 1 portrait):
  // that of the frontmost screen of the key window (else the first window), which turns
  // only when the device turned and the screen allows it; portrait without a screen.
  int statusBarOrientation() const;

 private:
  void becomeActive();
  void resignActive();
  Window* windowAt(Point screenPoint) const;

  std::shared_ptr<ApplicationDelegate> delegate_;
  State state_ = State::NotRunning;
  std::vector<Window*> windows_;
  Window* keyWindow_ = nullptr;
  int ignoreCount_ = 0;
  bool idleTimerDisabled_ = false;
  int badge_ = 0;
  std::vector<Value> localNotifications_;
  bool statusBarHidden_ = false;

  TouchList active_;           // fingers down, in order of touch-down
  std::set<int> ignoredIds_;   // fingers that came down while touches were ignored
  Point lastTapLocation_;
  double lastTapEnd_ = -1e9;
  int lastTapCount_ = 0;
};

}  // namespace kit
