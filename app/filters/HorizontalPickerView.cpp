/*
 * Shows a scrolling row of filter groups in which picking a group opens that group's filters
 * inline after it. The row is one scroll view holding three side-by-side parts: left_ with the
 * groups up to and including the selected one, mid_ with its filters, and right_ with the rest.
 * L(), M() and R() are their widths, and positions are worked out from them. A tap becomes an
 * index and the delegate is told; timed steps then close mid_, move group icons between left_ and
 * right_, reload the filters and reopen mid_. Delayed steps are tied to this view so the
 * destructor can cancel them.
 */
#include "app/filters/HorizontalPickerView.h"

#include <algorithm>
#include <cmath>

#include "app/base/ResourceLoaderQueue.h"
#include "app/filters/QVFilterIcon.h"
#include "app/frame/QVImageView.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// Visible width assumed by the edge checks and the end-of-row scrolls.
constexpr double kScreenWidth = 320;
constexpr double kPartHeight = 75;
constexpr double kAutoPickDelay = 0.3;
// At 640 points a second, a 320-point move takes 0.5 s.
constexpr double kFilmStripSpeed = 640;  // points per second
constexpr double kFilmStripDelay = 0.25;
constexpr double kEdgeMargin = 4.0;

using kit::ViewAnimation;
constexpr unsigned kInteractive = kit::ViewAnimationOptionAllowUserInteraction;

void setOriginX(kit::View& v, double x) {
  kit::Rect f = v.frame();
  v.setFrame({x, f.origin.y, f.size.width, f.size.height});
}

}  // namespace

HorizontalPickerView::HorizontalPickerView(const kit::Rect& frame) : kit::View(frame) {
  filterUpDistance = groupUpDistance;
  background_ = std::make_shared<QVImageView>(kit::Rect(0, 21, 320, 54));
  background_->setImageName("background.png");
  addSubview(background_);

  scrollView_ = std::make_shared<QVScrollView>(bounds());
  scrollView_->setDelegate(this);
  scrollView_->setAlwaysBounceHorizontal(true);
  scrollView_->setAlwaysBounceVertical(false);
  scrollView_->setMinimumZoomScale(1);
  scrollView_->setMaximumZoomScale(1);
  scrollView_->setDecelerationRate(0.01);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setDelaysContentTouches(true);
  scrollView_->setCanCancelContentTouches(true);
  scrollView_->setClipsToBounds(true);
  scrollView_->setContentOffsetDirect({1, 0});
  addSubview(scrollView_);

  left_ = std::make_shared<kit::View>(kit::Rect(0, 0, 0, kPartHeight));
  mid_ = std::make_shared<kit::View>(kit::Rect(0, 0, 0, kPartHeight));
  right_ = std::make_shared<kit::View>(kit::Rect(0, 0, 0, kPartHeight));
  // mid_ stays hidden until a group is picked. Clipping hides the filter icons while they are
  // parked at negative x.
  mid_->setHidden(true);
  mid_->setClipsToBounds(true);
  for (auto* part : {&left_, &mid_, &right_}) scrollView_->addSubview(*part);

  highlight_ = std::make_shared<QVImageView>(kit::Rect(0, filterUpDistance, filterFrame.width, filterFrame.height));
  highlight_->setImageName("active_filters.png");

  // Each part gets a tap recognizer that acts only on an ended tap and passes the point in that
  // part's own coordinates.
  auto tapOn = [this](kit::View* part, void (HorizontalPickerView::*handler)(kit::Point)) {
    auto tap = std::make_shared<kit::TapGestureRecognizer>([this, part, handler](kit::GestureRecognizer& r) {
      if (r.state() != kit::GestureState::Ended) return;
      (this->*handler)(r.locationInView(part));
    });
    part->addGestureRecognizer(tap);
  };
  tapOn(left_.get(), &HorizontalPickerView::leftViewTapAt);
  tapOn(mid_.get(), &HorizontalPickerView::midViewTapAt);
  tapOn(right_.get(), &HorizontalPickerView::rightViewTapAt);
  setMultipleTouchEnabled(false);
}

// The flag stops reloadData tasks that are already queued. cancelAll drops the steps queued with
// after() and the pending auto-pick.
HorizontalPickerView::~HorizontalPickerView() {
  *alive_ = false;
  kit::RunLoop::main().cancelAll(this);
  scrollView_->setDelegate(nullptr);
}

void HorizontalPickerView::after(double seconds, std::function<void()> task) {
  kit::RunLoop::main().after(seconds, std::move(task), this);
}

double HorizontalPickerView::L() const { return left_->frame().size.width; }
double HorizontalPickerView::M() const { return mid_->frame().size.width; }
double HorizontalPickerView::R() const { return right_->frame().size.width; }

// Scroll offset that puts the end of left_, where the selected group is last, one group width plus
// half a gap plus screenDistance from the visible left edge.
double HorizontalPickerView::groupHomeOffset() const {
  return L() - groupFrame.width - groupDistance / 2 - screenDistance;
}

// ------------------------------------------------------------------ the group row

void HorizontalPickerView::collectData() { collectDataReselect(false); }

// Clearing built_ lets the guard in collectDataReselect pass again.
void HorizontalPickerView::recollectData() {
  built_ = false;
  collectDataReselect(true);
}

// Runs once per built_ and only with a delegate. A second call, such as the one
// setGroupImageToFirst makes below, returns at once.
void HorizontalPickerView::collectDataReselect(bool reselect) {
  if (built_ || !delegate_) return;
  built_ = true;
  for (auto& icon : groups_) icon->removeFromSuperview();
  groups_.clear();
  numberOfElements_ = delegate_->numberOfElementsInHorizontalPickerView(*this);
  delegate_->defaultSelectedElementInHorizontalPickerView(*this);
  double x = screenDistance;
  for (int i = 0; i < numberOfElements_; ++i) {
    kit::Value param = delegate_->horizontalPickerViewParamOfElementAtIndex(*this, i);
    auto icon = std::make_shared<QVGroupIcon>(kit::Rect(x, groupUpDistance, groupFrame.width, groupFrame.height));
    icon->setImgNormal(param["imageName"].toString());
    icon->setImgSelected(param["selectedName"].toString());
    icon->setGroupName(param["groupName"].toString());
    left_->addSubview(icon);
    groups_.push_back(icon);
    // Each icon starts on whole points after the last one: with screenDistance 10, width 45.5 and
    // gap 10, icons sit at 10 and floor(55.5) + 10 = 65.
    x = groupDistance + std::floor(x + groupFrame.width);
  }
  // left_ is never made narrower than it already is.
  double width = std::max(L(), std::floor(screenDistance + x));
  left_->setFrame({0, 0, width, bounds().height()});
  scrollView_->setContentSize(left_->frame().size);
  // -1 makes the next pick count as a new group. reselect simulates a tap on group 0 so its
  // filters open; otherwise group 0 is only shown as selected.
  selectedIndex_ = -1;
  if (reselect)
    setSelectedGroupIndex(0);
  else
    setGroupImageToFirst();
}

// Icons are taken off at once. The rebuild waits for the resource queue and then runs on the main
// queue, and only if this view still exists.
void HorizontalPickerView::reloadData() {
  for (auto& icon : groups_) icon->removeFromSuperview();
  std::weak_ptr<bool> alive = alive_;
  HorizontalPickerView* self = this;
  ResourceLoaderQueue::AddTask([alive, self] {
    kit::MainQueue::async([alive, self] {
      if (auto a = alive.lock(); a && *a) self->recollectData();
    });
  });
}

void HorizontalPickerView::unselectAllGroups() {
  for (auto& icon : groups_) icon->setSelected(false);
}

void HorizontalPickerView::setGroupImageToFirst() {
  collectData();
  unselectAllGroups();
  if (!groups_.empty()) groups_[0]->setSelected(true);
}

// Touches are switched off when a step starts and back on in each step's completion, so a tap
// cannot start a second change during an animation.
void HorizontalPickerView::setPartsTakeTouches(bool on) {
  left_->setUserInteractionEnabled(on);
  mid_->setUserInteractionEnabled(on);
  right_->setUserInteractionEnabled(on);
}

// Groups 0 to s go in left_ starting at screenDistance, and the rest go in right_, numbered from 0
// after half a gap. With n = 5 and s = 1, left_ holds two icons and is screenDistance + 2 steps -
// halfGap wide, and right_ starts at that width and holds three.
void HorizontalPickerView::leftAndRightViewChange() {
  right_->setHidden(false);
  int s = selectedIndex_, n = int(groups_.size());
  double step = groupStep();
  int halfGap = groupDistance / 2;
  for (int i = 0; i <= s && i < n; ++i) {
    left_->addSubview(groups_[i]);
    setOriginX(*groups_[i], i * step + screenDistance);
  }
  left_->setFrame({0, 0, screenDistance + (s + 1) * step - halfGap, kPartHeight});
  for (int i = s + 1, j = 0; i < n; ++i, ++j) {
    right_->addSubview(groups_[i]);
    setOriginX(*groups_[i], j * step + halfGap);
  }
  right_->setFrame({L(), 0, screenDistance + step * (n - s - 1) - halfGap, kPartHeight});
}

// ------------------------------------------------------------------ the filters

void HorizontalPickerView::midDataReLoad() {
  // Rebuilt from the delegate every time. No delegate, or a value that is not an array, gives no
  // filters.
  for (auto& icon : filters_) icon->removeFromSuperview();
  filters_.clear();
  kit::Value elements = delegate_ ? delegate_->elementsInGroupHorizontalPickerView(*this) : kit::Value();
  const kit::Value::Array* list = elements.array();
  numberOfFilters_ = list ? int(list->size()) : 0;
  int halfGap = filterDistance / 2;
  double x = halfGap;
  for (int i = 0; i < numberOfFilters_; ++i) {
    const kit::Value& e = (*list)[i];
    auto icon = std::make_shared<QVFilterIcon>(kit::Rect(x, filterUpDistance, filterFrame.width, filterFrame.height));
    icon->setImageNameNeedTakeWithName(e["imageName"].toString(), e["isNeedTake"].toBool(), e["name"].toString());
    mid_->addSubview(icon);
    filters_.push_back(icon);
    x = std::floor(x + filterFrame.width) + halfGap;
  }
  // In every group except group 0, the first filter is picked after kAutoPickDelay unless a tap
  // cancels it.
  if (selectedIndex_ != 0) scheduleAutoPick();
}

// At most one auto-pick is pending. The flag lets cancelAutoPick act only then, and the task
// clears the flag before selecting.
void HorizontalPickerView::scheduleAutoPick() {
  cancelAutoPick();
  autoPickScheduled_ = true;
  autoPick_ = kit::RunLoop::main().after(kAutoPickDelay, [this] {
    autoPickScheduled_ = false;
    setSelectedFilterIndex(0);
  }, this);
}

void HorizontalPickerView::cancelAutoPick() {
  if (!autoPickScheduled_) return;
  kit::RunLoop::main().cancel(autoPick_);
  autoPickScheduled_ = false;
}

// Filters start parked inside a zero-width mid_ and slide out to their slots while mid_ widens to
// k filter steps and right_ follows. Touches come back when the animation ends, and the strong
// self keeps the view alive until then.
void HorizontalPickerView::midViewShow() {
  double under = -(groupDistance + groupFrame.width);
  for (auto& icon : filters_) setOriginX(*icon, under);
  mid_->setFrame({L(), 0, 0, kPartHeight});
  mid_->setHidden(false);
  highlight_->removeFromSuperview();
  if (selectedIndex_ >= 0 && selectedIndex_ < int(groups_.size())) groups_[selectedIndex_]->setSelected(true);
  int k = int(filters_.size());
  if (k > 0) mid_->addSubview(highlight_);
  auto self = shared_from_this();
  ViewAnimation::animate(speedViewMid, 0, kit::ViewAnimationOptionCurveEaseOut, [this, k] {
    for (int i = 0; i < k; ++i) setOriginX(*filters_[i], i * filterStep() + filterDistance / 2);
    if (k > 0) highlight_->setFrame({0, filterUpDistance, filterFrame.width, filterFrame.height});
    mid_->setFrame({L(), 0, k * filterStep(), kPartHeight});
    right_->setFrame({L() + M(), 0, R(), kPartHeight});
    scrollView_->setContentSize({L() + M() + R(), 0});
  }, [self, this](bool) { setPartsTakeTouches(true); });
}

// The reverse of midViewShow: the filters slide back and right_ closes the gap.
void HorizontalPickerView::midViewHidden() {
  double under = -(groupDistance + groupFrame.width);
  auto self = shared_from_this();
  ViewAnimation::animate(speedViewMid, 0, kInteractive, [this, under] {
    for (auto& icon : filters_) setOriginX(*icon, under);
    mid_->setFrame({L(), 0, 0, kPartHeight});
    setOriginX(*right_, L());
  }, [self, this](bool) {
    mid_->setHidden(true);
    if (selectedIndex_ != 0) unselectAllGroups();
    auto finish = [this] {
      scrollView_->setContentSize({L() + R(), kPartHeight});
      setPartsTakeTouches(true);
    };
    // With L() = 300 and R() = 100, the row is scrolled to 80, which puts its end at the screen's
    // right edge. Either way, the content is trimmed to L() + R() and touches return.
    if (R() + groupFrame.width + groupDistance < kScreenWidth) {
      // The row now ends inside the screen: bring its end back to the right edge.
      speedViewOffset = 0.1;
      after(0.2, [this, finish] {
        animateScrollTo(std::max(0.0, L() + R() - kScreenWidth), speedViewOffset, kInteractive, false, finish);
      });
    } else {
      speedViewOffset = 0;
      finish();
    }
  });
}

// ------------------------------------------------------------------ taps

void HorizontalPickerView::leftViewTapAt(kit::Point p) {
  // Taps outside left_ are ignored. The index is x divided by one group step: x = 120 with width
  // 45 and gap 10 gives group 2.
  if (p.x < 0 || p.x > L() || p.y < 0 || p.y > left_->bounds().height()) return;
  selectFilterGroup(int(p.x / (groupDistance + groupFrame.width)));
}

// Three cases: tapping the open group closes its filters, tapping it again reopens them, and
// tapping another group closes mid_, regroups and opens that group's filters.
void HorizontalPickerView::selectFilterGroup(int element) {
  if (element < 0 || element >= numberOfElements_) return;
  setPartsTakeTouches(false);
  if (element == selectedIndex_ && !sameGroupSelect_) {
    sameGroupSelect_ = true;
    highlight_->removeFromSuperview();
    midViewHidden();
    return;
  }
  if (element == selectedIndex_) {
    // Reopening the closed group: its icons are still loaded.
    sameGroupSelect_ = false;
    if (delegate_) delegate_->horizontalPickerViewDidSelectElementAtIndex(*this, element);
    if (selectedIndex_ != 0) scheduleAutoPick();
    resetContenSize();
    viewLeftLocation();
    after(0.2 + speedViewMid, [this] { midViewShow(); });
    return;
  }
  sameGroupSelect_ = false;
  selectedIndex_ = element;
  if (delegate_) delegate_->horizontalPickerViewDidSelectElementAtIndex(*this, element);
  highlight_->removeFromSuperview();
  double under = -(groupDistance + groupFrame.width);
  auto self = shared_from_this();
  // mid_ closes to a 50-point strip, not to zero. The completion regroups the icons and reloads
  // the filters before scrolling home and reopening 0.2 s later.
  ViewAnimation::animate(speedViewMid, 0, kInteractive, [this, under] {
    for (auto& icon : filters_) setOriginX(*icon, under);
    mid_->setFrame({L(), 0, 50, kPartHeight});
    setOriginX(*right_, L());
  }, [self, this, element](bool) {
    unselectAllGroups();
    if (element == 0 && !groups_.empty()) groups_[0]->setSelected(true);
    mid_->setHidden(true);
    leftAndRightViewChange();
    midDataReLoad();
    resetContenSize();
    animateScrollTo(groupHomeOffset(), speedViewMid, kInteractive, false,
                    [this] { after(0.2, [this] { midViewShow(); }); });
  });
}

// j counts from the start of right_, and L() over one step adds the groups in left_: with step 55
// and L() = 170, x = 60 gives j = 1 and m = int(1 + 3.09) = 4.
void HorizontalPickerView::rightViewTapAt(kit::Point p) {
  if (p.x < 0 || p.x > R() || p.y < 0 || p.y > right_->bounds().height()) return;
  double step = groupDistance + groupFrame.width;
  int j = int(p.x / step);
  int m = int(j + L() / step);
  if (m >= numberOfElements_) return;
  sameGroupSelect_ = false;
  setPartsTakeTouches(false);
  selectedIndex_ = m;
  if (delegate_) delegate_->horizontalPickerViewDidSelectElementAtIndex(*this, m);
  // With mid_ closed, the groups move now and the row scrolls home. With mid_ open, the scroll to
  // the tapped group comes first, and the regrouping waits until after that scroll.
  if (mid_->isHidden()) {
    leftAndRightViewChange();
    resetContenSize();
    viewLeftLocation();
    after(speedViewLeft, [this] { midDataReLoad(); });
    after(speedViewLeft + 0.2, [this] { midViewShow(); });
  } else {
    highlight_->removeFromSuperview();
    viewRightLocation(j);
    after(speedViewLeft + 0.05, [this] {
      leftAndRightViewChange();
      midDataReLoad();
    });
    after(speedViewLeft + 0.05 + 0.2, [this] { midViewShow(); });
  }
}

// Scrolls so that group j of right_ sits screenDistance from the left edge, then closes mid_ at
// once and moves the offset back by M(), so that group stays where it is on screen. The content is
// widened first so the target offset is not clamped.
void HorizontalPickerView::viewRightLocation(int j) {
  double step = groupStep();
  double target = L() + M() + j * step - screenDistance;
  widenContentTo(target + 319);
  auto self = shared_from_this();
  animateScrollTo(target, speedViewLeft - 0.05, kInteractive, false, [self, this, j, step] {
    unselectAllGroups();
    mid_->setHidden(true);
    left_->setFrame({0, 0, L(), left_->frame().size.height});
    setOriginX(*right_, L());
    scrollView_->setContentSize({L() + R(), kPartHeight});
    double x = L() + j * step - screenDistance;
    widenContentTo(x + 319);
    scrollView_->setContentOffsetDirect({x, 0});
  });
}

void HorizontalPickerView::viewLeftLocation() {
  animateScrollTo(groupHomeOffset(), speedViewLeft, kit::ViewAnimationOptionCurveEaseInOut, false);
}

// Keeps 319 points of content past the home offset so that scrolling there is not cut short.
void HorizontalPickerView::resetContenSize() { widenContentTo(groupHomeOffset() + 319); }

void HorizontalPickerView::widenContentTo(double width) {
  kit::Size size = scrollView_->contentSize();
  if (size.width < width) scrollView_->setContentSize({width, size.height});
}

void HorizontalPickerView::midViewTapAt(kit::Point p) {
  cancelAutoPick();
  if (p.x < 0 || p.x > M() || p.y < 0 || p.y > mid_->bounds().height()) return;
  // The index is clamped to the filters, and with no filters it becomes 0. Any tap on mid_ cancels
  // a pending auto-pick, even a tap outside mid_.
  int position = std::max(0, std::min(int(p.x / filterStep()), numberOfFilters_ - 1));
  doSelectMidviewAndNumByManul(p, position, false);
}

// A simulated tap at the middle of the slot. manual places the highlight without animation.
void HorizontalPickerView::setSelectedFilterIndex(int position) {
  kit::Point centre{position * filterStep() + filterFrame.width / 2, filterFrame.height / 2};
  doSelectMidviewAndNumByManul(centre, position, true);
}

// The row scrolls before the delegate is asked. If the delegate refuses, the highlight stays where
// it was.
void HorizontalPickerView::doSelectMidviewAndNumByManul(kit::Point p, int position, bool manual) {
  filterOffsetFilterIndex(p.x, position);
  if (!delegate_ || !delegate_->filterSelectHorizontalPickerViewDidSelect(*this, position)) return;
  kit::Rect target{position * filterStep(), filterUpDistance, filterFrame.width, filterFrame.height};
  if (highlight_->superview() != mid_.get()) {
    mid_->addSubview(highlight_);
    highlight_->setFrame(target);
  } else if (manual) {
    highlight_->setFrame(target);
  } else {
    auto h = highlight_;
    ViewAnimation::animate(speedFilterOffset, 0, kit::ViewAnimationOptionCurveEaseInOut,
                           [h, target] { h->setFrame(target); });
  }
}

// Converts x in mid_ to a visible position: x = 30 with L() = 200 and offset 150 gives 80. Within
// 1.5 filter widths of either edge, the row scrolls so the neighbouring filter shows; at the first
// filter it goes home instead.
void HorizontalPickerView::filterOffsetFilterIndex(double x, int position) {
  double onScreen = x + L() - scrollView_->contentOffset().x;
  if (onScreen < 1.5 * filterFrame.width) {
    if (position > 0)
      setOneFilterOffset(false, position);
    else
      animateScrollTo(groupHomeOffset(), speedFilterOffset, kit::ViewAnimationOptionCurveEaseOut, true);
  } else if (onScreen > kScreenWidth - 1.5 * filterFrame.width) {
    // The last filter of the last group has no next one to show.
    if (selectedIndex_ == numberOfElements_ - 1 && position == numberOfFilters_ - 1) --position;
    setOneFilterOffset(true, position);
  }
}

// Right: filter position + 1 ends kEdgeMargin before the screen edge, so L() = 200, step 60 and
// position 3 give 4 + 200 + 300 - 320 = 184. Left: filter position - 1 starts kEdgeMargin after
// the edge. The offset never goes below 0.
void HorizontalPickerView::setOneFilterOffset(bool toRight, int position) {
  double x = toRight ? kEdgeMargin + L() + (position + 2) * filterStep() - kScreenWidth
                     : L() + (position - 1) * filterStep() - kEdgeMargin;
  animateScrollTo(std::max(x, 0.0), speedFilterOffset, kit::ViewAnimationOptionCurveEaseOut, true);
}

// edgeRule chooses setContentOffset over setContentOffsetDirect. done runs when the animation
// ends, whether or not it finished.
void HorizontalPickerView::animateScrollTo(double x, double duration, unsigned options, bool edgeRule,
                                           std::function<void()> done) {
  auto sv = scrollView_;
  ViewAnimation::animate(duration, 0, options, [sv, x, edgeRule] {
    if (edgeRule)
      sv->setContentOffset({x, 0});
    else
      sv->setContentOffsetDirect({x, 0});
  }, [done](bool) {
    if (done) done();
  });
}

// ------------------------------------------------------------------ simulated taps

void HorizontalPickerView::setSelectedGroupIndex(int element) {
  // Builds a tap point in the coordinates of the part holding the group: with width 50, element 1
  // and L() = 200, a = -100 and left_ is tapped at x = 75.
  double gw = groupFrame.width;
  double a = gw * (element + 1) - L();
  double y = left_->frame().size.height / 2;
  kit::Point p = a < 0 ? kit::Point{gw * (element + 0.5), y} : kit::Point{a - gw / 2, y};
  if (L() >= gw * (element + 1))
    leftViewTapAt(p);
  else
    rightViewTapAt(p);
}

void HorizontalPickerView::groupPickInit() {
  // A group whose filters are open is selected again, which closes them, and then the row scrolls
  // back to the start.
  if (!sameGroupSelect_ && selectedIndex_ >= 0) selectFilterGroup(selectedIndex_);
  animateScrollTo(0, speedViewLeft, kInteractive, true);
}

void HorizontalPickerView::filmStripStartAnimationWhenFinish(bool opening, std::function<void()> finish) {
  double target = opening ? 0 : scrollView_->contentOffset().x + 250;
  // Only a timer, and no view moves here. Closing at offset 150 with left_ at 0 waits 0.25 + 400 /
  // 640 = 0.875 s.
  double duration = std::fabs(target - left_->frame().origin.x) / kFilmStripSpeed;
  after(kFilmStripDelay + duration, [finish] {
    if (finish) finish();
  });
}

// ------------------------------------------------------------------ dragging

void HorizontalPickerView::scrollViewWillBeginDragging(kit::ScrollView&) {
  if (delegate_) delegate_->horizontalPickerViewDragging(*this, true);
}

void HorizontalPickerView::scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) {
  // When the drag will decelerate, the end is reported from scrollViewDidEndDecelerating instead,
  // so the delegate hears one end per drag.
  if (!willDecelerate && delegate_) delegate_->horizontalPickerViewDragging(*this, false);
}

void HorizontalPickerView::scrollViewDidEndDecelerating(kit::ScrollView&) {
  if (delegate_) delegate_->horizontalPickerViewDragging(*this, false);
}
