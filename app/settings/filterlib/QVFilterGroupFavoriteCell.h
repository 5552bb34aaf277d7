// The favourites' box and its icons. A favourite carries a cross that removes it; a long
// press lifts it and lets the finger drag it to another place while the icons between
// its place and the one it reaches shift one place towards the gap. Places found while
// the finger moves are computed 0.2 s later; when the press ends (or the finger leaves
// the box, which cancels it) the icon settles at the last computed place and the box's
// delegate hears one move from the icon's position at the start of the press.
#pragma once

#include <memory>
#include <string>

#include "app/settings/filterlib/QVFilterGroupCell.h"

class QVFilterSettingFavoriteBtn : public QVFilterSettingButton {
 public:
  using QVFilterSettingButton::QVFilterSettingButton;
  void init() override;

  // Its position in the favourites when the box was built, and where it will be when
  // the press ends.
  int curIndex() const { return curIndex_; }
  void setCurIndex(int i) { curIndex_ = i; }
  int updatedIndex() const { return updatedIndex_; }
  void setUpdatedIndex(int i) { updatedIndex_ = i; }

  // A tap on the cross.
  void handleTap(kit::GestureRecognizer& gesture);
  void longPressHandler(kit::GestureRecognizer& gesture) override;
  // The press ended or was cancelled: the icon settles, the wiggles stop, the move is
  // committed.
  void handleWithFinishingGeseture(kit::GestureRecognizer& gesture);

  // A 25-point strip through the icon's present centre, as high as its frame.
  kit::Rect makeRTCenterRect() const;
  // Whether `r` covers the left part of the icon (or the right part, reaching 15 points
  // beyond its right edge) by enough.
  bool theRectIsAtMyLeftSide(const kit::Rect& r) const;
  bool theRectIsAtMyRightSide(const kit::Rect& r) const;

 protected:
  void updateMarkView() override;

 private:
  std::shared_ptr<kit::TapGestureRecognizer> crossTap_;
  int curIndex_ = 0, updatedIndex_ = 0;
};

// One pending rearrangement: the dragged icon, the icon whose place it takes, and
// whether that place lies before the dragged icon's in reading order. Weak: a
// computation that runs after the box was rebuilt finds its icons gone.
struct VLWrappedObject {
  std::weak_ptr<QVFilterSettingFavoriteBtn> myView;
  std::weak_ptr<QVFilterSettingFavoriteBtn> beginIcon;
  bool atLeftSide = false;
};

class QVFilterGroupFavoriteCell : public QVFilterGroupCell {
 public:
  explicit QVFilterGroupFavoriteCell(const std::string& reuseIdentifier = "QVFilterGroupCell");
  ~QVFilterGroupFavoriteCell() override;

  std::shared_ptr<QVFilterSettingButton> getIconFromInfoWithIndex(const QVFilterInfo& record, int i) override;
  std::string getEmptyTipsString() override;
  std::shared_ptr<QVImageView> getOperationTips() override;

  // x / w + (y / h) × 4 of the icon's frame, truncated.
  int filterIconAbsolutePositionInCell(const QVFilterSettingButton& icon) const;
  // Whether the dragged icon has reached the free place after the last icon.
  bool selectedIconAtTail(const QVFilterSettingButton& icon) const;

  // Looks for the icon whose place the dragged one is reaching and schedules the
  // rearrangement 0.2 s later; with need NO drops the scheduled ones.
  void startLayoutIfNeededNeed(QVFilterSettingButton& icon, bool need) override;
  void layoutCellIconsWithAnimation(const VLWrappedObject& wrapped);
  // The icons' new places (updatedCenter) and the dragged icon's; false when none moved.
  bool calcIconsLayoutInLogic(const VLWrappedObject& wrapped);
  void startCellIconsAnimation(QVFilterSettingFavoriteBtn& dragged);
  void stopLayoutWithAdditional(QVFilterSettingButton* icon) override;

  const VLWrappedObject& wrapped() const { return myWrapped_; }

 private:
  VLWrappedObject myWrapped_;
};
