/*
 * Keeps the process's one application object, steps its life-cycle states with delegate calls and
 * notices, keeps the window list, and turns the shell's finger reports into touches sent to
 * windows. Launch goes NotRunning, Inactive, Active; going to the background and back passes
 * through Inactive, and terminate first goes to the background. sendTouches keeps active_ as the
 * fingers down across calls: each call marks them stationary, applies the new inputs, sends one
 * Event holding every active touch, then drops lifted fingers and updates the multi-tap record.
 * The ignore gate is a counter; a finger that lands while it is raised stays ignored until it
 * lifts.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {
// Never destroyed: windows and views that other process-wide objects release during the
// process's exit still find the application they unregister from.
std::shared_ptr<Application>& instance() {
  // A function-local static is built on first use, so the order in which statics of other files
  // are set up does not matter.
  static auto* app = new std::shared_ptr<Application>;
  return *app;
}
void postNotice(const char* name, const Application* app) {
  NotificationCenter::defaultCenter().post(name, app);
}
}  // namespace

Application::Application() = default;
Application::~Application() = default;

Application& Application::shared() {
  auto& app = instance();
  // Creates a default application on first access; later calls return whatever install or
  // resetShared last put in the slot.
  if (!app) app = std::make_shared<Application>();
  return *app;
}

// A null `app` changes nothing. Only the window list and key window move over from the current
// application; delegate, state, touches and ignore count are whatever `app` already holds.
void Application::install(std::shared_ptr<Application> app) {
  if (!app) return;
  if (auto& old = instance()) {
    app->windows_ = old->windows_;
    app->keyWindow_ = old->keyWindow_;
  }
  instance() = std::move(app);
}

void Application::resetShared() { instance() = std::make_shared<Application>(); }

// --- Life cycle

void Application::launch(const Value& launchOptions) {
  // Runs only from NotRunning, so a second launch does nothing.
  if (state_ != State::NotRunning) return;
  state_ = State::Inactive;
  if (delegate_) delegate_->didFinishLaunching(*this, launchOptions);
  postNotice(kAppDidFinishLaunching, this);
  becomeActive();
}

// No state check here: launch and enterForeground call it only after they have checked the state.
void Application::becomeActive() {
  state_ = State::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  postNotice(kAppDidBecomeActive, this);
}

void Application::resignActive() {
  state_ = State::Inactive;
  if (delegate_) delegate_->willResignActive(*this);
  postNotice(kAppWillResignActive, this);
}

void Application::enterBackground() {
  // NotRunning, Background and Terminated return at once; an active application resigns first, so
  // willResignActive comes before didEnterBackground.
  if (state_ != State::Active && state_ != State::Inactive) return;
  if (state_ == State::Active) resignActive();
  state_ = State::Background;
  if (delegate_) delegate_->didEnterBackground(*this);
  postNotice(kAppDidEnterBackground, this);
}

void Application::enterForeground() {
  if (state_ != State::Background) return;
  state_ = State::Inactive;
  if (delegate_) delegate_->willEnterForeground(*this);
  postNotice(kAppWillEnterForeground, this);
  becomeActive();
}

void Application::terminate() {
  // Quitting before launch or twice just marks Terminated, with no delegate call or notice.
  if (state_ == State::Terminated || state_ == State::NotRunning) {
    state_ = State::Terminated;
    return;
  }
  if (state_ != State::Background) enterBackground();
  state_ = State::Terminated;
  if (delegate_) delegate_->willTerminate(*this);
  postNotice(kAppWillTerminate, this);
}

// --- Windows

void Application::addWindow(Window* window) {
  // A window already listed is not added twice; windowAt walks the list from the back, so later
  // windows count as in front.
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
    windows_.push_back(window);
}

// Touches on the removed window are dropped without any ended or cancelled event.
void Application::removeWindow(Window* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  if (keyWindow_ == window) keyWindow_ = nullptr;
  // Fingers on a window that is gone have nowhere to go.
  active_.erase(std::remove_if(active_.begin(), active_.end(),
                               [&](const TouchPtr& t) { return t->window_ == window; }),
                active_.end());
}

// The first visible window, from the front, whose hit test finds a view at the point (in its own
// coordinates) takes the finger.
Window* Application::windowAt(Point p) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    Window* w = *it;
    if (w->isHidden()) continue;
    Point local = w->convertPointFromView(p, nullptr);
    if (w->hitTest(local, nullptr)) return w;
  }
  return nullptr;
}

// --- Touches

void Application::beginIgnoringInteractionEvents() { ++ignoreCount_; }

void Application::endIgnoringInteractionEvents() {
  // An unmatched end is logged and the count stays at zero instead of going negative.
  if (ignoreCount_ == 0) {
    KIT_LOGE("endIgnoringInteractionEvents without a matching begin");
    return;
  }
  --ignoreCount_;
}

void Application::sendTouches(const std::vector<TouchInput>& inputs) {
  double now = Clock::now();
  bool changed = false;
  // Every finger already down starts this moment as Stationary with previous_ set to its location;
  // the inputs below then overwrite the ones that changed.
  for (auto& t : active_) {
    t->previous_ = t->location_;
    t->phase_ = TouchPhase::Stationary;
    t->timestamp_ = now;
  }
  for (const TouchInput& in : inputs) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [&](const TouchPtr& t) { return t->id_ == in.id; });
    if (in.phase == TouchPhase::Began) {
      // A repeated Began for an id that is down or ignored is skipped.
      if (it != active_.end() || ignoredIds_.count(in.id)) continue;  // already down
      if (isIgnoringInteractionEvents()) {
        // The id is remembered so its later moves and lift are swallowed even if the gate drops
        // meanwhile.
        ignoredIds_.insert(in.id);
        continue;
      }
      // Layout pending since the last drawing happens before the finger is placed, as
      // the platform lays out at every turn of its loop.
      for (Window* w : windows_)
        if (!w->isHidden()) w->layoutIfNeeded();
      Window* window = windowAt(in.location);
      // A finger over no window, or over no view, is never tracked, so its later reports find
      // nothing in active_ and are skipped.
      if (!window) continue;
      auto touch = std::make_shared<Touch>();
      touch->id_ = in.id;
      touch->phase_ = TouchPhase::Began;
      touch->timestamp_ = now;
      touch->window_ = window;
      touch->location_ = touch->previous_ = window->convertPointFromView(in.location, nullptr);
      touch->down_ = in.location;
      View* hit = window->hitTest(touch->location_, nullptr);
      if (!hit) continue;
      touch->view_ = hit->weak_from_this();
      // Recognizers are collected once, at touch-down, from the hit view up through its
      // superviews, and only the enabled ones.
      for (View* v = hit; v; v = v->superview())
        for (auto& r : v->gestureRecognizers())
          if (r->isEnabled()) touch->recognizers_.push_back(r);
      // One finger at a time for views that do not take several.
      if (!hit->isMultipleTouchEnabled())
        for (auto& other : active_)
          if (other->view().get() == hit) touch->deliverToView_ = false;
      // For example, a tap ended at time 10.00 at (100, 100) with count 1; a finger down at 10.20
      // at (120, 110) is about 22 points away and 0.2 s later, so its tapCount is 2. The initial
      // lastTapEnd_ of -1e9 makes the first touch count 1.
      bool near = std::hypot(in.location.x - lastTapLocation_.x,
                             in.location.y - lastTapLocation_.y) <= kMultiTapDistance;
      touch->tapCount_ = (now - lastTapEnd_ <= kMultiTapInterval && near) ? lastTapCount_ + 1 : 1;
      active_.push_back(touch);
      changed = true;
    } else {
      if (ignoredIds_.count(in.id)) {
        // Lifting ends the ignoring, so the id can be used again.
        if (in.phase == TouchPhase::Ended || in.phase == TouchPhase::Cancelled)
          ignoredIds_.erase(in.id);
        continue;
      }
      if (it == active_.end()) continue;
      TouchPtr t = *it;
      Point p = t->window_->convertPointFromView(in.location, nullptr);
      // A move to the same point changes nothing and alone produces no event.
      if (in.phase == TouchPhase::Moved && p == t->location_) continue;
      t->location_ = p;
      // A Stationary report for a listed finger is recorded as Moved.
      t->phase_ = in.phase == TouchPhase::Stationary ? TouchPhase::Moved : in.phase;
      changed = true;
    }
  }
  // No event is sent when nothing began, moved or lifted.
  if (!changed) return;

  Event event;
  event.timestamp_ = now;
  // The event holds its own copy of the touch list, so the loop below can erase from active_ while
  // walking it.
  event.touches_ = active_;
  auto keepWindows = windows_;
  sendEvent(event);

  // Fingers that lifted leave the active set; a lift near where the finger came down
  // starts (or continues) a multi-tap.
  for (auto& t : event.touches_) {
    if (t->phase_ != TouchPhase::Ended && t->phase_ != TouchPhase::Cancelled) continue;
    active_.erase(std::remove(active_.begin(), active_.end(), t), active_.end());
    // A cancelled finger leaves the active set without touching the multi-tap record.
    if (t->phase_ != TouchPhase::Ended) continue;
    // down_ is in screen points, so the end point is converted back before comparing. Example:
    // down at (100, 100), up at (100, 160) is 60 points off, over 45, so the record resets and the
    // next tap counts 1.
    Point screen = t->window_->convertPointToView(t->location_, nullptr);
    if (std::hypot(screen.x - t->down_.x, screen.y - t->down_.y) > kMultiTapDistance) {
      lastTapCount_ = 0;  // a drag, not a tap
      lastTapEnd_ = -1e9;
    } else {
      lastTapLocation_ = screen;
      lastTapEnd_ = now;
      lastTapCount_ = t->tapCount_;
    }
  }
}

void Application::sendEvent(const Event& event) {
  std::vector<Window*> seen;
  // Each window gets the whole event once, however many of its touches are in it; touches whose
  // window is no longer listed are skipped.
  for (auto& t : event.allTouches()) {
    Window* w = t->window();
    if (!w || std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
    if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) continue;
    seen.push_back(w);
    w->sendEvent(event);
  }
}

int Application::statusBarOrientation() const {
  Window* window = keyWindow_ ? keyWindow_ : (windows_.empty() ? nullptr : windows_.front());
  ViewController* root = window ? window->rootViewController() : nullptr;
  if (!root) return 1;
  int orientation = root->frontmostController()->interfaceOrientation();
  // A code outside 1..4, such as 0, is answered as 1.
  return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

}  // namespace kit
