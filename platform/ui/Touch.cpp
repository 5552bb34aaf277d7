/*
 * Maps a touch's stored window-coordinate points into a given view's space, and picks an event's
 * touches by hit view or by window.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace kit {

Point Touch::locationInView(const View* view) const {
  // The stored points are already in window coordinates, so a null view or the window itself needs
  // no conversion.
  if (!view || view == window_) return location_;
  return view->convertPointFromView(location_, window_);
}

Point Touch::previousLocationInView(const View* view) const {
  if (!view || view == window_) return previous_;
  return view->convertPointFromView(previous_, window_);
}

TouchList Event::touchesForView(const View* view) const {
  TouchList out;
  for (auto& t : touches_)
    if (t->view().get() == view) out.push_back(t);
  return out;
}

TouchList Event::touchesForWindow(const Window* window) const {
  TouchList out;
  for (auto& t : touches_)
    if (t->window() == window) out.push_back(t);
  return out;
}

}  // namespace kit
