// A filter icon of the filter library: the filter's picture in a border, its name and a
// corner mark, with a long press for dragging. QVFilterSettingNormalBtn is the icon of a
// normal group: its mark says new, shown or hidden, a tap reports itself and shows a
// short tip of the new state (twice per state at most). The favourites' icon is in
// QVFilterGroupFavoriteCell.h.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVTips.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace kit {
class ImageView;
class LongPressGestureRecognizer;
class TapGestureRecognizer;
}  // namespace kit
class QVFilterGroupCell;
class QVFilterSettingButton;
class QVImageView;
class QVLabel;

// What the icons report to the box that shows them (the group table).
class QVFilterSettingButtonDelegate {
 public:
  virtual ~QVFilterSettingButtonDelegate() = default;
  // A tap on a normal icon, or on a favourite's cross.
  virtual void didFilterButtonTapped(QVFilterSettingButton& button) {}
  // Every step of a long press on the icon.
  virtual void dragableViewDragWithCloneViewAndTarget(kit::GestureRecognizer& gesture,
                                                      QVFilterSettingButton& button) {}
  // A favourite's reorder ended at another place.
  virtual void moveFilterButtonToIndex(QVFilterSettingButton& button, int index) {}
};

class QVFilterSettingButton : public kit::View {
 public:
  // The key of the wiggle on an icon's layer.
  static constexpr const char* kWiggleKey = "QVWigglingAnimationForFilterIcon";

  // Builds the subviews in the grid frame and the long press; call init() after making
  // it with std::make_shared (the recognisers hold the icon weakly).
  explicit QVFilterSettingButton(const kit::Rect& frame);
  ~QVFilterSettingButton() override;
  virtual void init();

  std::string name() const;
  void setName(const std::string& name);
  // The bundle picture of the filter, the same in every skin.
  void setIconName(const std::string& name);
  void hideBorderView(bool hidden);

  void startWigglingAnimation();
  void stopWigglingAnimation();
  bool isWiggling() const;
  // Turns about its centre from π/100 to −π/100 and back every 0.2 s, for ever.
  static std::shared_ptr<kit::Animation> wigglingAnimation();
  static kit::Size cropSizeBetweenTwoPointsTheTouch(kit::Point p, kit::Point q);
  // Outside the rectangle; points on its edge are inside.
  static bool thePointOutofRectTheRect(kit::Point p, const kit::Rect& r);

  virtual void longPressHandler(kit::GestureRecognizer& gesture) {}

  QVFilterGroupCell* parentDelegate() const { return parentDelegate_; }
  void setParentDelegate(QVFilterGroupCell* cell) { parentDelegate_ = cell; }  // not owned
  QVFilterSettingButtonDelegate* delegate() const { return delegate_; }
  void setDelegate(QVFilterSettingButtonDelegate* d) { delegate_ = d; }  // not owned
  kit::Point originCenter() const { return originCenter_; }
  void setOriginCenter(kit::Point p) { originCenter_ = p; }
  kit::Point updatedCenter() const { return updatedCenter_; }
  void setUpdatedCenter(kit::Point p) { updatedCenter_ = p; }
  kit::Size cropSize() const { return cropSize_; }
  void setCropSize(kit::Size s) { cropSize_ = s; }
  // The filter's place (its factory group and position there).
  int group() const { return group_; }
  void setGroup(int group) { group_ = group; }
  int index() const { return index_; }
  void setIndex(int index) { index_ = index; }

  kit::ImageView* imageView() const { return imageView_.get(); }
  QVImageView* borderView() const { return borderView_.get(); }
  QVImageView* markView() const { return markView_.get(); }
  QVLabel* nameLabel() const { return nameLabel_.get(); }
  kit::LongPressGestureRecognizer* longPress() const { return longPress_.get(); }

 protected:
  // Shows the corner mark of the icon's state; none in the base.
  virtual void updateMarkView() {}

  std::shared_ptr<QVImageView> markView_;

 private:
  std::shared_ptr<kit::ImageView> imageView_;
  std::shared_ptr<QVImageView> borderView_;
  std::shared_ptr<QVLabel> nameLabel_;
  std::shared_ptr<kit::LongPressGestureRecognizer> longPress_;
  QVFilterGroupCell* parentDelegate_ = nullptr;
  QVFilterSettingButtonDelegate* delegate_ = nullptr;
  kit::Point originCenter_, updatedCenter_;
  kit::Size cropSize_;
  int group_ = 0, index_ = 0;
};

class QVFilterSettingNormalBtn : public QVFilterSettingButton, public QVTipsDelegate {
 public:
  using QVFilterSettingButton::QVFilterSettingButton;
  ~QVFilterSettingNormalBtn() override;
  void init() override;

  bool isNew() const { return isNew_; }
  void setIsNew(bool isNew);
  // Shown in the camera (YES) or hidden (NO).
  bool selected() const { return selected_; }
  void setSelected(bool selected);

  void handleTap(kit::GestureRecognizer& gesture);
  void longPressHandler(kit::GestureRecognizer& gesture) override;
  // The tip of the current state ("已打开" / "已关闭") while its counter allows.
  void checkShowTips();
  void tipsWillRemove(QVTips& tips) override;
  QVTips* enableTips() const { return enableTips_.get(); }

 protected:
  void updateMarkView() override;

 private:
  void clearTips();

  bool isNew_ = false, selected_ = true;
  std::shared_ptr<QVTips> enableTips_;
  std::shared_ptr<kit::TapGestureRecognizer> tap_;
};
