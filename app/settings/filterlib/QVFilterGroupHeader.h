// The header bar of a filter group's box: the group's picture, its name with a red
// "new" dot after it, and an arrow that turns down while the group is open. A tap
// reports the header; it can be highlighted as a drop target and bounce its picture
// when a filter lands in the group. Only the first header of a table rounds its top
// corners; a header never draws its bottom line (the next piece's top line is it).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace kit {
class ImageView;
class TapGestureRecognizer;
}  // namespace kit
class QVFilterGroupHeader;
class QVImageView;
class QVLabel;

class QVFilterGroupHeaderDelegate {
 public:
  virtual ~QVFilterGroupHeaderDelegate() = default;
  virtual void didHeaderTapped(QVFilterGroupHeader& header) = 0;
};

class QVFilterGroupHeader : public kit::View {
 public:
  // Builds the subviews; call init() after making it with std::make_shared (the tap
  // holds the header weakly). The data sources use (0, 0, 294, 50).
  explicit QVFilterGroupHeader(const kit::Rect& frame);
  void init();

  // The text, the label sized to it, the dot moved to the label's right edge.
  void setName(const std::string& name);
  // Pictures of the group while folded and while open (bundle names, every skin alike).
  void setNormalIcon(const std::string& name);
  void setSelectedIcon(const std::string& name);
  void setHasNew(bool hasNew);
  // Turns the arrow over 0.2 s and shows the picture of the new state.
  void setOpened(bool opened);
  bool opened() const { return opened_; }
  void setHighlight(bool highlight);
  bool highlight() const { return highlight_; }
  void setEnableTopRound(bool round);
  bool enableTopRound() const { return enableTopRound_; }
  void setRealSection(int section) { realSection_ = section; }
  int realSection() const { return realSection_; }
  void setDelegate(QVFilterGroupHeaderDelegate* d) { delegate_ = d; }  // not owned
  QVFilterGroupHeaderDelegate* delegate() const { return delegate_; }

  // Shows the open picture, then after 0.5 s grows it to 1.3 and back; ends on the
  // picture of the state the group is in then.
  void iconBounceAnimation();

  kit::ImageView* iconView() const { return iconView_.get(); }
  QVLabel* nameLabel() const { return nameLabel_.get(); }
  kit::ImageView* dotView() const { return dotView_.get(); }
  QVImageView* arrowView() const { return arrowView_.get(); }
  // The picture name shown now.
  const std::string& iconName() const { return iconName_; }

  void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

 private:
  void refreshIcon();

  std::shared_ptr<kit::ImageView> iconView_;
  std::shared_ptr<QVLabel> nameLabel_;
  std::shared_ptr<kit::ImageView> dotView_;
  std::shared_ptr<QVImageView> arrowView_;
  std::shared_ptr<kit::TapGestureRecognizer> tap_;
  std::string normalIcon_, selectedIcon_, iconName_;
  int realSection_ = 0;
  bool opened_ = false, highlight_ = false, enableTopRound_ = false;
  QVFilterGroupHeaderDelegate* delegate_ = nullptr;
};
