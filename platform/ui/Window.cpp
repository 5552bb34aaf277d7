#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"

namespace kit {

Window::Window(const Rect& frame) : View(frame) {
  setHidden(true);
  Application::shared().addWindow(this);
}

Window::~Window() { Application::shared().removeWindow(this); }

void Window::makeKeyWindow() { Application::shared().setKeyWindow(this); }

void Window::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

Responder* Window::nextResponder() const {
  if (Responder* r = View::nextResponder()) return r;
  return &Application::shared();
}

namespace {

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

void Window::sendEvent(const Event& event) {
  for (TouchPhase phase :
       {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
    TouchList list;
    for (auto& t : event.allTouches())
      if (t->window() == this && t->phase() == phase) list.push_back(t);
    if (list.empty()) continue;

    // Recognisers first, each with the touches it sees.
    std::vector<std::pair<GestureRecognizer*, TouchList>> byRecognizer;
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
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
      for (auto& t : list) t->deliverToView_ = false;
  }
}

}  // namespace kit
