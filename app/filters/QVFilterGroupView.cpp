/*
 * Builds the filter picker and connects its parts. The strip asks this view for its data and
 * reports drags and picks, and each call is passed unchanged to the owned QVFilterControl. The
 * control then reports the chosen filter back through switchFilterWithNameWithType, which updates
 * the name label, may show a tip and tells the delegate. Opening slides the container into place
 * and then starts the strip's own animation; closing runs the strip's animation first and slides
 * the container down after it. The last picked name lives in one static that every instance
 * shares.
 */
#include "app/filters/QVFilterGroupView.h"

#include "app/base/QVSettingManager.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/filters/QVFilterLabel.h"
#include "app/filters/QVFilterManager.h"
#include "app/filters/QVFilterTips.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// How far the container sits below its place while the panel is closed; opening animates it back
// to the identity transform.
constexpr double kClosedDrop = 80;
constexpr double kSlide = 0.25;
// Each tip kind has a two-bit counter in the tips setting, so a count runs 0..3 and the tip is no
// longer shown once it reaches 3.
constexpr int kTipsShownAtMost = 3;

// A function-local static, so every picker view writes and reads the same name through
// GetFilterName.
std::string& lastFilterName() {
  static std::string name;
  return name;
}

}  // namespace

// The panel starts closed, with the container dropped and the strip hidden. Clipping keeps the
// dropped part of the container from being drawn. The label is added to this view and not to the
// container, so it stays put while the container slides.
QVFilterGroupView::QVFilterGroupView(int photoPhase, const kit::Rect& frame) : QVNotTouchView(frame) {
  control_ = std::make_unique<QVFilterControl>(photoPhase);
  setBackgroundColor(kit::Color::clear());
  setClipsToBounds(true);
  setMultipleTouchEnabled(false);
  container_ = std::make_shared<QVNotTouchView>(bounds());
  container_->setTransform(kit::AffineTransform::translation(0, kClosedDrop));
  addSubview(container_);
  strip_ = std::make_shared<HorizontalPickerView>(kit::Rect(0, 60, 320, 75));
  strip_->setDelegate(this);
  strip_->setHidden(true);
  container_->addSubview(strip_);
  label_ = std::make_shared<QVFilterLabel>(kit::Rect(106, 97, 105, 22), false);
  label_->setText("");
  addSubview(label_);
}

// The frame starts 35 above the offset and is 135 high: an offset of (0, 400) gives a frame from y
// 365 to y 500.
std::shared_ptr<QVFilterGroupView> QVFilterGroupView::initWithPhaseAndOffset(int photoPhase, kit::Point offset) {
  return std::make_shared<QVFilterGroupView>(photoPhase, kit::Rect(offset.x, offset.y - 35, 320, 135));
}

// Detaches both delegates so that neither the tip nor the control can call back into a destroyed
// view.
QVFilterGroupView::~QVFilterGroupView() {
  if (tips_) tips_->setDelegate(nullptr);
  control_->setDelegate(nullptr);
}

std::string QVFilterGroupView::GetFilterName() { return lastFilterName(); }

// Only an active view receives the control's callbacks; setting the same value again changes
// nothing.
void QVFilterGroupView::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  control_->setDelegate(active ? this : nullptr);
}

void QVFilterGroupView::setFilterLabelHidden(bool hidden) { label_->setHidden(hidden); }

void QVFilterGroupView::switchFilterGroupWithAnimationWhenFinish(bool open, bool animated,
                                                                 std::function<void()> finish) {
  // The completion blocks hold this shared pointer, which keeps the view alive until its
  // animations end.
  auto self = std::static_pointer_cast<QVFilterGroupView>(shared_from_this());
  if (open) {
    label_->switchLabelWithAnimation(false, animated);
    control_->setDelegate(this);
    // The strip gets its data and is unhidden before the slide starts, so it is already filled
    // while it moves up; its own animation runs only after the slide.
    strip_->collectData();
    strip_->setHidden(false);
    auto opened = [self, finish] {
      self->strip_->filmStripStartAnimationWhenFinish(true, nullptr);
      if (finish) finish();
    };
    if (animated) {
      kit::ViewAnimation::animate(kSlide, 0, kit::ViewAnimationOptionCurveEaseIn,
                                  [self] { self->container_->setTransform(kit::AffineTransform::identity()); },
                                  [opened](bool) { opened(); });
    } else {
      container_->setTransform(kit::AffineTransform::identity());
      opened();
    }
    return;
  }
  // Closing runs in reverse order: the strip animates first, then the container drops, then the
  // strip is hidden and the label fades back in.
  strip_->filmStripStartAnimationWhenFinish(false, [self, animated, finish] {
    auto closed = [self, finish](bool animatedLabel) {
      self->strip_->setHidden(true);
      // An empty name stays hidden after closing.
      if (!self->label_->empty()) self->label_->switchLabelWithAnimation(true, animatedLabel);
      if (finish) finish();
    };
    if (animated) {
      kit::ViewAnimation::animate(
          kSlide, 0, kit::ViewAnimationOptionCurveEaseIn,
          [self] { self->container_->setTransform(kit::AffineTransform::translation(0, kClosedDrop)); },
          [closed](bool) { closed(true); });
    } else {
      self->strip_->setHidden(true);
      self->container_->setTransform(kit::AffineTransform::translation(0, kClosedDrop));
      closed(false);
    }
  });
}

// ------------------------------------------------------------------ the strip's data

int QVFilterGroupView::numberOfElementsInHorizontalPickerView(HorizontalPickerView&) {
  // This and the strip callbacks below only forward to the control, which holds the picker's
  // state.
  return control_->numberOfElementsInGroupPickerView();
}

kit::Value QVFilterGroupView::horizontalPickerViewParamOfElementAtIndex(HorizontalPickerView&, int index) {
  return control_->paramOfElementAtIndex(index);
}

void QVFilterGroupView::horizontalPickerViewDragging(HorizontalPickerView&, bool dragging) {
  control_->filterSelecting(dragging);
}

void QVFilterGroupView::horizontalPickerViewDidSelectElementAtIndex(HorizontalPickerView&, int index) {
  control_->didSelectElementAtIndex(index);
}

kit::Value QVFilterGroupView::elementsInGroupHorizontalPickerView(HorizontalPickerView&) {
  return control_->elementsInGroupPickerView();
}

bool QVFilterGroupView::filterSelectHorizontalPickerViewDidSelect(HorizontalPickerView&, int position) {
  return control_->filterSelectdid(position);
}

// ------------------------------------------------------------------ picks

void QVFilterGroupView::switchFilterWithNameWithType(int index, const std::string& name, bool) {
  // Stored even when empty, so after a pick with no name GetFilterName returns an empty string.
  lastFilterName() = name;
  label_->setText(name.empty() ? std::string() : kit::Bundle::localizedString(name));
  // The name is shown only while the strip is hidden, that is, while the panel is closed;
  // otherwise it is faded out.
  bool show = !label_->empty() && strip_->isHidden();
  label_->switchLabelWithAnimation(show, true);
  // Tips are offered only when the control is in photo phase 0.
  if (control_->photoPhase() == 0) showTipForFilter(index);
  if (delegate_) delegate_->switchFilterWithIndex(index);
  if (index == 0) strip_->setGroupImageToFirst();
}

// Any current tip is removed first, so at most one tip is ever on screen. No tip is shown for
// index 0, for a filter with a live preview, for one with no final id, or for one whose slot is
// not positive.
void QVFilterGroupView::showTipForFilter(int index) {
  clearTips();
  QVFilterManager& model = QVFilterManager::defaultManager();
  if (index == 0 || model.previewOfFilterAtIndex(index) != 0) return;
  int finalId = model.finalOfFilterAtIndexAndUseForFront(index, false);
  if (finalId == 0) return;
  int slot = FilterFactory::UnRealTimeFilterIndex(finalId);
  if (slot <= 0) return;
  // Slot 1 uses bits 0-1 and slot 3 uses bits 4-5. For example, bits 0b010000 with slot 3 give
  // shift 4 and count 1.
  int shift = 2 * (slot - 1);
  int bits = QVSettingManager::get(setting::kFilterTips);
  int count = (bits >> shift) & 3;
  if (count >= kTipsShownAtMost) return;
  tips_ = std::make_shared<QVFilterTips>();
  tips_->initWithTypeAndOffset(QVFilterTips::getTypeByFiter(finalId), {105, 28});
  tips_->setCenter({160, 38});
  tips_->setDelegate(this);
  addSubview(tips_);
  // Written back only when a tip is actually shown. In the example above the count becomes 2, so
  // the bits become 0b100000 and the other slots keep their values.
  bits = (bits & ~(3 << shift)) | ((count + 1) << shift);
  QVSettingManager::set(setting::kFilterTips, bits);
}

void QVFilterGroupView::selectingGroup(bool dragging) {
  if (delegate_) delegate_->selectingGroup(dragging);
}

void QVFilterGroupView::notifyViewDataChanged() { strip_->reloadData(); }

void QVFilterGroupView::tipsWillRemove(QVTips& tips) {
  // Only the current tip is dropped, so the removal of an older tip cannot clear a newer one.
  if (tips_.get() == &tips) tips_.reset();
}

void QVFilterGroupView::clearTips() {
  if (!tips_) return;
  // The member is cleared and the delegate detached before clearTips runs, so no callback during
  // the clearing can find it; the local copy keeps the tip alive for that call.
  auto tips = tips_;
  tips_.reset();
  tips->setDelegate(nullptr);
  tips->clearTips();
}
