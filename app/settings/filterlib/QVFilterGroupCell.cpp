/*
 * Builds and runs one open filter-group box. setContentWithArray turns records into icons on the
 * four-column grid, resizes the box, then adds either the empty text or, after a delay, a guide
 * whose showings a setting counts. iconArray_ serves lookup and removal, while wiggles and shifts
 * walk the interactive button subviews. Delayed work captures weak pointers or is tagged with
 * this, so it can be dropped. drawRect paints the skin fill and the outline sides the border flags
 * select.
 */
#include "app/settings/filterlib/QVFilterGroupCell.h"

#include <algorithm>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVViewFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr int kColumns = 4;
constexpr double kTipsDelay = 0.32;          // after the box is filled
constexpr double kGuideShown = 1.5, kGuideFade = 0.7;
constexpr double kGuideCenterY = 45;
constexpr double kWiggleStagger = 0.06;
constexpr int kWiggleGroup = 5;
constexpr double kEmptyTipsInset = 40;
constexpr int kEmptyTipsStyle = 33;
constexpr int kGuideShowings = 2;
constexpr int kBoxFill = 6, kBoxLine = 7;

// Falls back to a clear colour when the skin has no colour at that index.
kit::Color skinColor(int index) { return QVSkinFactory::getColor(index).value_or(kit::Color::clear()); }

}  // namespace

QVFilterGroupCell::QVFilterGroupCell(const std::string& reuseIdentifier) : kit::TableViewCell(reuseIdentifier) {
  setFrame(kit::Rect(0, 0, kWidth, 200));
  setBackgroundColor(kit::Color::clear());
  setSelectionStyle(kit::TableViewCellSelectionStyle::None);
}

QVFilterGroupCell::~QVFilterGroupCell() {
  // Drops delayed wiggle starts tagged with this cell, and unhooks icons that may outlive it from
  // their pointer back to it.
  kit::RunLoop::main().cancelAll(this);
  for (auto& icon : iconArray_) icon->setParentDelegate(nullptr);
}

double QVFilterGroupCell::heightWithContent(const std::vector<QVFilterInfo>& records) {
  // Rounds up to whole rows: 5 records give 2 rows, 2 × 79 + 10 = 168; no records give max(79, 10)
  // = 79.
  int rows = (int(records.size()) + kColumns - 1) / kColumns;
  return std::max(kIconHeight, rows * kIconHeight + 10);
}

kit::Rect QVFilterGroupCell::getFrameByIndex(int i) {
  // Index 5 lands in column 1, row 1: (6 + 72, 6 + 79) = (78, 85), 72 by 79.
  return {kMargin + (i % kColumns) * kIconWidth, kMargin + (i / kColumns) * kIconHeight, kIconWidth, kIconHeight};
}

std::shared_ptr<QVFilterSettingButton> QVFilterGroupCell::getIconFromInfoWithIndex(const QVFilterInfo& record,
                                                                                    int i) {
  auto icon = std::make_shared<QVFilterSettingNormalBtn>(getFrameByIndex(i));
  icon->init();
  icon->setDelegate(cellDelegate_);
  icon->setParentDelegate(this);
  icon->setName(kit::Bundle::localizedString(record.name));
  icon->setIsNew(record.isNew);
  icon->setSelected(record.active);
  icon->setGroup(record.originalGroup);
  icon->setIndex(record.originalIndex);
  icon->setIconName(record.image);
  return icon;
}

void QVFilterGroupCell::setContentWithArray(const std::vector<QVFilterInfo>& records) {
  // Old icons lose their cell pointer before leaving the view, so an icon still settling or
  // pressed finds no cell to call back into.
  for (auto& icon : iconArray_) {
    icon->setParentDelegate(nullptr);
    icon->removeFromSuperview();
  }
  iconArray_.clear();
  for (size_t i = 0; i < records.size(); ++i) {
    auto icon = getIconFromInfoWithIndex(records[i], int(i));
    iconArray_.push_back(icon);
    addSubview(icon);
  }
  kit::Rect f = frame();
  setFrame(kit::Rect(f.x(), f.y(), f.width(), heightWithContent(records)));
  if (records.empty()) {
    // The empty text is built on the first empty fill only, and the early return means an empty
    // group never gets a guide.
    if (!emptyTips_) {
      emptyTips_ = getEmptyTips();
      addSubview(emptyTips_);
    }
    return;
  }
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::RunLoop::main().after(kTipsDelay, [weak] {
    if (auto self = std::static_pointer_cast<QVFilterGroupCell>(weak.lock())) self->showOperationTips();
  });
}

void QVFilterGroupCell::setCellDelegate(QVFilterSettingButtonDelegate* delegate) {
  cellDelegate_ = delegate;
  for (auto& icon : iconArray_) icon->setDelegate(delegate);
}

void QVFilterGroupCell::updateCellWithContentToRemove(QVFilterSettingButton& icon, bool remove) {
  if (!remove) return;
  auto it = std::find_if(iconArray_.begin(), iconArray_.end(), [&](auto& i) { return i.get() == &icon; });
  if (it != iconArray_.end()) iconArray_.erase(it);
}

std::shared_ptr<QVLabel> QVFilterGroupCell::getEmptyTips() {
  kit::Rect b = bounds();
  auto label = std::make_shared<QVLabel>(b.insetBy(kEmptyTipsInset, 0));
  label->setLabelStyle(kEmptyTipsStyle);
  label->setLabelAlignment(1);
  label->setAlpha(0.5);
  std::string text = getEmptyTipsString();
  label->setText(text);
  // The fit test compares the text width with the bounds width less 40; a fitting label is widened
  // back to the full bounds.
  if (kit::measureText(text, label->font()).width <= b.width() - kEmptyTipsInset) {
    label->setFrame(b);
    label->setNumberOfLines(1);
  } else {
    label->setNumberOfLines(0);
    label->setLineBreakMode(kit::LineBreakMode::WordWrap);
  }
  return label;
}

std::string QVFilterGroupCell::getEmptyTipsString() { return kit::Bundle::localizedString("该组所有滤镜都已加入最爱"); }

std::shared_ptr<QVImageView> QVFilterGroupCell::guideWhileCounted(const SettingKey<int>& key,
                                                                  std::shared_ptr<QVImageView> (*make)()) {
  // The counter goes up when the guide is built, so with kGuideShowings at 2 a guide is built for
  // counter values 0 and 1 and never again.
  int shown = QVSettingManager::get(key);
  if (shown >= kGuideShowings) return nullptr;
  QVSettingManager::set(key, shown + 1);
  return make();
}

std::shared_ptr<QVImageView> QVFilterGroupCell::getOperationTips() {
  return guideWhileCounted(setting::kFilterLibraryNormal, &QVViewFactory::createFilterLibrayNormalGuide);
}

void QVFilterGroupCell::showOperationTips() {
  std::shared_ptr<QVImageView> guide = getOperationTips();
  if (!guide) return;
  guide->setCenter({bounds().midX(), kGuideCenterY});
  addSubview(guide);
  // The guide stays fully visible for 1.5 s (the delay), fades to zero over 0.7 s, and leaves the
  // view when the fade completes.
  kit::ViewAnimation::animate(
      kGuideFade, kGuideShown, kit::ViewAnimationOptionCurveLinear, [&] { guide->setAlpha(0); },
      [guide](bool) { guide->removeFromSuperview(); });
}

void QVFilterGroupCell::startWigglingNow(bool wiggle) {
  // Staggered starts still pending are dropped with the stop, or an icon could begin to
  // wiggle after the others stopped and never end.
  kit::RunLoop::main().cancelAll(this);
  int k = 0;
  for (auto& icon : liveIcons()) {
    if (!wiggle) {
      icon->stopWigglingAnimation();
      continue;
    }
    // Delays cycle per group of five: icons 0, 5 and 10 start at once, icon 1 after 0.06 s, icon 4
    // after 0.24 s.
    double delay = (k++ % kWiggleGroup) * kWiggleStagger;
    if (delay <= 0) {
      icon->startWigglingAnimation();
      continue;
    }
    std::weak_ptr<QVFilterSettingButton> weak = icon;
    // Tagged with this, so the cancelAll above and the destructor drop it; weak, as the icon may
    // be removed before it runs.
    kit::RunLoop::main().after(delay, [weak] {
      if (auto i = weak.lock()) i->startWigglingAnimation();
    }, this);
  }
}

double QVFilterGroupCell::readingPosition(kit::Point p) const {
  // The row share y / 79 is not truncated: the origin (78, 85) gives 78 + (85 / 79) × 294 ≈ 394.3;
  // points at the same offset within their rows keep reading order.
  return p.x + (p.y / kIconHeight) * bounds().width();
}

void QVFilterGroupCell::layoutIconsWithOriginBackToWithAnimotion(kit::Point origin, bool backTo, bool animated) {
  auto shift = [&] {
    double o = readingPosition(origin);
    double width = bounds().width();
    for (auto& icon : liveIcons()) {
      if (icon->isHidden()) continue;
      kit::Rect f = icon->frame();
      double x = f.x(), y = f.y(), w = f.width(), h = f.height();
      // Icons whose origins read before the origin point stay where they are.
      if (o > x + (y / h) * width) continue;
      if (!backTo) {
        // Going back one place wraps to the previous row's last column: x 6 becomes −66, below the
        // margin, so x = 294 − 72 = 222 and y moves up a row.
        x -= w;
        if (x < kMargin) x = width - w, y -= h;
      } else {
        // Going forward from the last column, x 222 becomes 294, at the width, so the icon goes to
        // x = 6 on the next row.
        x += w;
        if (x >= width) x = kMargin, y += h;
      }
      icon->setFrame(kit::Rect(x, y, w, h));
    }
  };
  if (animated) kit::ViewAnimation::animate(kit::ViewAnimation::kDefaultDuration, shift);
  else shift();
}

void QVFilterGroupCell::setShowTopBorder(bool on) { showTop_ = on, setNeedsDisplay(); }
void QVFilterGroupCell::setShowBottomBorder(bool on) { showBottom_ = on, setNeedsDisplay(); }
void QVFilterGroupCell::setShowLeftBorder(bool on) { showLeft_ = on, setNeedsDisplay(); }
void QVFilterGroupCell::setShowRightBorder(bool on) { showRight_ = on, setNeedsDisplay(); }

void QVFilterGroupCell::drawRect(kit::GraphicsContext& g, const kit::Rect&) {
  kit::Rect box = bounds().insetBy(1, 0);
  g.setFillColor(skinColor(kBoxFill));
  g.fillRect(box);
  // Each side of the outline is drawn only when its flag is set.
  kit::Rect r(box.x(), 0.5, box.width(), box.height());
  // Corner i to corner i + 1 traces top, right, bottom, left in that order, matching the sides
  // array; the modulo brings the left side back to the top-left corner.
  const kit::Point corners[] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()},
                                {r.minX(), r.maxY()}};
  const bool sides[] = {showTop_, showRight_, showBottom_, showLeft_};
  g.setStrokeColor(skinColor(kBoxLine));
  g.setLineWidth(1);
  for (int i = 0; i < 4; ++i) {
    if (!sides[i]) continue;
    g.moveTo(corners[i]);
    g.lineTo(corners[(i + 1) % 4]);
    g.strokePath();
  }
}
