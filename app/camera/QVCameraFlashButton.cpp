/*
 * Keeps one ModeList per flash type in a process-wide static table. The button holds only its
 * current type and mode, and it reads or writes the table's position on each type change, mode set
 * and press. A mode set redraws the images, shows the tip and tells the delegate. The look table
 * maps a mode to its images and tip type.
 */
#include "app/camera/QVCameraFlashButton.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/Log.h"

namespace {

struct FlashModeLook {
  const char* normal;
  const char* highlight;
  int tipType;
};
constexpr FlashModeLook kModeLooks[] = {
    {"cam_flashauto_normal.png", "cam_flashauto_highlight.png", 5},
    {"cam_flashoff_normal.png", "cam_flashoff_highlight.png", 3},
    {"cam_flashon_normal.png", "cam_flashon_highlight.png", 4},
    {"cam_flashlight_normal.png", "cam_flashlight_highlight.png", 6},
};

// One type's modes in cycling order and the position last chosen.
struct ModeList {
  std::vector<int> modes;
  int position = 0;
};

std::vector<ModeList>& modeLists() {
  // Per type: 0 offers auto, off, on and torch; types 1 and 3 offer off and on; type 2 offers off
  // and torch.
  static std::vector<ModeList> lists = {{{0, 1, 2, 3}}, {{1, 2}}, {{1, 3}}, {{1, 2}}};
  return lists;
}

// Modes outside 0..3 take the look of the nearest end.
const FlashModeLook& lookOf(int mode) { return kModeLooks[std::clamp(mode, 0, 3)]; }

}  // namespace

QVCameraFlashButton::QVCameraFlashButton(const kit::Rect& frame, int) : QVCameraTipButton(frame) {
  setFlashType(0);
  updateView(true);
}

void QVCameraFlashButton::resetModeListsForTesting() {
  for (ModeList& list : modeLists()) list.position = 0;
}

void QVCameraFlashButton::setFlashType(int type) {
  if (type < 0 || type >= int(modeLists().size())) {
    KIT_LOGE("flash type not supported!!!");
    return;
  }
  flashType_ = type;
  const ModeList& list = modeLists()[type];
  setFlashMode(list.modes[list.position]);
  updateView(true);
}

void QVCameraFlashButton::setFlashMode(int mode) {
  ModeList& list = modeLists()[flashType_];
  // Setting the list's current mode again skips the search; otherwise the mode's index becomes the
  // position remembered for this type.
  if (mode != list.modes[list.position]) {
    auto it = std::find(list.modes.begin(), list.modes.end(), mode);
    if (it == list.modes.end()) {
      KIT_LOGE("flash mode not support in this flash type!!!");
      return;
    }
    list.position = int(it - list.modes.begin());
  }
  flashMode_ = mode;
  updateView(false);
  if (delegate_) delegate_->onFlashModeChange(mode);
}

void QVCameraFlashButton::btnFlashPressed() {
  ModeList& list = modeLists()[flashType_];
  // Example: type 2 with list {1, 3} at position 1 gives (1 + 1) % 2 = 0, so the next mode is 1,
  // off.
  int next = (list.position + 1) % int(list.modes.size());
  setFlashMode(list.modes[next]);
}

void QVCameraFlashButton::updateView(bool quiet) {
  const FlashModeLook& look = lookOf(flashMode_);
  showImages(look.normal, look.highlight);
  if (!quiet) doUpdateTips();
}

void QVCameraFlashButton::doUpdateTips() { showTip(lookOf(flashMode_).tipType, {60, 0}); }

void QVCameraFlashButton::changeTipsOffset() {
  if (!tips_) return;
  kit::Rect f = tips_->frame();
  double x = f.origin.x;
  // Sets the tip's x per orientation: beside the button on codes 1 and 3, and ending at x = 7 on
  // codes 2 and 4. Other codes keep x, and y is set to 12 in every case.
  switch (selforientation_) {
    case 1: x = 51; break;
    case 3: x = 52; break;
    case 2:
    case 4: x = 7 - f.size.width; break;
    default: break;
  }
  tips_->setFrame({x, 12, f.size.width, f.size.height});
}
