/*
 * Implements favourite icons that can be removed by their cross and dragged into a new order, and
 * the box that rearranges them. A long press lifts the icon and starts the wiggles. Each move
 * makes the box look for a target icon, store it in myWrapped_ and, 0.2 s later, compute the
 * planned centres (updatedCenter) and animate the other icons there. When the press ends the icon
 * settles at its planned centre and one move goes to the delegate; pending computations share the
 * tag &myWrapped_ so they can be dropped together.
 */
#include "app/settings/filterlib/QVFilterGroupFavoriteCell.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVViewFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr double kLiftScale = 1.2, kLiftAlpha = 0.8;
constexpr double kSettleDuration = 0.2;
constexpr double kLayoutDelay = 0.2;  // from a place found to its computation
constexpr double kStripWidth = 25, kSideInset = 10;
constexpr double kLeftOverlap = 3, kRightOverlap = 5;
constexpr double kTailSlack = 26;

}  // namespace

// --- The favourites' icon

void QVFilterSettingFavoriteBtn::init() {
  QVFilterSettingButton::init();
  markView_->setUserInteractionEnabled(true);
  std::weak_ptr<kit::View> weak = weak_from_this();
  // The capture is weak because the recognizer kept by this button would otherwise keep the button
  // alive.
  crossTap_ = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<QVFilterSettingFavoriteBtn>(weak.lock())) self->handleTap(g);
  });
  markView_->addGestureRecognizer(crossTap_);
}

void QVFilterSettingFavoriteBtn::updateMarkView() { markView_->setImageName("filter_cross.png"); }

void QVFilterSettingFavoriteBtn::handleTap(kit::GestureRecognizer&) {
  auto self = shared_from_this();
  if (delegate()) delegate()->didFilterButtonTapped(*this);
}

void QVFilterSettingFavoriteBtn::longPressHandler(kit::GestureRecognizer& gesture) {
  auto self = shared_from_this();
  if (delegate()) delegate()->dragableViewDragWithCloneViewAndTarget(gesture, *this);
  QVFilterGroupCell* cell = parentDelegate();
  if (!cell) return;
  kit::Point l = gesture.locationInView(cell);
  switch (gesture.state()) {
    case kit::GestureState::Began:
      kit::ViewAnimation::animate(kit::ViewAnimation::kDefaultDuration, [&] {
        setTransform(kit::AffineTransform::scale(kLiftScale, kLiftScale));
        setAlpha(kLiftAlpha);
      });
      cell->bringSubviewToFront(this);
      // Changed subtracts this offset from the touch to place the centre, so the icon keeps the
      // same offset from the finger.
      setCropSize(cropSizeBetweenTwoPointsTheTouch(l, center()));
      hideBorderView(true);
      // The origin and planned centre start at the present centre, and the planned index at the
      // present one, so a press that finds no new place commits nothing.
      setOriginCenter(center());
      setUpdatedCenter(center());
      setUpdatedIndex(curIndex());
      cell->startWigglingNow(true);
      break;
    case kit::GestureState::Changed: {
      setCenter({l.x - cropSize().width, l.y - cropSize().height});
      // The cell's frame is in its superview's coordinates, so the touch is converted there before
      // the box test.
      kit::Point outer = cell->convertPointToView(l, cell->superview());
      if (thePointOutofRectTheRect(outer, cell->frame())) {
        // Cancels the press at once: its end settles the icon at the last place found.
        gesture.setEnabled(false);
        return;
      }
      cell->startLayoutIfNeededNeed(*this, true);
      break;
    }
    case kit::GestureState::Ended:
    case kit::GestureState::Cancelled:
      cell->startLayoutIfNeededNeed(*this, false);
      handleWithFinishingGeseture(gesture);
      hideBorderView(false);
      break;
    default:
      break;
  }
}

void QVFilterSettingFavoriteBtn::handleWithFinishingGeseture(kit::GestureRecognizer& gesture) {
  if (gesture.state() != kit::GestureState::Ended && gesture.state() != kit::GestureState::Cancelled) return;
  // The lift scale is dropped at once; only alpha and centre animate back, over 0.2 s.
  setTransform(kit::AffineTransform());
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kSettleDuration,
      [&] {
        setAlpha(1);
        setCenter(updatedCenter());
      },
      [weak](bool) {
        // The icon may have left the view during the settle; then nothing more happens.
        auto self = std::static_pointer_cast<QVFilterSettingFavoriteBtn>(weak.lock());
        if (!self) return;
        self->longPress()->setEnabled(true);
        if (QVFilterGroupCell* cell = self->parentDelegate()) {
          cell->startWigglingNow(false);
          cell->stopLayoutWithAdditional(self.get());
        }
      });
}

kit::Rect QVFilterSettingFavoriteBtn::makeRTCenterRect() const {
  kit::Rect f = frame();
  // A centre at x 150 gives the strip 137.5 to 162.5.
  return {center().x - kStripWidth / 2, f.y(), kStripWidth, f.height()};
}

bool QVFilterSettingFavoriteBtn::theRectIsAtMyLeftSide(const kit::Rect& r) const {
  kit::Rect f = frame();
  kit::Rect part = kit::Rect(f.x() + kSideInset, f.y(), kStripWidth, f.height()).intersection(r);
  // The strip runs from x + 10 and is 25 wide; a hit needs more than 3 points of width and more
  // than half the height in common.
  return part.width() > kLeftOverlap && part.height() > f.height() / 2;
}

bool QVFilterSettingFavoriteBtn::theRectIsAtMyRightSide(const kit::Rect& r) const {
  kit::Rect f = frame();
  kit::Rect part = kit::Rect(f.maxX() - kSideInset, f.y(), kStripWidth, f.height()).intersection(r);
  // The strip runs from maxX − 10 to maxX + 15; a hit needs more than 5 points of width in common.
  return part.width() > kRightOverlap && part.height() > f.height() / 2;
}

// --- The favourites' box

QVFilterGroupFavoriteCell::QVFilterGroupFavoriteCell(const std::string& reuseIdentifier)
    : QVFilterGroupCell(reuseIdentifier) {}

QVFilterGroupFavoriteCell::~QVFilterGroupFavoriteCell() { kit::RunLoop::main().cancelAll(&myWrapped_); }

std::shared_ptr<QVFilterSettingButton> QVFilterGroupFavoriteCell::getIconFromInfoWithIndex(const QVFilterInfo& record,
                                                                                            int i) {
  auto icon = std::make_shared<QVFilterSettingFavoriteBtn>(getFrameByIndex(i));
  icon->init();
  icon->setDelegate(cellDelegate());
  icon->setParentDelegate(this);
  icon->setUpdatedCenter(icon->center());
  icon->setName(kit::Bundle::localizedString(record.name));
  icon->setGroup(record.originalGroup);
  icon->setIndex(record.originalIndex);
  icon->setIconName(record.image);
  icon->setCurIndex(i);
  return icon;
}

std::string QVFilterGroupFavoriteCell::getEmptyTipsString() {
  return kit::Bundle::localizedString("您可以将最常用的滤镜拖动到这里");
}

std::shared_ptr<QVImageView> QVFilterGroupFavoriteCell::getOperationTips() {
  return guideWhileCounted(setting::kFilterLibraryFavorite, &QVViewFactory::createFilterLibrayFavoriteGuide);
}

int QVFilterGroupFavoriteCell::filterIconAbsolutePositionInCell(const QVFilterSettingButton& icon) const {
  kit::Rect f = icon.frame();
  // The frame (78, 85, 72, 79) gives 78 / 72 + (85 / 79) × 4 ≈ 5.4, truncated to 5, its grid
  // index.
  return int(f.x() / f.width() + (f.y() / f.height()) * 4);
}

bool QVFilterGroupFavoriteCell::selectedIconAtTail(const QVFilterSettingButton& icon) const {
  int n = int(iconArray().size());
  double w = bounds().width();
  kit::Rect f = icon.frame();
  // With n = 5 the bar is 294 × 1 + 1 × 72 + 26 = 392. The free place at (78, 85) reads ≈ 394.3
  // and passes; the last icon's place at (6, 85) reads ≈ 322.3 and does not.
  return f.x() + (f.y() / kIconHeight) * w > w * (n / 4) + (n % 4) * kIconWidth + kTailSlack;
}

void QVFilterGroupFavoriteCell::startLayoutIfNeededNeed(QVFilterSettingButton& icon, bool need) {
  if (!need) {
    kit::RunLoop::main().cancelAll(&myWrapped_);
    return;
  }
  auto dragged = std::dynamic_pointer_cast<QVFilterSettingFavoriteBtn>(icon.shared_from_this());
  if (!dragged) return;
  kit::Rect strip = dragged->makeRTCenterRect();
  double d = readingPosition(dragged->updatedCenter());
  int n = int(iconArray().size());
  std::shared_ptr<QVFilterSettingFavoriteBtn> target;
  bool atLeftSide = false;
  for (auto& s : liveIcons<QVFilterSettingFavoriteBtn>()) {
    if (s == dragged) continue;
    double pos = readingPosition(s->updatedCenter());
    // A left-side hit counts only when the dragged icon's planned place reads after the target's,
    // and a right-side hit only when it reads before; the first icon that qualifies ends the
    // search.
    if (s->theRectIsAtMyLeftSide(strip)) {
      if (d > pos) target = s, atLeftSide = true;
    } else if (s->theRectIsAtMyRightSide(strip)) {
      if (d < pos) target = s, atLeftSide = false;
    } else if (filterIconAbsolutePositionInCell(*s) >= n - 1 && selectedIconAtTail(*dragged)) {
      target = s, atLeftSide = false;
    }
    if (target) break;
  }
  if (!target) return;
  myWrapped_ = {dragged, target, atLeftSide};
  // Earlier computations still pending stay; each starts from the places the last left.
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::RunLoop::main().after(kLayoutDelay, [weak] {
    // The block reads myWrapped_ when it runs, so any pending block works on the latest target.
    if (auto self = std::static_pointer_cast<QVFilterGroupFavoriteCell>(weak.lock()))
      self->layoutCellIconsWithAnimation(self->myWrapped_);
  }, &myWrapped_);
}

void QVFilterGroupFavoriteCell::layoutCellIconsWithAnimation(const VLWrappedObject& wrapped) {
  if (!calcIconsLayoutInLogic(wrapped)) return;
  if (auto dragged = wrapped.myView.lock()) startCellIconsAnimation(*dragged);
}

bool QVFilterGroupFavoriteCell::calcIconsLayoutInLogic(const VLWrappedObject& wrapped) {
  auto dragged = wrapped.myView.lock();
  auto begin = wrapped.beginIcon.lock();
  // The box may have been rebuilt since the place was found.
  if (!dragged || !begin || dragged->superview() != this || begin->superview() != this) return false;
  kit::Point t = begin->updatedCenter();
  double b = readingPosition(t);
  double d = readingPosition(dragged->updatedCenter());
  int k = filterIconAbsolutePositionInCell(*begin);
  double width = bounds().width();
  bool changed = false;
  for (auto& s : liveIcons<QVFilterSettingFavoriteBtn>()) {
    if (s == dragged) continue;
    double pos = readingPosition(s->center());
    kit::Rect f = s->frame();
    double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    // When the target is before the dragged icon, icons from the target's place up to the dragged
    // one's move forward: with the dragged icon at place 3 and the target at place 1, places 1 and
    // 2 become 2 and 3.
    if (wrapped.atLeftSide && b <= pos && pos < d) {
      x += w;  // one place forward
      if (x >= width) x = kMargin, y += h;
    } else if (!wrapped.atLeftSide && d < pos && pos <= b) {
      x -= w;  // one place back
      if (x < kMargin) x = width - w, y -= h;
    } else {
      continue;
    }
    s->setUpdatedCenter(kit::Rect(x, y, w, h).center());
    changed = true;
  }
  if (changed) {
    // The dragged icon takes over the target's former planned centre and its grid index.
    dragged->setUpdatedCenter(t);
    dragged->setUpdatedIndex(k);
  }
  return changed;
}

void QVFilterGroupFavoriteCell::startCellIconsAnimation(QVFilterSettingFavoriteBtn& dragged) {
  kit::ViewAnimation::animate(kit::ViewAnimation::kDefaultDuration, [&] {
    // The dragged icon is skipped, as the finger holds it; icons already at their planned centres
    // are left alone.
    for (auto& s : liveIcons<QVFilterSettingFavoriteBtn>())
      if (s.get() != &dragged && s->center() != s->updatedCenter()) s->setCenter(s->updatedCenter());
  });
}

void QVFilterGroupFavoriteCell::stopLayoutWithAdditional(QVFilterSettingButton* icon) {
  auto* dragged = dynamic_cast<QVFilterSettingFavoriteBtn*>(icon);
  // Nothing is reported when the planned index equals the start index or the planned centre is the
  // press's starting centre.
  if (!dragged || dragged->curIndex() == dragged->updatedIndex() ||
      dragged->updatedCenter() == dragged->originCenter())
    return;
  if (cellDelegate()) cellDelegate()->moveFilterButtonToIndex(*dragged, dragged->updatedIndex());
}
