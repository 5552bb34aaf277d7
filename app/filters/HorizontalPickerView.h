// The camera's two-level filter strip: a scrolling row of group icons; tapping a group
// slides its filter icons out between it and the groups after it, tapping a filter
// moves the highlight onto it, tapping the open group closes it. The strip knows
// nothing of filters: the delegate supplies the elements and hears about the picks.
//
// The row lives in three parts inside the scroll view: the left part holds the group
// icons up to the selected one, the middle part the open group's filter icons, the
// right part the remaining group icons.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/frame/QVImageView.h"
#include "app/frame/QVScrollView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class HorizontalPickerView;
class QVFilterIcon;
class QVGroupIcon;


class HorizontalPickerViewDelegate {
 public:
  virtual ~HorizontalPickerViewDelegate() = default;
  virtual int numberOfElementsInHorizontalPickerView(HorizontalPickerView& picker) = 0;
  // {"groupName", "imageName", "selectedName"}
  virtual kit::Value horizontalPickerViewParamOfElementAtIndex(HorizontalPickerView& picker, int index) = 0;
  // true when the user starts dragging the row, false when it comes to rest.
  virtual void horizontalPickerViewDragging(HorizontalPickerView& picker, bool dragging) = 0;
  // A group element was selected (before its filters are loaded).
  virtual void horizontalPickerViewDidSelectElementAtIndex(HorizontalPickerView&, int) {}
  virtual int defaultSelectedElementInHorizontalPickerView(HorizontalPickerView&) { return -1; }
  // The selected group's filters: an array of {"name", "imageName", "isNeedTake"}.
  virtual kit::Value elementsInGroupHorizontalPickerView(HorizontalPickerView&) { return {}; }
  // A filter position was picked; true when accepted (only then the highlight moves).
  virtual bool filterSelectHorizontalPickerViewDidSelect(HorizontalPickerView&, int) { return false; }
};

class HorizontalPickerView : public kit::View, private kit::ScrollViewDelegate {
 public:
  explicit HorizontalPickerView(const kit::Rect& frame);
  ~HorizontalPickerView() override;

  void setDelegate(HorizontalPickerViewDelegate* delegate) { delegate_ = delegate; }

  // Builds the group row once; later calls do nothing until recollectData.
  void collectData();
  // Builds the row again and selects element 0.
  void recollectData();
  // Empties the row now and rebuilds it on the next turn (through the resource queue).
  void reloadData();
  // Reloads the open group's filter icons.
  void reloadMidData() { midDataReLoad(); }
  // Builds the row when needed; marks element 0 alone selected.
  void setGroupImageToFirst();
  // As if the element's icon were tapped.
  void setSelectedGroupIndex(int element);
  // Picks that filter of the open group without animating the highlight.
  void setSelectedFilterIndex(int position);
  // Runs `finish` once a pause matched to the row's position has passed; moves nothing.
  void filmStripStartAnimationWhenFinish(bool opening, std::function<void()> finish);
  // Closes the open group and scrolls back to the start.
  void groupPickInit();

  // Taps on the parts, at a point in the part's own coordinates (the recognisers and
  // simulated taps end here).
  void leftViewTapAt(kit::Point p);
  void rightViewTapAt(kit::Point p);
  void midViewTapAt(kit::Point p);

  // Layout values.
  kit::Size groupFrame{67, 75}, filterFrame{67, 75};
  int groupDistance = 0, filterDistance = 0;
  double screenDistance = 4.0, groupUpDistance = 0, filterUpDistance = 0;
  double speedViewLeft = 0.2, speedViewMid = 0.2, speedViewRight = 0.2, speedViewOffset = 0;
  double speedFilterOffset = 0.2;

  int numberOfElements() const { return numberOfElements_; }
  int selectedIndex() const { return selectedIndex_; }
  int numberOfFilters() const { return numberOfFilters_; }
  bool sameGroupSelect() const { return sameGroupSelect_; }
  bool isAutoPickScheduled() const { return autoPickScheduled_; }
  QVScrollView& scrollView() const { return *scrollView_; }
  kit::View& viewLeft() const { return *left_; }
  kit::View& viewMid() const { return *mid_; }
  kit::View& viewRight() const { return *right_; }
  kit::ImageView& filterSelectView() const { return *highlight_; }
  const std::vector<std::shared_ptr<QVGroupIcon>>& groupIcons() const { return groups_; }
  const std::vector<std::shared_ptr<QVFilterIcon>>& filterIcons() const { return filters_; }

 private:
  void collectDataReselect(bool reselect);
  void leftAndRightViewChange();
  void midDataReLoad();
  void scheduleAutoPick();
  void cancelAutoPick();
  void midViewShow();
  void midViewHidden();
  void selectFilterGroup(int element);
  void viewRightLocation(int j);
  void viewLeftLocation();
  void resetContenSize();
  void widenContentTo(double width);
  void doSelectMidviewAndNumByManul(kit::Point p, int position, bool manual);
  void filterOffsetFilterIndex(double x, int position);
  void setOneFilterOffset(bool toRight, int position);
  void animateScrollTo(double x, double duration, unsigned options, bool edgeRule,
                       std::function<void()> done = nullptr);
  void setPartsTakeTouches(bool on);
  void unselectAllGroups();
  double L() const;
  double M() const;
  double R() const;
  double groupStep() const { return groupFrame.width + groupDistance; }
  double filterStep() const { return filterFrame.width + filterDistance; }
  double groupHomeOffset() const;  // the selected group sd from the left edge
  void after(double seconds, std::function<void()> task);

  // ScrollViewDelegate
  void scrollViewWillBeginDragging(kit::ScrollView&) override;
  void scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(kit::ScrollView&) override;

  HorizontalPickerViewDelegate* delegate_ = nullptr;
  std::shared_ptr<QVImageView> background_;
  std::shared_ptr<QVScrollView> scrollView_;
  std::shared_ptr<kit::View> left_, mid_, right_;
  std::shared_ptr<QVImageView> highlight_;
  std::vector<std::shared_ptr<QVGroupIcon>> groups_;
  std::vector<std::shared_ptr<QVFilterIcon>> filters_;
  int numberOfElements_ = 0;
  int selectedIndex_ = -1;
  int numberOfFilters_ = 0;
  bool sameGroupSelect_ = true;
  bool built_ = false;
  kit::RunLoop::CallId autoPick_{};
  bool autoPickScheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
