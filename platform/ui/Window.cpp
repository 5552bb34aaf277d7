/*
 * Ties a view into the application's window list and routes device rotation and touch events into
 * its view tree. Construction registers the window with the shared Application and destruction
 * unregisters it. Key status is also held by Application. Setting a root controller installs its
 * view as the bottom subview, sends the appearance callbacks, and subscribes to orientation
 * notifications that drive deviceTurned. sendEvent takes the phases Began, Moved, Ended and
 * Cancelled in turn. Within each phase, it hands touches first to gesture recognisers, grouped per
 * recogniser, and then to the touched views, grouped per view.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/ui/ViewController.h"

namespace kit {

Window::Window(const Rect& frame) : View(frame) {
  // Starts hidden; makeKeyAndVisible is the call that shows it.
  setHidden(true);
  Application::shared().addWindow(this);
}

Window::~Window() { Application::shared().removeWindow(this); }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  // Setting the same controller again does nothing, so no disappear or appear callbacks fire for
  // it.
  if (root_ == controller) return;
  if (root_) {
    // The old controller gets its non-animated disappear callbacks around the removal. Its view is
    // detached only if it was loaded, so removal never forces a load.
    root_->beginAppearanceTransition(false, false);
    if (root_->isViewLoaded()) root_->view()->removeFromSuperview();
    root_->endAppearanceTransition();
  }
  root_ = std::move(controller);
  if (!root_) {
    // With no controller there is nothing to rotate, so the orientation subscription is dropped.
    orientationObservation_.remove();
    return;
  }
  ViewPtr v = root_->view();
  // Fills the window now, and the flexible mask makes it follow later bounds changes.
  v->setFrame(bounds());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // Index 0 puts the controller's view beneath any other subviews of the window.
  insertSubview(v, 0);
  root_->beginAppearanceTransition(true, false);
  root_->endAppearanceTransition();
  // Each new root replaces the previous subscription. The orientation arrives as an integer under
  // kOrientationKey in the notification's userInfo.
  orientationObservation_ = NotificationCenter::defaultCenter().observe(
      kDeviceOrientationDidChange, [this](const Notification& n) {
        deviceTurned(int(n.userInfo[kOrientationKey].toInt()));
      });
}

void Window::deviceTurned(int orientation) {
  // Only orientations 1 to 4 are acted on; any other value, or having no root, is ignored.
  if (!root_ || orientation < 1 || orientation > 4) return;
  // The controller on screen decides whether to rotate, not necessarily the root.
  ViewController* front = root_->frontmostController();
  if (front->interfaceOrientation() == orientation) return;
  if (!front->shouldAutorotateToInterfaceOrientation(orientation)) return;
  // The supported set is a bit mask indexed by orientation: for orientation 3 the test is bit 1u
  // << 3, which is 8.
  if (!(front->supportedInterfaceOrientations() & (1u << orientation))) return;
  // Every controller of the modal chain takes the new orientation.
  for (ViewController* c = root_.get(); c; c = c->presentedViewController())
    c->rotateToInterfaceOrientation(orientation, kRotationDuration);
}

void Window::makeKeyWindow() { Application::shared().setKeyWindow(this); }

void Window::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

Responder* Window::nextResponder() const {
  // Superviews come first. A window with none hands events to the application, which ends the
  // chain.
  if (Responder* r = View::nextResponder()) return r;
  return &Application::shared();
}

namespace {

// Groups touches by key in order of first appearance and keeps each group's touches in input
// order. For touches on views A, B and A, it gives (A, [t1, t3]) followed by (B, [t2]).
template <class Key>
std::vector<std::pair<Key, TouchList>> groupBy(const TouchList& touches,
                                               const std::function<Key(const TouchPtr&)>& key) {
  std::vector<std::pair<Key, TouchList>> groups;
  for (auto& t : touches) {
    Key k = key(t);
    auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == k; });
    if (it == groups.end()) groups.push_back({k, {t}});
    else it->second.push_back(t);
  }
  return groups;
}

}  // namespace

// Only touches belonging to this window are delivered. Splitting by phase lets each recogniser or
// view receive all its touches of one phase in a single call.
void Window::sendEvent(const Event& event) {
  for (TouchPhase phase :
       {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
    TouchList list;
    for (auto& t : event.allTouches())
      if (t->window() == this && t->phase() == phase) list.push_back(t);
    if (list.empty()) continue;

    // Recognisers first, each with the touches it sees.
    std::vector<std::pair<GestureRecognizer*, TouchList>> byRecognizer;
    // Holds shared ownership of every recogniser for the rest of the phase, so the raw pointers in
    // byRecognizer stay usable while handlers run.
    std::vector<std::shared_ptr<GestureRecognizer>> keep;
    for (auto& t : list)
      for (auto& r : t->gestureRecognizers()) {
        auto it = std::find_if(byRecognizer.begin(), byRecognizer.end(),
                               [&](auto& g) { return g.first == r.get(); });
        if (it == byRecognizer.end()) {
          byRecognizer.push_back({r.get(), {t}});
          keep.push_back(r);
        } else {
          it->second.push_back(t);
        }
      }
    // All recognisers see the phase before any view does, and deliverToView_ is read only
    // afterwards.
    for (auto& [r, ts] : byRecognizer) r->handleTouches(phase, ts, event);

    // Then the views that still receive these touches.
    TouchList forViews;
    for (auto& t : list)
      if (t->deliverToView_ && t->view()) forViews.push_back(t);
    auto groups = groupBy<std::shared_ptr<View>>(forViews, [](const TouchPtr& t) { return t->view(); });
    for (auto& [view, ts] : groups) {
      switch (phase) {
        case TouchPhase::Began: view->touchesBegan(ts, event); break;
        case TouchPhase::Moved: view->touchesMoved(ts, event); break;
        case TouchPhase::Ended: view->touchesEnded(ts, event); break;
        case TouchPhase::Cancelled: view->touchesCancelled(ts, event); break;
        default: break;
      }
    }
    // A touch that has ended or been cancelled is marked, so no later delivery reaches a view.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
      for (auto& t : list) t->deliverToView_ = false;
  }
}

}  // namespace kit
