/*
 * Shows up to three bubble hints above the viewer's tool bar and keeps a shared pointer to each
 * one on screen. Each entry of kHints pairs by position with one of the fields editTips_,
 * puzzleTips_ and shareTips_. show() rebuilds the hints from scratch. Each bubble reports its own
 * removal through bubbleTipsWillRemove, which drops the matching field, so shown() lists only live
 * bubbles. detach() cuts those callbacks before the owner goes.
 */
#include "app/album/QVPhotoBubbleHints.h"

#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"

namespace {

// The bubble hints over the tool bar: setting that turns each off, arrow side, x, text.
struct HintSpec {
  const SettingKey<bool>& setting;
  int alignment;
  double x;
  const char* text;
};
constexpr HintSpec kHints[] = {
    {setting::kEditPhotoTips, 1, 11, "编辑"},
    {setting::kPuzzleTips, 3, 160, "拼图"},
    {setting::kSharePhotoTips, 2, 309, "分享"},
};

}  // namespace

void QVPhotoBubbleHints::show(kit::View& parent, double barTop) {
  // The arrows sit 14 points above the bar: with barTop 400, every bubble is placed at y 386.
  double y = barTop - 14;
  // This order must match kHints, because index i picks both the spec and the field it fills.
  std::shared_ptr<QVBubbleTips>* fields[] = {&editTips_, &puzzleTips_, &shareTips_};
  for (size_t i = 0; i < 3; ++i) {
    auto& field = *fields[i];
    // The previous bubble is cleared before any replacement, so repeated show() calls never stack
    // two bubbles for one hint.
    if (field) field->clearBubbleTips();
    // A true setting means the hint is switched off, so no new bubble is made for it.
    if (QVSettingManager::get(kHints[i].setting)) continue;
    field = std::make_shared<QVBubbleTips>();
    field->setDelegate(this);
    field->initWithAlignmentAndPointAndText(kHints[i].alignment, {kHints[i].x, y},
                                           kit::Bundle::localizedString(kHints[i].text));
    parent.addSubview(field);
  }
}

void QVPhotoBubbleHints::clear() {
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (auto bubble = *tips) bubble->clearBubbleTips();
}

void QVPhotoBubbleHints::detach() {
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (*tips) (*tips)->setDelegate(nullptr);
}

// Matches by address, so only the field holding this exact bubble is reset; a bubble already
// replaced by show() leaves the new one untouched.
void QVPhotoBubbleHints::bubbleTipsWillRemove(QVBubbleTips& bubble) {
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (tips->get() == &bubble) tips->reset();
}

std::vector<std::shared_ptr<QVBubbleTips>> QVPhotoBubbleHints::shown() const {
  std::vector<std::shared_ptr<QVBubbleTips>> shown;
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (*tips) shown.push_back(*tips);
  return shown;
}
