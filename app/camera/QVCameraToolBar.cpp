/*
 * Builds the camera bar's buttons, each tagged with its ButtonBit, and sends every touch-up
 * through buttonPressed, which switches on the tag and forwards to the delegate. The group and
 * mode buttons flip a stored flag, disable themselves and hand the delegate a completion from
 * restoreButton that re-enables them with the image for the new state; pressing either first
 * closes the other if it is open, by running buttonPressed on it. The mask setters walk the
 * buttons through forEachButton. setOtherApp creates or removes the back button, and
 * updateButtonsPos hides and moves the others to match.
 */
#include "app/camera/QVCameraToolBar.h"

#include "app/frame/QVButton.h"
#include "app/frame/QVNotifyButton.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"

namespace {

constexpr int kGroupOpenedCounter = 61;  // statistics: the filter-group strip opened
const kit::Rect kGroupFrame{210, 2, 50, 50};
// In send-back mode the settings button at x 263 is hidden and the group button moves next to that
// place.
const kit::Rect kGroupFrameSendBack{260, 2, 50, 50};
constexpr const char* kPhotoNormal = "cam_photo_normal.png";
constexpr const char* kPhotoHighlight = "cam_photo_highlight.png";
// Also the first frame of the numbered series that setAntiShakeStableDuration builds, where k = 1
// gives this same name.
constexpr const char* kAntiShakeFirst = "cam_antishaking_1.png";

}  // namespace

QVCameraToolBar::QVCameraToolBar(kit::Point offset)
    : QVImageView(kit::Rect(offset.x, offset.y, kWidth, kHeight)) {
  setImageName("bottom_background.png");
  setUserInteractionEnabled(true);
  btnAlbum_ = makeButton({7, 2, 50, 50}, kAlbum, "cam_album_normal.png", "cam_album_highlight.png");
  btnPhoto_ = makeButton({125, 9, 70, 40}, kPhoto, kPhotoNormal, kPhotoHighlight);
  btnGroup_ = makeButton(kGroupFrame, kGroup, "group_normal.png", "group_normal.png");
  // Built by hand because makeButton only makes plain QVButtons; forEachButton converts
  // btnSetting_.get() to QVButton*, so a QVNotifyButton is a QVButton and the static_cast in the
  // handler holds.
  btnSetting_ = std::make_shared<QVNotifyButton>(kit::Rect(263, 2, 50, 50), 0);
  btnSetting_->setImageName("cam_setting_normal.png", 0);
  btnSetting_->setImageName("cam_setting_highlight.png", 1);
  btnSetting_->setTag(kSetting);
  btnSetting_->addTarget(this, [this](kit::Control& c, const kit::Event*) {
    buttonPressed(static_cast<QVButton&>(c));
  }, kit::ControlEventTouchUpInside);
  addSubview(btnSetting_);
  // The mode button starts hidden; only its press logic and images are set up here.
  btnMode_ = makeButton({60, 2, 50, 50}, kMode, "mode_normal.png", "mode_normal.png");
  btnMode_->setHidden(true);
  setAntiShakeMode(false);
}

// Normal image goes to state 0 and highlighted to state 1; the button is tagged, routed to
// buttonPressed on touch-up-inside and added as a subview, and the bar keeps the returned pointer.
std::shared_ptr<QVButton> QVCameraToolBar::makeButton(const kit::Rect& frame, int tag,
                                                      const char* normal, const char* highlight) {
  auto button = std::make_shared<QVButton>(frame);
  button->setImageName(normal, 0);
  button->setImageName(highlight, 1);
  button->setTag(tag);
  button->addTarget(this, [this](kit::Control& c, const kit::Event*) {
    buttonPressed(static_cast<QVButton&>(c));
  }, kit::ControlEventTouchUpInside);
  addSubview(button);
  return button;
}

std::function<void()> QVCameraToolBar::restoreButton(QVButton& button, const char* image) {
  // shared_from_this needs the button to be owned by a shared_ptr, as every button made here is;
  // the weak copy lets a late completion do nothing once the button is gone.
  std::weak_ptr<QVButton> weak = std::static_pointer_cast<QVButton>(button.shared_from_this());
  // Copied into a std::string so the completion does not depend on the caller's pointer.
  std::string name = image;
  return [weak, name] {
    auto b = weak.lock();
    if (!b) return;
    b->setEnabled(true);
    b->setImageName(name, 0);
    b->setImageName(name, 1);
  };
}

void QVCameraToolBar::buttonPressed(QVButton& button) {
  switch (button.tag()) {
    case kAlbum:
      if (delegate_) delegate_->btnAlbumPressed(button);
      break;
    case kPhoto:
      if (delegate_) delegate_->btnPhotoPressed(button);
      break;
    case kSetting:
      if (delegate_) delegate_->btnSettingPressed(button);
      break;
    case kBack:
      if (delegate_) delegate_->btnBackPressed(button);
      break;
    // The flag flips before the delegate is called, so groupPressed() already reports the new
    // state inside btnGroupPressed, and the button stays disabled until the delegate runs
    // `finish`.
    case kGroup: {
      if (modePressed_) setModePressed(false);
      button.setEnabled(false);
      std::function<void()> finish;
      if (groupPressed_) {
        groupPressed_ = false;
        finish = restoreButton(button, "group_normal.png");
      } else {
        // Counted only when the strip opens, not when it closes.
        Statistics::instance().getStatRecorderByID(kGroupOpenedCounter)->addCount();
        groupPressed_ = true;
        finish = restoreButton(button, "group_pressed.png");
      }
      // Without a delegate the completion is never run and the button stays disabled.
      if (delegate_) delegate_->btnGroupPressed(button, std::move(finish));
      break;
    }
    case kMode: {
      if (groupPressed_) setGroupPressed(false);
      button.setEnabled(false);
      modePressed_ = !modePressed_;
      // Image from the new state: closed to open shows mode_pressed.png, open to closed shows
      // mode_normal.png.
      auto finish = restoreButton(button, modePressed_ ? "mode_pressed.png" : "mode_normal.png");
      if (delegate_) delegate_->btnModePressed(button, std::move(finish));
      break;
    }
    default:
      break;
  }
}

// A button is touched only when its bit is in the mask and it exists; the back button is null
// outside send-back mode. Mask kAlbum | kPhoto = 3 reaches two buttons, and mask 0 reaches none.
void QVCameraToolBar::forEachButton(int mask, const std::function<void(QVButton&)>& apply) {
  const std::pair<int, QVButton*> buttons[] = {
      {kAlbum, btnAlbum_.get()}, {kPhoto, btnPhoto_.get()},  {kGroup, btnGroup_.get()},
      {kSetting, btnSetting_.get()}, {kBack, btnBack_.get()}, {kMode, btnMode_.get()}};
  for (auto& [bit, button] : buttons)
    if ((mask & bit) && button) apply(*button);
}

void QVCameraToolBar::setButtonAlpha(int mask, double alpha) {
  forEachButton(mask, [alpha](QVButton& b) { b.setAlpha(alpha); });
}

void QVCameraToolBar::setButtonHidden(int mask, bool hidden) {
  forEachButton(mask, [hidden](QVButton& b) { b.setHidden(hidden); });
}

// Only user interaction changes; the control's enabled flag, which group and mode presses switch,
// is left alone.
void QVCameraToolBar::setButtonEnabled(int mask, bool enabled) {
  forEachButton(mask, [enabled](QVButton& b) { b.setUserInteractionEnabled(enabled); });
}

void QVCameraToolBar::setButtonHighlight(int mask, bool highlight) {
  if (mask & kAlbum)
    btnAlbum_->setImageName(highlight ? "cam_album_highlight.png" : "cam_album_normal.png", 0);
}

void QVCameraToolBar::highlightPhotoBtn(bool highlight) {
  btnPhoto_->setImageName(highlight ? kPhotoHighlight : kPhotoNormal, 0);
  // The highlighted state keeps the highlight image whatever `highlight` is.
  btnPhoto_->setImageName(kPhotoHighlight, 1);
}

void QVCameraToolBar::setGroupPressed(bool pressed) {
  // Goes through buttonPressed, so a programmatic change disables the button, counts statistics
  // and calls the delegate exactly as a tap would.
  if (pressed != groupPressed_) buttonPressed(*btnGroup_);
}

void QVCameraToolBar::setModePressed(bool pressed) {
  if (pressed != modePressed_) buttonPressed(*btnMode_);
}

void QVCameraToolBar::setOtherApp(bool otherApp) {
  // Creates the back button only when it is absent, so repeated calls never add a second one.
  if (otherApp && !btnBack_) {
    btnBack_ = makeButton({10, 3, 50, 50}, kBack, "cross_normal.png", "cross_highlight.png");
  } else if (!otherApp && btnBack_) {
    btnBack_->removeFromSuperview();
    btnBack_.reset();
  }
  // Stored before updateButtonsPos, which reads otherApp_.
  otherApp_ = otherApp;
  updateButtonsPos();
}

void QVCameraToolBar::updateButtonsPos() {
  btnAlbum_->setHidden(otherApp_);
  btnSetting_->setHidden(otherApp_);
  if (btnBack_) btnBack_->setHidden(!otherApp_);
  btnGroup_->setFrame(otherApp_ ? kGroupFrameSendBack : kGroupFrame);
}

void QVCameraToolBar::setPhotoImages(const char* normal, const char* highlight,
                                     const char* disable) {
  btnPhoto_->setImageName(normal, 0);
  btnPhoto_->setImageName(highlight, 1);
  // A null `disable` leaves whatever state-2 image the shutter already has.
  if (disable) btnPhoto_->setImageName(disable, 2);
}

void QVCameraToolBar::setAntiShakeMode(bool on) {
  if (on) setPhotoImages("cam_antishaking_normal.png", kAntiShakeFirst, nullptr);
  else setPhotoImages(kPhotoNormal, kPhotoHighlight, nullptr);
}

void QVCameraToolBar::setAntiShakeModeStatus1() {
  setPhotoImages(kAntiShakeFirst, kAntiShakeFirst, nullptr);
}

void QVCameraToolBar::setAntiShakeStableDuration(double seconds) {
  // From 3 s on the shutter keeps its current images.
  if (seconds >= 3.0) return;
  // Half-second steps from 1: 0.3 gives 1, 1.2 gives int(2.4) + 1 = 3, 2.9 gives int(5.8) + 1 = 6;
  // negative values also give 1.
  int k = seconds < 0.5 ? 1 : int(seconds / 0.5) + 1;
  std::string name = "cam_antishaking_" + std::to_string(k) + ".png";
  // The same frame in all three states, so pressing or disabling the shutter does not change the
  // countdown image.
  setPhotoImages(name.c_str(), name.c_str(), name.c_str());
}
