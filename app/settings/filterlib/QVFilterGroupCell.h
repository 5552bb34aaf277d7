// The open box of a normal filter group: one icon per filter, four to a row, sized to
// its rows; a text when the group is empty and, the first two times, a guide when it is
// not. Its icons can wiggle, and shift one place to close or reopen the gap of an icon
// dragged out of the box. QVFilterGroupFavoriteCell is the favourites' box.
//
// Grid (points): icon i has the frame (6 + (i mod 4) × 72, 6 + (i div 4) × 79, 72, 79);
// a box of n icons is max(79, rows × 79 + 10) high and 294 wide.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/SettingKeys.h"
#include "app/settings/filterlib/QVFilterManagerAdapter.h"
#include "app/settings/filterlib/QVFilterSettingButton.h"
#include "platform/ui/TableView.h"

class QVImageView;
class QVLabel;

class QVFilterGroupCell : public kit::TableViewCell {
 public:
  static constexpr double kWidth = 294;
  static constexpr double kIconWidth = 72, kIconHeight = 79, kMargin = 6;

  explicit QVFilterGroupCell(const std::string& reuseIdentifier = "QVFilterGroupCell");
  ~QVFilterGroupCell() override;

  // Replaces the icons with one per record, resizes the box, and adds the empty text or,
  // 0.32 s later, the guide.
  void setContentWithArray(const std::vector<QVFilterInfo>& records);
  static double heightWithContent(const std::vector<QVFilterInfo>& records);
  static kit::Rect getFrameByIndex(int index);
  // A new icon for the record at grid place i.
  virtual std::shared_ptr<QVFilterSettingButton> getIconFromInfoWithIndex(const QVFilterInfo& record, int i);

  // Given to every icon, now and later (the table sets it after the box was filled).
  void setCellDelegate(QVFilterSettingButtonDelegate* delegate);
  QVFilterSettingButtonDelegate* cellDelegate() const { return cellDelegate_; }
  // With remove, drops the icon from the list (the caller takes it out of the view).
  void updateCellWithContentToRemove(QVFilterSettingButton& icon, bool remove);
  const std::vector<std::shared_ptr<QVFilterSettingButton>>& iconArray() const { return iconArray_; }

  // The empty-group text, on one centred line when it fits, else wrapped inside the
  // bounds inset by 40 on both sides.
  std::shared_ptr<QVLabel> getEmptyTips();
  virtual std::string getEmptyTipsString();
  QVLabel* emptyTips() const { return emptyTips_.get(); }
  // The guide of this kind of box while its counter allows (the counter goes up), else null.
  virtual std::shared_ptr<QVImageView> getOperationTips();
  // Shows that guide near the top for 1.5 s, then fades it out over 0.7 s.
  void showOperationTips();

  // Starts the icons' wiggles staggered by 0.06 s in groups of five, or stops them all.
  void startWigglingNow(bool wiggle);
  // Moves every shown icon standing at or after `origin` one place back (backTo NO,
  // closing a gap there) or forward (backTo YES, reopening it).
  void layoutIconsWithOriginBackToWithAnimotion(kit::Point origin, bool backTo, bool animated);
  // The favourites' reorder; nothing in a normal box.
  virtual void startLayoutIfNeededNeed(QVFilterSettingButton& icon, bool need) {}
  virtual void stopLayoutWithAdditional(QVFilterSettingButton* icon) {}

  void setShowTopBorder(bool on);
  void setShowBottomBorder(bool on);
  void setShowLeftBorder(bool on);
  void setShowRightBorder(bool on);
  bool showTopBorder() const { return showTop_; }
  bool showBottomBorder() const { return showBottom_; }
  bool showLeftBorder() const { return showLeft_; }
  bool showRightBorder() const { return showRight_; }

  // Where a point stands along the grid read row by row.
  double readingPosition(kit::Point p) const;

  void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

 protected:
  // The icons of the box that take part in wiggles and shifts, in subview order.
  template <class Icon = QVFilterSettingButton>
  std::vector<std::shared_ptr<Icon>> liveIcons() const {
    std::vector<std::shared_ptr<Icon>> out;
    for (const auto& v : subviews())
      if (auto icon = std::dynamic_pointer_cast<Icon>(v); icon && icon->isUserInteractionEnabled())
        out.push_back(icon);
    return out;
  }
  // The guide `make` builds while the setting `key` is at most 1; counts the showing.
  static std::shared_ptr<QVImageView> guideWhileCounted(const SettingKey<int>& key,
                                                        std::shared_ptr<QVImageView> (*make)());

 private:
  std::vector<std::shared_ptr<QVFilterSettingButton>> iconArray_;
  std::shared_ptr<QVLabel> emptyTips_;
  QVFilterSettingButtonDelegate* cellDelegate_ = nullptr;
  bool showTop_ = false, showBottom_ = false, showLeft_ = false, showRight_ = false;
};
