/*
 * Builds a header row from a picture, a bold name label followed by a dot, and an arrow, all as
 * subviews at fixed points set in the constructor, and draws its own box behind them. The picture
 * shown always comes from refreshIcon, which picks the selected or the normal name by the open
 * flag; setOpened, both icon setters and the end of the bounce animation go through it. Taps reach
 * the delegate only after init() adds the recognizer, which needs the header already owned by a
 * shared_ptr. Highlight and top rounding change only how drawRect fills and outlines the box.
 */
#include "app/settings/filterlib/QVFilterGroupHeader.h"

#include <cmath>

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// Skin colour indices passed to QVSkinFactory::getColor for the box fill, its outline, and the
// fill while highlighted.
constexpr int kBoxFill = 6, kBoxLine = 7, kHighlightFill = 16;
constexpr int kNameStyle = 14;
constexpr double kCornerRadius = 10;
constexpr double kArrowDuration = 0.2;
// Bounce timing in seconds: the wait before growing, the grow time and the shrink time;
// kBounceScale is the peak scale factor.
constexpr double kBounceDelay = 0.5, kBounceGrow = 0.15, kBounceShrink = 0.5, kBounceScale = 1.3;

// A colour the skin does not define falls back to clear.
kit::Color skinColor(int index) { return QVSkinFactory::getColor(index).value_or(kit::Color::clear()); }

// The group name: label style 14 in the bold face, kept bold across skin changes.
class NameLabel : public QVLabel {
 public:
  using QVLabel::QVLabel;
  // The bold font is set after the base update, so any font that update applies is replaced.
  void updateSkin() override {
    QVLabel::updateSkin();
    setFont(kit::Font::boldSystemFont(16));
  }
};

}  // namespace

QVFilterGroupHeader::QVFilterGroupHeader(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::clear());
  iconView_ = std::make_shared<kit::ImageView>(kit::Rect(5, 3, 57, 57));
  addSubview(iconView_);
  // Starts with zero size; setName sizes the label to its text.
  auto name = std::make_shared<NameLabel>(kit::Rect(72, 15, 0, 0));
  name->setLabelStyle(kNameStyle);
  name->setFont(kit::Font::boldSystemFont(16));
  name->setLabelAlignment(1);
  nameLabel_ = name;
  addSubview(nameLabel_);
  // Starts at the label's origin and hidden; setName moves it to the label's right edge and
  // setHasNew shows it.
  dotView_ = std::make_shared<kit::ImageView>(kit::Rect(72, 15, 9, 9));
  dotView_->setImage(QVSkinFactory::getResourceDefaultImage("message_pot.png"));
  dotView_->setHidden(true);
  addSubview(dotView_);
  // A 13 by 13 arrow centred on (275, 25).
  arrowView_ = std::make_shared<QVImageView>(kit::Rect(275 - 6.5, 25 - 6.5, 13, 13));
  arrowView_->setImageName("arrow.png");
  addSubview(arrowView_);
}

void QVFilterGroupHeader::init() {
  // weak_from_this needs an owning shared_ptr, which does not exist yet inside the constructor,
  // hence this separate step.
  std::weak_ptr<kit::View> weak = weak_from_this();
  tap_ = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    // The static cast holds because the weak pointer was taken from this header.
    auto self = std::static_pointer_cast<QVFilterGroupHeader>(weak.lock());
    if (self && self->delegate_) self->delegate_->didHeaderTapped(*self);
  });
  addGestureRecognizer(tap_);
}

void QVFilterGroupHeader::setName(const std::string& name) {
  nameLabel_->setText(name);
  kit::Rect f = nameLabel_->frame();
  // The label keeps its origin and takes the measured text size, e.g. text 80 wide at x 72 ends at
  // 152, where the dot then goes.
  kit::Size size = kit::measureText(name, nameLabel_->font());
  nameLabel_->setFrame(kit::Rect(f.x(), f.y(), size.width, size.height));
  kit::Rect dot = dotView_->frame();
  dotView_->setFrame(kit::Rect(nameLabel_->frame().maxX(), dot.y(), dot.width(), dot.height()));
}

void QVFilterGroupHeader::setNormalIcon(const std::string& name) {
  normalIcon_ = name;
  refreshIcon();
}

void QVFilterGroupHeader::setSelectedIcon(const std::string& name) {
  selectedIcon_ = name;
  refreshIcon();
}

void QVFilterGroupHeader::setHasNew(bool hasNew) { dotView_->setHidden(!hasNew); }

void QVFilterGroupHeader::setOpened(bool opened) {
  opened_ = opened;
  // Only the arrow's quarter turn is animated; the picture swap in refreshIcon is immediate.
  kit::ViewAnimation::animate(kArrowDuration, [&] {
    arrowView_->setTransform(opened ? kit::AffineTransform::rotation(M_PI / 2) : kit::AffineTransform());
  });
  refreshIcon();
}

void QVFilterGroupHeader::setHighlight(bool highlight) {
  highlight_ = highlight;
  setNeedsDisplay();
}

void QVFilterGroupHeader::setEnableTopRound(bool round) {
  enableTopRound_ = round;
  setNeedsDisplay();
}

void QVFilterGroupHeader::refreshIcon() {
  iconName_ = opened_ ? selectedIcon_ : normalIcon_;
  // An empty name clears the image instead of loading a resource.
  iconView_->setImage(iconName_.empty() ? kit::Image() : QVSkinFactory::getResourceDefaultImage(iconName_));
}

void QVFilterGroupHeader::iconBounceAnimation() {
  // The selected picture shows whatever the open state is; the last completion restores the
  // picture of the state at that moment.
  iconName_ = selectedIcon_;
  iconView_->setImage(QVSkinFactory::getResourceDefaultImage(selectedIcon_));
  std::weak_ptr<kit::View> weak = weak_from_this();
  auto scale = [weak](double s) {
    if (auto self = std::static_pointer_cast<QVFilterGroupHeader>(weak.lock()))
      self->iconView_->setTransform(kit::AffineTransform::scale(s, s));
  };
  // After the 0.5 s delay the picture grows to 1.3 over 0.15 s; that completion starts the 0.5 s
  // shrink to 1, whose completion calls refreshIcon.
  kit::ViewAnimation::animate(
      kBounceGrow, kBounceDelay, kit::ViewAnimationOptionLayoutSubviews, [=] { scale(kBounceScale); },
      [weak, scale](bool) {
        kit::ViewAnimation::animate(kBounceShrink, [=] { scale(1); }, [weak](bool) {
          // Ends on the picture of the state the group is in now.
          if (auto self = std::static_pointer_cast<QVFilterGroupHeader>(weak.lock())) self->refreshIcon();
        });
      });
}

void QVFilterGroupHeader::drawRect(kit::GraphicsContext& g, const kit::Rect&) {
  // Inset one point left and right so the side strokes stay inside the bounds.
  kit::Rect box = bounds().insetBy(1, 0);
  double r = enableTopRound_ ? kCornerRadius : 0;
  // The outline from the bottom left, up, across the top and down the right side;
  // `dy` shifts it (the stroke lies half a point lower to stay crisp).
  auto outline = [&](double dy) {
    double top = box.minY() + dy, bottom = box.maxY() + dy;
    g.moveTo({box.minX(), bottom});
    if (r > 0) {
      g.lineTo({box.minX(), top + r});
      // Quarter arcs from π to 1.5π and from 1.5π to 2π round the top left and top right corners.
      g.addArc({box.minX() + r, top + r}, r, M_PI, 1.5 * M_PI, true);
      g.lineTo({box.maxX() - r, top});
      g.addArc({box.maxX() - r, top + r}, r, 1.5 * M_PI, 2 * M_PI, true);
    } else {
      g.lineTo({box.minX(), top});
      g.lineTo({box.maxX(), top});
    }
    g.lineTo({box.maxX(), bottom});
  };
  g.setFillColor(skinColor(highlight_ ? kHighlightFill : kBoxFill));
  outline(0);
  // Closing joins the bottom corners for the fill only; the stroke path below stays open along the
  // bottom.
  g.closePath();
  g.fillPath();
  g.setStrokeColor(skinColor(kBoxLine));
  g.setLineWidth(1);
  outline(0.5);
  g.strokePath();
}
