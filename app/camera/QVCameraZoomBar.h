// The vertical zoom slider at the right edge of the preview. It maps between a knob
// position and a zoom value and reports drags of the knob; the zooming itself, and
// moving the knob by setValue, belong to its delegate. Shown, it hides itself 4 s after
// it was last shown.
#pragma once

#include <functional>
#include <memory>

#include "app/services/QVNavigator.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVCameraZoomBarDelegate {
 public:
  virtual ~QVCameraZoomBarDelegate() = default;
  virtual void zoomControlChanged(double value) = 0;
};

class QVCameraZoomBar : public kit::View {
 public:
  static constexpr double kHideDelay = 4.0;

  explicit QVCameraZoomBar(const kit::Rect& frame);
  ~QVCameraZoomBar() override;

  // Plain stores: they do not move the knob.
  void setMinValue(double v) { minValue_ = v; }
  double minValue() const { return minValue_; }
  void setMaxValue(double v) { maxValue_ = v; }
  double maxValue() const { return maxValue_; }
  // Moves the knob's centre to the value's height (unclamped) and stores the value.
  void setValue(double v);
  double value() const { return value_; }

  // Showing (re)starts the 4 s hide timer; hiding cancels it.
  void setHidden(bool hidden) override;
  // The hide at the end of the timer.
  void delayHidden();
  bool hidePending() const { return hidePending_; }

  double valueToY(double v) const;
  // Always within [min, max]: the height is first clamped to the knob's travel.
  double yToValue(double y) const;
  // The distance from the bottom, clamped to [knob height / 2, height − knob height / 2].
  double adjustYInRange(double distanceFromBottom) const;
  void sliderPressed(bool pressed);

  void setDelegate(QVCameraZoomBarDelegate* delegate) { delegate_ = delegate; }
  QVCameraZoomBarDelegate* delegate() const { return delegate_; }
  kit::ImageView* background() const { return background_.get(); }
  kit::ImageView* slider() const { return slider_.get(); }
  bool dragSlider() const { return dragSlider_; }

  // How a drag reaches the root pager (the navigator's setRootPaging): paging is
  // switched off while the knob is dragged. The camera page hands its navigator on;
  // without one, drags only zoom.
  void setNavigator(std::weak_ptr<QVNavigator> navigator) { navigator_ = std::move(navigator); }

  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesMoved(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesCancelled(const kit::TouchList& touches, const kit::Event& event) override;

 private:
  void endDrag(const kit::TouchList& touches);
  double knobHeight() const;
  void setRootPaging(bool enabled);

  std::weak_ptr<QVNavigator> navigator_;
  std::shared_ptr<kit::ImageView> background_;
  std::shared_ptr<kit::ImageView> slider_;
  bool dragSlider_ = false;
  QVCameraZoomBarDelegate* delegate_ = nullptr;
  double minValue_ = 0.0, maxValue_ = 10.0, value_ = 1.0;
  kit::RunLoop::CallId hideCall_{};
  bool hidePending_ = false;
};
