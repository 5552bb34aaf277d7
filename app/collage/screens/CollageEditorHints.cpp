/*
 * Shows the editor's bubble hints, each only while its setting flag is still unset, and keeps a
 * shared pointer to each bubble it put up. showHint makes a bubble with this object as its
 * delegate and adds it to the host view. clear asks a bubble to clear itself and then drops the
 * pointer. clearAll first unhooks the delegate, so clearing sends nothing back here.
 */
#include "app/collage/screens/CollageEditorHints.h"

#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"

namespace {

// Above the filter and the shuffle buttons; the arrow in the bubble's middle.
constexpr double kFilterX = 225, kShuffleX = 160;
constexpr int kArrowInTheMiddle = 3;

}  // namespace

CollageEditorHints::~CollageEditorHints() { clearAll(); }

void CollageEditorHints::show(kit::View& host, double y, bool styleHasFilters) {
  clear(filterTips_);
  if (!QVSettingManager::get(setting::kPuzzleFilterTips) && styleHasFilters)
    filterTips_ = showHint(host, {kFilterX, y}, "滤镜开关");
  clear(shuffleTips_);
  if (!QVSettingManager::get(setting::kPuzzleShuffleTips)) shuffleTips_ = showHint(host, {kShuffleX, y}, "换布局");
}

void CollageEditorHints::clearAll() {
  for (auto* hint : {&shuffleTips_, &filterTips_}) {
    if (!*hint) continue;
    (*hint)->setDelegate(nullptr);
    (*hint)->clearBubbleTips();
    hint->reset();
  }
}

std::shared_ptr<QVBubbleTips> CollageEditorHints::showHint(kit::View& host, kit::Point at, const std::string& text) {
  auto bubble = std::make_shared<QVBubbleTips>();
  bubble->setDelegate(this);
  bubble->initWithAlignmentAndPointAndText(kArrowInTheMiddle, at, kit::Bundle::localizedString(text));
  host.addSubview(bubble);
  return bubble;
}

void CollageEditorHints::clear(std::shared_ptr<QVBubbleTips>& hint) {
  // The copy keeps the bubble alive if clearing it calls back bubbleTipsWillRemove, which resets
  // this same pointer.
  if (auto shown = hint) shown->clearBubbleTips();
  hint.reset();
}

void CollageEditorHints::bubbleTipsWillRemove(QVBubbleTips& bubble) {
  if (shuffleTips_.get() == &bubble) shuffleTips_.reset();
  if (filterTips_.get() == &bubble) filterTips_.reset();
}
