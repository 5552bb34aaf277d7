/*
 * Stacks two group tables in one scroll view, favourites above normal, and acts as their private
 * delegate. A header tap scrolls the page to the top, then folds the tapped open group, unfolds at
 * once, or folds whichever group is open and parks the target in nextTable_ and nextSection_ for
 * tableViewOperationFinshed to unfold. Touches depend on two inputs: operationLocked_, set around
 * table operations, and presentations_, counting running presentation animations;
 * applyUserOperation pushes their combination to both tables. A long press in the normal table
 * drags an image clone of the icon that on release either lands in the favourites, after which the
 * normal box is rebuilt, or flies back home.
 */
#include "app/settings/filterlib/QVFilterGroupTableScrollView.h"

#include "app/frame/DIYUIImageUtils.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVView.h"
#include "app/settings/filterlib/QVFilterGroupDataSources.h"
#include "app/settings/filterlib/QVFilterGroupFavoriteCell.h"
#include "app/settings/filterlib/QVFilterGroupLayout.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewAnimation.h"

namespace layout = filter_group_layout;

namespace {
// Top and bottom margins handed to the normal table.
constexpr double kNormalTopMargin = 4, kNormalBottomMargin = 14;
// Height of the image laid over the normal table's top while that table is scrolled.
constexpr double kFakeHeaderHeight = 18;
// Seconds for the clone's flight into the favourites, its return home, and its fade after landing.
constexpr double kDropDuration = 0.5, kReturnDuration = 0.2, kVanishDuration = 0.3;
// Seconds for a removed favourite's fade and for the following icons' slide.
constexpr double kRemoveFade = 0.2, kRemoveShift = 0.3;
// Clone scale factors: while dragged, on arrival in the favourites, and at the end of the fade.
constexpr double kDragScale = 1.2, kDroppedScale = 0.3, kVanishedScale = 0.1;
// The landed clone's centre lies this many points right of the favourites' left edge.
constexpr double kDropInset = 35;
constexpr double kMaskAlpha = 0.8;

kit::AffineTransform scaled(double s) { return kit::AffineTransform::scale(s, s); }
}  // namespace

QVFilterGroupTableScrollView::QVFilterGroupTableScrollView(const kit::Rect& frame, QVFilterManagerAdapter* adapter)
    : kit::ScrollView(frame) {
  setBackgroundColor(kit::Color::clear());
  const double w = frame.width(), h = frame.height();
  favoriteData_ = std::make_unique<QVFavoriteGroupDataSource>(adapter);
  normalData_ = std::make_unique<QVNormalGroupsDataSource>(adapter);

  favoriteTable_ = std::make_shared<QVFilterGroupTableView>(layout::favoritesFrame(w), favoriteData_.get());
  favoriteTable_->setScrollEnabled(false);
  favoriteTable_->setTableDelegateOfGroups(this);
  // The normal table rests one gap below the favourites' frame and fills the rest of the height.
  normalTable_ = std::make_shared<QVFilterGroupTableView>(layout::restingNormalFrame(w, h, favoriteTable_->frame()),
                                                          normalData_.get());
  normalTable_->setTopMargin(kNormalTopMargin);
  normalTable_->setBottomMargin(kNormalBottomMargin);
  normalTable_->setTableDelegateOfGroups(this);

  // Starts at the normal table's top across the full width; tableViewContentChanged shows it.
  fakeNormalHeader_ = std::make_shared<QVImageView>(kit::Rect(0, normalTable_->frame().y(), w, kFakeHeaderHeight));
  fakeNormalHeader_->setImageName("fake_table_header.png");
  fakeNormalHeader_->setHidden(true);

  addSubview(normalTable_);
  addSubview(fakeNormalHeader_);
  // Added last so the favourites lie above the normal table, and the drag dim can be inserted just
  // below them.
  addSubview(favoriteTable_);

  // The dim over everything but the favourites box while a filter is dragged.
  maskView_ = std::make_shared<QVView>(bounds());
  maskView_->setBackGroundColorStyle(0);
  maskView_->setAlpha(kMaskAlpha);
  // Becomes the favourites' mask during a drag, rounding them with radius 10.
  favoriteMaskView_ = std::make_shared<kit::View>();
  favoriteMaskView_->setBackgroundColor(kit::Color::white());
  favoriteMaskView_->setCornerRadius(10);
}

QVFilterGroupTableScrollView::~QVFilterGroupTableScrollView() {
  // Cancels the deferred layoutIconsInRT call scheduled with this view as owner, then clears the
  // tables' delegate pointers to this view.
  kit::RunLoop::main().cancelAll(this);
  favoriteTable_->setTableDelegateOfGroups(nullptr);
  normalTable_->setTableDelegateOfGroups(nullptr);
}

// --- User operation

void QVFilterGroupTableScrollView::enableUserOperation() {
  operationLocked_ = false;
  applyUserOperation();
}

void QVFilterGroupTableScrollView::disableUserOperation() {
  operationLocked_ = true;
  applyUserOperation();
}

// Both must allow touches: after enableUserOperation with one presentation still running, the
// tables stay locked until it ends.
bool QVFilterGroupTableScrollView::userOperationEnabled() const { return !operationLocked_ && presentations_ == 0; }

void QVFilterGroupTableScrollView::applyUserOperation() {
  bool on = userOperationEnabled();
  favoriteTable_->setUserInteractionEnabled(on);
  normalTable_->setUserInteractionEnabled(on);
}

void QVFilterGroupTableScrollView::presentationWithAnimationWhenFinish(double duration,
                                                                       const std::function<void()>& animation,
                                                                       std::function<void()> finish) {
  // Counted apart from the operations, so that a presentation ending inside a fold and
  // unfold does not let touches in before the unfold reports.
  ++presentations_;
  applyUserOperation();
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::ViewAnimation::animate(duration, animation, [weak, finish = std::move(finish)](bool) {
    auto self = std::static_pointer_cast<QVFilterGroupTableScrollView>(weak.lock());
    // A destroyed view runs no finish and keeps no count.
    if (!self) return;
    // finish runs while the count still locks the tables.
    if (finish) finish();
    --self->presentations_;
    self->applyUserOperation();
  });
}

void QVFilterGroupTableScrollView::reloadData() {
  for (auto* table : {favoriteTable_.get(), normalTable_.get()}) {
    // Tables with no open group (-1) are skipped; for the others touches stay off until the fold
    // reports to tableViewOperationFinshed.
    if (table->unfoldSection() < 0) continue;
    disableUserOperation();
    table->foldSection(table->unfoldSection());
  }
}

QVFilterGroupTableView& QVFilterGroupTableScrollView::other(QVFilterGroupTableView& table) const {
  // Any table other than the favourites is treated as the normal one.
  return &table == favoriteTable_.get() ? *normalTable_ : *favoriteTable_;
}

// --- Folding and unfolding

void QVFilterGroupTableScrollView::tableViewDidSectionTapped(QVFilterGroupTableView& table,
                                                             QVFilterGroupHeader& header) {
  disableUserOperation();
  int section = header.realSection();
  QVFilterGroupTableView* tapped = &table;  // owned by this view, which the completion checks
  std::weak_ptr<kit::View> weak = weak_from_this();
  // The scroll takes 0.4 s per screen height of offset, e.g. 0.2 s from half a screen down; a zero
  // screen height gives no duration.
  kit::ViewAnimation::animate(
      layout::scrollToTopDuration(contentOffset().y, QVSkinFactory::getFullScreenHeight()),
      [&] { setContentOffset({0, 0}); },
      [weak, tapped, section](bool) {
        if (auto self = std::static_pointer_cast<QVFilterGroupTableScrollView>(weak.lock()))
          self->openSectionAfterScroll(*tapped, section);
      });
}

void QVFilterGroupTableScrollView::openSectionAfterScroll(QVFilterGroupTableView& table, int section) {
  QVFilterGroupTableView& o = other(table);
  int open = table.unfoldSection();
  // Tapping the open group folds it; with nothing open in either table the group unfolds at once;
  // otherwise the open group here, or else the other table's, folds first and the unfold waits for
  // its report.
  if (open == section) {
    table.foldSection(section);
  } else if (open < 0 && o.unfoldSection() < 0) {
    unfoldAndClearNotice(table, section);
  } else {
    if (open < 0) o.foldSection(o.unfoldSection());
    else table.foldSection(open);
    nextTable_ = &table;
    nextSection_ = section;
  }
}

void QVFilterGroupTableScrollView::unfoldAndClearNotice(QVFilterGroupTableView& table, int section) {
  table.unfoldSection(section);
  clearHeaderNotice(table, section);
}

void QVFilterGroupTableScrollView::clearHeaderNotice(QVFilterGroupTableView& table, int section) {
  // Only normal groups carry notices; the delegate receives section + 1, e.g. 1 for section 0,
  // then the headers are refreshed.
  if (&table != normalTable_.get()) return;
  if (controlDelegate_) controlDelegate_->groupHasClickedAtIndex(section + 1);
  table.updateHeaderInfo();
}

void QVFilterGroupTableScrollView::tableViewOperationFinshed(QVFilterGroupTableView&) {
  // A parked unfold runs first and touches stay off; the page is resized only when that unfold
  // reports.
  if (nextTable_) {
    QVFilterGroupTableView* table = nextTable_;
    int section = nextSection_;
    nextTable_ = nullptr;
    nextSection_ = -1;
    unfoldAndClearNotice(*table, section);
    return;  // the unfold reports again when done
  }
  // With the favourites folded the normal table returns to its resting frame and scrolls itself,
  // the page having no content size.
  if (favoriteTable_->unfoldSection() < 0) {
    normalTable_->setFrame(layout::restingNormalFrame(bounds().width(), bounds().height(), favoriteTable_->frame()));
    setContentSize({0, 0});
    normalTable_->setScrollEnabled(true);
  } else {
    // The open favourites: the normal box shows all of itself and the page scrolls both.
    kit::Rect f = normalTable_->frame();
    normalTable_->setContentOffset({0, 0});
    // With favourites open the normal table is as tall as its content and the page scrolls to its
    // bottom edge.
    normalTable_->setFrame(kit::Rect(f.x(), f.y(), f.width(), normalTable_->contentSize().height));
    setContentSize({0, normalTable_->frame().maxY()});
    normalTable_->setScrollEnabled(false);
  }
  enableUserOperation();
}

// A rebuilt section ends the lock taken before reloadSection.
void QVFilterGroupTableScrollView::tableViewReloadFinished(QVFilterGroupTableView&) { enableUserOperation(); }

void QVFilterGroupTableScrollView::tableViewContentSizeChanged(QVFilterGroupTableView& table, kit::Size size) {
  // Only the favourites' size moves things: their frame takes the new height, and the normal table
  // and fake header follow one gap below, animated with touches locked.
  if (&table != favoriteTable_.get()) return;
  presentationWithAnimationWhenFinish(layout::kTableOperation, [&] {
    favoriteTable_->setContentOffset({0, 0});
    kit::Rect f = favoriteTable_->frame();
    favoriteTable_->setFrame(kit::Rect(f.x(), f.y(), f.width(), size.height));
    kit::Rect n = normalTable_->frame();
    double y = favoriteTable_->frame().maxY() + layout::kTableGap;
    normalTable_->setFrame(kit::Rect(n.x(), y, n.width(), n.height()));
    kit::Rect fake = fakeNormalHeader_->frame();
    fakeNormalHeader_->setFrame(kit::Rect(fake.x(), y, fake.width(), fake.height()));
  });
}

void QVFilterGroupTableScrollView::tableViewContentChanged(QVFilterGroupTableView& table) {
  if (&table != normalTable_.get()) return;
  // Hidden at offset 0 or less, shown once the normal table scrolls down.
  fakeNormalHeader_->setHidden(!(normalTable_->contentOffset().y > 0));
}

// --- Taps on icons and reorders

void QVFilterGroupTableScrollView::clearNewMark(QVFilterSettingButton& icon) {
  auto* normal = dynamic_cast<QVFilterSettingNormalBtn*>(&icon);
  // Only normal buttons marked new change; for others this does nothing.
  if (!normal || !normal->isNew()) return;
  normal->setIsNew(false);
  if (controlDelegate_) controlDelegate_->iconHasClickedAtIndexInGroup(icon.index(), icon.group());
  normalTable_->updateHeaderInfo();
}

void QVFilterGroupTableScrollView::tableViewDidClickedIcon(QVFilterGroupTableView& table, QVFilterSettingButton& icon) {
  // A tapped favourite is removed: delegate first, then a 0.2 s fade, a 0.3 s slide of the icons
  // after it, then the open favourites section is rebuilt and its reload report restores touches.
  if (&table == favoriteTable_.get()) {
    auto favorite = std::dynamic_pointer_cast<QVFilterSettingFavoriteBtn>(icon.shared_from_this());
    if (!favorite) return;
    if (controlDelegate_) controlDelegate_->removeFavoriteAtIndex(favorite->curIndex());
    disableUserOperation();
    std::weak_ptr<kit::View> weak = weak_from_this();
    std::weak_ptr<QVFilterSettingFavoriteBtn> weakIcon = favorite;
    kit::ViewAnimation::animate(kRemoveFade, [&] { favorite->setAlpha(0); }, [weak, weakIcon](bool) {
      auto self = std::static_pointer_cast<QVFilterGroupTableScrollView>(weak.lock());
      auto removed = weakIcon.lock();
      // If the button is already gone the slide is skipped but the rebuild still runs.
      if (!self) return;
      // The icons after the removed one slide back into its place, then the box is rebuilt.
      kit::ViewAnimation::animate(
          kRemoveShift,
          [&] {
            if (removed && removed->parentDelegate())
              removed->parentDelegate()->layoutIconsWithOriginBackToWithAnimotion(removed->frame().origin, false,
                                                                                  false);
          },
          [weak](bool) {
            auto self = std::static_pointer_cast<QVFilterGroupTableScrollView>(weak.lock());
            if (!self) return;
            // With no open favourites section no reload will report, so touches are restored here.
            if (self->favoriteTable_->unfoldSection() >= 0)
              self->favoriteTable_->reloadSection(self->favoriteTable_->unfoldSection());
            else
              self->enableUserOperation();
          });
    });
    return;
  }
  auto* normal = dynamic_cast<QVFilterSettingNormalBtn*>(&icon);
  if (!normal) return;
  // The first tap on a new-marked icon only clears the mark; later taps toggle selection.
  if (normal->isNew()) {
    clearNewMark(icon);
    return;
  }
  normal->setSelected(!normal->selected());
  if (controlDelegate_) controlDelegate_->setSelectedAtIndexInGroup(normal->selected(), icon.index(), icon.group());
}

void QVFilterGroupTableScrollView::tableViewMoveIconToIndex(QVFilterGroupTableView& table, QVFilterSettingButton& icon,
                                                            int index) {
  // Only favourites reorder; the move is sent as group 0, and touches stay off until the rebuilt
  // section reports.
  if (&table != favoriteTable_.get()) return;
  auto* favorite = dynamic_cast<QVFilterSettingFavoriteBtn*>(&icon);
  if (!favorite) return;
  if (controlDelegate_) controlDelegate_->moveIndex1ToIndex2InGroup(favorite->curIndex(), index, 0);
  disableUserOperation();
  favoriteTable_->reloadSection(favoriteTable_->unfoldSection());
}

// --- Dragging a filter into the favourites

bool QVFilterGroupTableScrollView::cloneOverFavorites() const {
  // False when no clone exists, i.e. no drag is under way.
  return cloneView_ && layout::overlapsFavorites(cloneView_->frame(), favoriteTable_->frame());
}

void QVFilterGroupTableScrollView::tableViewIconLongPress(QVFilterGroupTableView& table, QVFilterSettingButton& icon,
                                                          kit::GestureRecognizer& gesture) {
  // Keeps the icon alive through the handling below.
  auto keep = icon.shared_from_this();
  const kit::GestureState state = gesture.state();
  const bool ends = state == kit::GestureState::Ended || state == kit::GestureState::Cancelled;
  // The lock follows the press in either table; only presses in the normal table go on to the
  // drag.
  if (state == kit::GestureState::Began) disableUserOperation();
  else if (ends) enableUserOperation();
  if (&table != normalTable_.get()) return;  // a press in the favourites is their reorder

  kit::Point location = gesture.locationInView(this);
  // Called at every stage; after the first it finds no mark and does nothing.
  clearNewMark(icon);
  if (state == kit::GestureState::Began) {
    // Lets the first Changed event schedule the cell's re-layout again.
    hasRTLayouted_ = false;
    maskView_->setFrame(bounds());
    // The dim sits just below the favourites, so only they stay bright.
    insertSubviewBelow(maskView_, favoriteTable_.get());
    kit::Rect b = favoriteTable_->bounds();
    // The mask is inset half a point on each side and one point short of the bottom.
    favoriteMaskView_->setFrame(kit::Rect(b.x() + 0.5, b.y(), b.width() - 1, b.height() - 1));
    favoriteTable_->setMaskView(favoriteMaskView_);
    if (auto* cell = icon.parentDelegate()) cell->bringSubviewToFront(&icon);
    dragingBeginInCALayerWithWigglingAndIcon(location, icon);
  } else if (state == kit::GestureState::Changed) {
    dragingChanged(location, icon);
  } else if (ends) {
    // The header highlight and drag decorations go before the release animation.
    favoriteTable_->setHeaderAtSection(0, false);
    maskView_->removeFromSuperview();
    favoriteTable_->setMaskView(nullptr);
    draggingEndWithIcon(icon);
  }
}

void QVFilterGroupTableScrollView::dragingBeginInCALayerWithWigglingAndIcon(kit::Point location,
                                                                           QVFilterSettingButton& icon) {
  // A clone left from an earlier Began is reused; only the wiggle is added again.
  if (!cloneView_) {
    icon.hideBorderView(true);
    cloneView_ = std::make_shared<kit::ImageView>(icon.frame());
    cloneView_->setContentMode(kit::ContentMode::ScaleToFill);
    // Rendered at twice scale so it stays sharp while enlarged to 1.2.
    cloneView_->setImage(DIYUIImageUtils::renderImageFromViewAndScale(icon.shared_from_this(), 2.0));
    cloneView_->setTransform(scaled(kDragScale));
    kit::Point center = icon.superview() ? icon.superview()->convertPointToView(icon.center(), this) : icon.center();
    cloneView_->setCenter(center);
    // dragingChanged subtracts this size from each touch point to place the clone's centre.
    icon.setCropSize(QVFilterSettingButton::cropSizeBetweenTwoPointsTheTouch(location, center));
    // Stored as the centre the clone returns to when not dropped.
    icon.setOriginCenter(center);
    icon.setHidden(true);
    addSubview(cloneView_);
    mIconRemoveable_ = false;
  }
  cloneView_->addAnimation(QVFilterSettingButton::wigglingAnimation(), kCloneWiggleKey);
}

void QVFilterGroupTableScrollView::dragingChanged(kit::Point location, QVFilterSettingButton& icon) {
  if (!cloneView_) return;
  // The favourites header is highlighted while the clone overlaps them by more than 15 points of
  // height.
  favoriteTable_->setHeaderAtSection(0, cloneOverFavorites());
  kit::Size grip = icon.cropSize();
  kit::ViewAnimation::animate(kit::ViewAnimation::kDefaultDuration,
                              [&] { cloneView_->setCenter({location.x - grip.width, location.y - grip.height}); });
  // The cell re-layout runs once per drag, on the next run-loop turn after the first move.
  if (hasRTLayouted_) return;
  hasRTLayouted_ = true;
  std::weak_ptr<kit::View> weak = weak_from_this();
  std::weak_ptr<kit::View> weakIcon = icon.shared_from_this();
  kit::RunLoop::main().after(0, [weak, weakIcon] {
    auto self = std::static_pointer_cast<QVFilterGroupTableScrollView>(weak.lock());
    auto dragged = std::static_pointer_cast<QVFilterSettingButton>(weakIcon.lock());
    if (self && dragged) self->layoutIconsInRT(*dragged);
  }, this);
}

void QVFilterGroupTableScrollView::layoutIconsInRT(QVFilterSettingButton& icon) {
  if (auto* cell = icon.parentDelegate()) cell->layoutIconsWithOriginBackToWithAnimotion(icon.frame().origin, false, true);
}

void QVFilterGroupTableScrollView::draggingEndWithIcon(QVFilterSettingButton& icon) {
  if (!cloneView_) return;
  cloneView_->removeAnimation(kCloneWiggleKey);
  // Tested on the clone's frame at release: a 20-point-high overlap lands, a 15-point one returns.
  const bool over = cloneOverFavorites();
  mIconRemoveable_ = over;
  const kit::Rect favorites = favoriteTable_->frame();
  const kit::Point home = icon.originCenter();
  auto dragged = std::static_pointer_cast<QVFilterSettingButton>(icon.shared_from_this());
  std::weak_ptr<QVFilterSettingButton> weakIcon = dragged;
  std::weak_ptr<kit::View> weak = weak_from_this();
  presentationWithAnimationWhenFinish(
      over ? kDropDuration : kReturnDuration,
      [&] {
        if (over) {
          // Flies to 35 points inside the favourites' left edge at their vertical middle,
          // shrinking to 0.3.
          cloneView_->setCenter({favorites.minX() + kDropInset, favorites.midY()});
          cloneView_->setTransform(scaled(kDroppedScale));
        } else {
          // Returns to normal scale at the icon's stored home centre.
          cloneView_->setTransform(kit::AffineTransform::identity());
          cloneView_->setCenter(home);
        }
      },
      [weak, weakIcon] {
        auto self = std::static_pointer_cast<QVFilterGroupTableScrollView>(weak.lock());
        if (self) self->handleEndDraggingWhenAnimationFinished(weakIcon.lock());
      });
  // The favourites header picture bounces while the clone flies.
  if (over) favoriteTable_->bounceHeaderIconAtSection(0);
}

void QVFilterGroupTableScrollView::handleEndDraggingWhenAnimationFinished(
    const std::shared_ptr<QVFilterSettingButton>& icon) {
  // Moving the clone out of the member means the next drag makes a fresh one; the local keeps this
  // one alive for its fade.
  std::shared_ptr<kit::ImageView> clone = std::move(cloneView_);
  // If the icon is gone only the clone is removed.
  if (!icon) {
    if (clone) clone->removeFromSuperview();
    return;
  }
  icon->hideBorderView(false);
  QVFilterGroupCell* cell = icon->parentDelegate();
  if (mIconRemoveable_) {
    if (controlDelegate_) controlDelegate_->addIconToFavoriteAtIndexInGroup(icon->index(), icon->group());
    icon->removeFromSuperview();
    if (cell) cell->updateCellWithContentToRemove(*icon, true);
    hasRTLayouted_ = false;
    disableUserOperation();
    // Touches stay off until the rebuilt normal section reports its reload.
    normalTable_->reloadSection(normalTable_->unfoldSection());
    if (!clone) return;
    // The fade starts at half alpha and the landed scale and shrinks to 0.1 over 0.3 s; the
    // completion holds the clone until it removes it.
    clone->setAlpha(0.5);
    clone->setTransform(scaled(kDroppedScale));
    presentationWithAnimationWhenFinish(
        kVanishDuration,
        [&] {
          clone->setAlpha(0);
          clone->setTransform(scaled(kVanishedScale));
        },
        [clone] { clone->removeFromSuperview(); });
    return;
  }
  if (clone) clone->removeFromSuperview();
  // The cell is laid out again only if the deferred layout ran during this drag; then the icon
  // reappears.
  if (hasRTLayouted_ && cell) cell->layoutIconsWithOriginBackToWithAnimotion(icon->frame().origin, true, true);
  hasRTLayouted_ = false;
  icon->setHidden(false);
}
