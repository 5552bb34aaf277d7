/*
 * Loads state images lazily. The normal image is set as soon as its name arrives. The pressed and
 * disabled images wait for otherStateLoaded_, which the first touch-down turns on.
 * updateButtonState is the one loader, filtered by flag and by which names are set. setEnabled
 * goes around the gate for the disabled image.
 */
#include "app/frame/QVButton.h"

QVButton::QVButton(const kit::Rect& frame) : kit::Button(frame) { initview(); }

void QVButton::initview() {
  // Registered by the constructor, so every QVButton loads its other states on its first
  // touch-down.
  addTarget(this, [this](kit::Control&, const kit::Event*) { touchDown(); },
            kit::ControlEventTouchDown);
}

std::shared_ptr<QVButton> QVButton::buttonWithFrame(const kit::Rect& frame,
                                                    const std::optional<std::string>& normal,
                                                    const std::optional<std::string>& highlight,
                                                    const std::optional<std::string>& disable) {
  auto button = std::make_shared<QVButton>(frame);
  // Only the normal name goes through setImageName. The others are stored directly, so no image is
  // loaded for them yet.
  if (normal) button->setImageName(*normal, 0);
  button->highlightName_ = highlight;
  button->disableName_ = disable;
  return button;
}

void QVButton::setImageName(const std::string& name, int state) {
  switch (state) {
    case 0:
      normalName_ = name;
      updateButtonState(kNormalFlag);
      break;
    case 1:
      highlightName_ = name;
      updateButtonState(kHighlightFlag);
      break;
    case 2:
      disableName_ = name;
      updateButtonState(kDisableFlag);
      break;
    default:
      break;
  }
}

void QVButton::updateButtonState(unsigned flags) {
  if ((flags & kNormalFlag) && normalName_)
    setImage(QVSkinFactory::getResourceImage(*normalName_), kit::ControlStateNormal);
  // Until the first touch, the highlight and disabled names are kept but not loaded, even on a
  // skin change.
  if (!otherStateLoaded_) return;
  if ((flags & kHighlightFlag) && highlightName_)
    setImage(QVSkinFactory::getResourceImage(*highlightName_), kit::ControlStateHighlighted);
  if ((flags & kDisableFlag) && disableName_)
    setImage(QVSkinFactory::getResourceImage(*disableName_), kit::ControlStateDisabled);
}

void QVButton::touchDown() {
  // Runs only once; later touches return here.
  if (otherStateLoaded_) return;
  otherStateLoaded_ = true;
  updateButtonState(kHighlightFlag | kDisableFlag);
}

void QVButton::setEnabled(bool enabled) {
  kit::Button::setEnabled(enabled);
  // Sets the disabled image on every call, enabling or disabling, whatever the touch flag says.
  if (disableName_)
    setImage(QVSkinFactory::getResourceImage(*disableName_), kit::ControlStateDisabled);
}

void QVButton::updateSkin() { updateButtonState(kNormalFlag | kHighlightFlag | kDisableFlag); }
