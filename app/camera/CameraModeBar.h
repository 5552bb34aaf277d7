// The strip of the four shooting modes (1 normal, 2 countdown, 3 night, 4 auto) that
// slides up above the tool bar. The selected mode's button shows its selected look (its
// disabled state); what a mode does to the camera is the delegate's business.
#pragma once

#include <functional>
#include <memory>

#include "app/frame/QVNotTouchView.h"

class QVButton;

class CameraModeBarDelegate {
 public:
  virtual ~CameraModeBarDelegate() = default;
  virtual void modeSelected(int mode) = 0;
};

class CameraModeBar : public QVNotTouchView {
 public:
  static constexpr double kHeight = 54;

  // Starts closed (the strip sits below the bar's clipped bounds), mode 1 selected.
  CameraModeBar(const kit::Rect& frame, CameraModeBarDelegate* delegate);

  void buttonPressed(QVButton& button);
  // Modes 1..4 select their button; any value is stored and reported.
  void selectModeAndFrame(int mode, const kit::Rect& frame);
  int getCameraMode() const { return selectedMode_; }
  // Slides the strip in or out in 0.25 s, then runs `doWhenFinish`.
  void switchModeBar(bool show, std::function<void()> doWhenFinish);

  void setModeDelegate(CameraModeBarDelegate* delegate) { modeDelegate_ = delegate; }
  CameraModeBarDelegate* modeDelegate() const { return modeDelegate_; }
  kit::View* container() const { return container_.get(); }
  QVButton* button(int mode) const;

 private:
  std::shared_ptr<kit::View> container_;
  std::shared_ptr<QVButton> buttons_[4];
  int selectedMode_ = 1;
  CameraModeBarDelegate* modeDelegate_;
};
