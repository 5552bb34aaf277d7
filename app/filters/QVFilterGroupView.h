// The filter picker above the camera's (or the filter tool's) tool bar: a panel that
// slides up with the filter strip, the picked filter's name while it is closed, and a
// tip for filters whose look is seen only after the shot (at most three times a kind).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/base/SettingKeys.h"
#include "app/filters/HorizontalPickerView.h"
#include "app/filters/QVFilterControl.h"
#include "app/frame/QVNotTouchView.h"
#include "app/frame/QVTips.h"

class QVFilterLabel;
class QVFilterTips;

class QVFilterGroupViewDelegate {
 public:
  virtual ~QVFilterGroupViewDelegate() = default;
  // The picked filter index (0: the unfiltered photo).
  virtual void switchFilterWithIndex(int index) = 0;
  // true when the user starts dragging the strip, false when it comes to rest.
  virtual void selectingGroup(bool) {}
};

class QVFilterGroupView : public QVNotTouchView,
                          public HorizontalPickerViewDelegate,
                          public QVFilterControlDelegate,
                          public QVTipsDelegate {
 public:
  static constexpr const char* kTipsKey = setting::kFilterTips.name;

  QVFilterGroupView(int photoPhase, const kit::Rect& frame);
  // A 320 x 135 picker whose closed strip sits at `offset` (the frame starts 35 higher).
  static std::shared_ptr<QVFilterGroupView> initWithPhaseAndOffset(int photoPhase, kit::Point offset);
  ~QVFilterGroupView() override;

  void setDelegate(QVFilterGroupViewDelegate* delegate) { delegate_ = delegate; }
  void switchFilterGroupWithAnimationWhenFinish(bool open, bool animated, std::function<void()> finish);
  void setActive(bool active);
  void setFilterLabelHidden(bool hidden);
  int getSelectedFilter() const { return control_->getCurrentFilterID(); }
  int getSelectedFilterIndex() const { return control_->getCurrentFilterIndex(); }
  bool hasFilter() const { return control_->hasFilter(); }
  void reset() { strip_->groupPickInit(); }
  void randomFilterSelect() { control_->randomFilterSelect(); }
  void refreshGroupFilterIcons() { strip_->reloadMidData(); }
  void cameraToFrontWhenZipai() {}
  // The last name reported by a pick.
  static std::string GetFilterName();

  HorizontalPickerView& strip() const { return *strip_; }
  QVFilterLabel& filterLabel() const { return *label_; }
  kit::View& container() const { return *container_; }
  QVFilterControl& control() const { return *control_; }
  QVFilterTips* currentTips() const { return tips_.get(); }

  // HorizontalPickerViewDelegate
  int numberOfElementsInHorizontalPickerView(HorizontalPickerView&) override;
  kit::Value horizontalPickerViewParamOfElementAtIndex(HorizontalPickerView&, int index) override;
  void horizontalPickerViewDragging(HorizontalPickerView&, bool dragging) override;
  void horizontalPickerViewDidSelectElementAtIndex(HorizontalPickerView&, int index) override;
  kit::Value elementsInGroupHorizontalPickerView(HorizontalPickerView&) override;
  bool filterSelectHorizontalPickerViewDidSelect(HorizontalPickerView&, int position) override;

  // QVFilterControlDelegate
  void switchFilterWithNameWithType(int index, const std::string& name, bool live) override;
  void selectingGroup(bool dragging) override;
  void notifyViewDataChanged() override;

  // QVTipsDelegate
  void tipsWillRemove(QVTips& tips) override;
  void clearTips();

 private:
  void showTipForFilter(int index);

  std::unique_ptr<QVFilterControl> control_;
  std::shared_ptr<QVNotTouchView> container_;
  std::shared_ptr<HorizontalPickerView> strip_;
  std::shared_ptr<QVFilterLabel> label_;
  std::shared_ptr<QVFilterTips> tips_;
  QVFilterGroupViewDelegate* delegate_ = nullptr;
  bool active_ = false;
};
