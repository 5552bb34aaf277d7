// The collage editor's two bubble hints over its tool bar: "滤镜开关" over the filter
// button and "换布局" over the shuffle button, each offered until the user has once
// pressed that button. A hint fades by itself; the editor clears one when its button is
// pressed. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVBubbleTips.h"

namespace kit {
class View;
}  // namespace kit

class CollageEditorHints : public QVBubbleTipsDelegate {
 public:
  ~CollageEditorHints() override;

  // Clears both hints, then adds to `host` those still due, pointing down at height `y`;
  // the filter hint only when the style has per-photo filters.
  void show(kit::View& host, double y, bool styleHasFilters);
  void clearShuffle() { clear(shuffleTips_); }
  void clearFilter() { clear(filterTips_); }
  // Removes both at once, telling no one.
  void clearAll();

  QVBubbleTips* shuffleTips() const { return shuffleTips_.get(); }
  QVBubbleTips* filterTips() const { return filterTips_.get(); }

  // A hint that removes itself is forgotten.
  void bubbleTipsWillRemove(QVBubbleTips& bubble) override;

 private:
  std::shared_ptr<QVBubbleTips> showHint(kit::View& host, kit::Point at, const std::string& text);
  static void clear(std::shared_ptr<QVBubbleTips>& hint);

  std::shared_ptr<QVBubbleTips> shuffleTips_, filterTips_;
};
