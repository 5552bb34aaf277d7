// The camera page's bottom bar: album, shutter, filter-group, settings (with the notice
// dot), back-to-the-chat-app and shooting-mode buttons. It reports presses to its
// delegate and keeps only the open/closed state of the group strip and the mode bar
// (which exclude each other) and whether the camera works for the chat app (send-back).
#pragma once

#include <functional>
#include <memory>

#include "app/frame/QVImageView.h"

class QVButton;
class QVNotifyButton;

class QVCameraToolBarDelegate {
 public:
  virtual ~QVCameraToolBarDelegate() = default;
  virtual void btnAlbumPressed(QVButton& button) = 0;
  virtual void btnPhotoPressed(QVButton& button) = 0;
  // `doWhenFinish` must run once the strip's opening or closing animation has ended: it
  // re-enables the button and shows its open or closed images.
  virtual void btnGroupPressed(QVButton& button, std::function<void()> doWhenFinish) = 0;
  virtual void btnSettingPressed(QVButton& button) = 0;
  virtual void btnBackPressed(QVButton& button) = 0;
  virtual void btnModePressed(QVButton& button, std::function<void()> doWhenFinish) = 0;
};

class QVCameraToolBar : public QVImageView {
 public:
  // Button tags, also their bits in the masks of setButtonAlpha and its siblings.
  enum ButtonBit : int {
    kAlbum = 1, kPhoto = 2, kGroup = 4, kSetting = 8, kBack = 16, kMode = 32
  };
  static constexpr double kWidth = 320, kHeight = 54;

  explicit QVCameraToolBar(kit::Point offset);

  // Dispatches a press by the button's tag.
  void buttonPressed(QVButton& button);

  void setButtonAlpha(int mask, double alpha);
  void setButtonHidden(int mask, bool hidden);
  // User interaction on or off.
  void setButtonEnabled(int mask, bool enabled);
  // Only the album bit counts: its normal image becomes the highlighted one (or back).
  void setButtonHighlight(int mask, bool highlight);
  void setButtonPressed(int mask, bool pressed) {}
  void highlightPhotoBtn(bool highlight);

  // Open or close through the delegate when the value differs; equal values do nothing.
  void setGroupPressed(bool pressed);
  void setModePressed(bool pressed);
  // Send-back mode: a back button in place of album and settings.
  void setOtherApp(bool otherApp);
  void updateButtonsPos();

  void setAntiShakeMode(bool on);
  void setAntiShakeModeStatus1();
  void setAntiShakeStableDuration(double seconds);

  bool otherApp() const { return otherApp_; }
  bool exitForOtherApp() const { return exitForOtherApp_; }
  void setExitForOtherApp(bool exit) { exitForOtherApp_ = exit; }
  bool groupPressed() const { return groupPressed_; }
  bool modePressed() const { return modePressed_; }
  void setDelegate(QVCameraToolBarDelegate* delegate) { delegate_ = delegate; }
  QVCameraToolBarDelegate* delegate() const { return delegate_; }

  QVButton* btnAlbum() const { return btnAlbum_.get(); }
  QVButton* btnPhoto() const { return btnPhoto_.get(); }
  QVButton* btnGroup() const { return btnGroup_.get(); }
  QVNotifyButton* btnSetting() const { return btnSetting_.get(); }
  QVButton* btnBack() const { return btnBack_.get(); }
  QVButton* btnMode() const { return btnMode_.get(); }

 private:
  std::shared_ptr<QVButton> makeButton(const kit::Rect& frame, int tag, const char* normal,
                                       const char* highlight);
  void forEachButton(int mask, const std::function<void(QVButton&)>& apply);
  void setPhotoImages(const char* normal, const char* highlight, const char* disable);
  // A completion that re-enables `button` and shows `image` in its normal and
  // highlighted states.
  std::function<void()> restoreButton(QVButton& button, const char* image);

  std::shared_ptr<QVButton> btnAlbum_, btnPhoto_, btnGroup_, btnBack_, btnMode_;
  std::shared_ptr<QVNotifyButton> btnSetting_;
  QVCameraToolBarDelegate* delegate_ = nullptr;
  bool groupPressed_ = false;
  bool modePressed_ = false;
  bool otherApp_ = false;
  bool exitForOtherApp_ = false;
};
