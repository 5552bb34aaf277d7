// The share bar: a scrolling row of share-target buttons over a skinned strip. Each
// button's picture says whether its service is ready (the messenger or chat app able to
// take a message, a network account logged in, a system Twitter account); every tap is
// forwarded to the owner, whatever the picture. Taps on the three app-message buttons
// also add a share statistic once the owner has handled them. Refreshing the network
// buttons commits pending logouts first.
#pragma once

#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class PhotoShareControl;
class QVImageView;

namespace kit {
class Button;
}

// Every operation is required.
class PhotoShareControlProtocol {
 public:
  virtual ~PhotoShareControlProtocol() = default;
  virtual void messageYomiShare(PhotoShareControl& bar) = 0;
  virtual void messageTovanuShare(PhotoShareControl& bar) = 0;
  virtual void messageTovanuTimelineShare(PhotoShareControl& bar) = 0;
  virtual void weiboYomiShare(PhotoShareControl& bar) = 0;
  virtual void weiboSinaShare(PhotoShareControl& bar) = 0;
  virtual void TessalyShare(PhotoShareControl& bar) = 0;
  virtual void RenRenShare(PhotoShareControl& bar) = 0;
  virtual void DoubanShare(PhotoShareControl& bar) = 0;
  virtual void TwitterShare(PhotoShareControl& bar) = 0;
  virtual void FacebookShare(PhotoShareControl& bar) = 0;
  virtual void ShareScrollBeginDrag() = 0;
  virtual void ShareScrollEndDecelerate() = 0;
};

class PhotoShareControl : public kit::View, public kit::ScrollViewDelegate {
 public:
  static constexpr double kButtonWidth = 67;
  static constexpr double kButtonHeight = 70;
  static constexpr double kButtonTop = 30;
  static constexpr double kFirstRefreshDelay = 0.1;
  static constexpr double kSecondRefreshDelay = 0.3;

  // Builds the bar at once (the owner passes 320 x 100).
  static std::shared_ptr<PhotoShareControl> make(const kit::Rect& frame);
  ~PhotoShareControl() override;

  void reloadButtonStatus();
  // The messenger after 0.1 s, the chat buttons after 0.3 s, the network buttons now.
  void reloadButtonStatusDelayed();
  void reloadYomiButton();
  void reloadTovanuButton();
  void reloadWeiboBtns();

  // The row, made on first use.
  kit::ScrollView* scrollView();
  QVImageView* backgroud() const { return backgroud_.get(); }
  PhotoShareControlProtocol* delegate() const { return delegate_; }
  void setDelegate(PhotoShareControlProtocol* delegate) { delegate_ = delegate; }

  // The buttons by share service code 1..10 (null when this bar has none for it).
  kit::Button* buttonForService(int code) const;

  void scrollViewWillBeginDragging(kit::ScrollView&) override;
  void scrollViewDidEndDecelerating(kit::ScrollView&) override;

 protected:
  explicit PhotoShareControl(const kit::Rect& frame);
  // Builds the background, the row and the buttons.
  virtual void appearenceInit();
  void addBackgroundAndRow();
  void addButton(int code, double x);

 private:
  void buttonPressed(int code);
  void setPicture(int code, bool ready);

  std::shared_ptr<QVImageView> backgroud_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<kit::Button> buttons_[11];
  PhotoShareControlProtocol* delegate_ = nullptr;
};

// The tip page's bar: Sina Weibo, messenger, chat and microblog only.
class PhotoShareControlForSkill : public PhotoShareControl {
 public:
  static std::shared_ptr<PhotoShareControlForSkill> make(const kit::Rect& frame);

 protected:
  using PhotoShareControl::PhotoShareControl;
  void appearenceInit() override;
};
