/*
 * Shows a data source's groups as a grouped table: section 0 is the top margin view, section k + 1
 * carries group k's header and, while k is open, one row holding its box, and section
 * headerCount() + 1 is the tailer. currentRow_ is the single piece of state that decides which
 * section has a row, so folding, unfolding and the row count all turn on it. Each fold, unfold or
 * rebuild reports the expected content size, reloads the affected section and then queues a
 * finished report on the main run loop. Header taps and icon events go straight to the group
 * delegate.
 */
#include "app/settings/filterlib/QVFilterGroupTableView.h"

#include "app/settings/filterlib/QVFilterGroupCell.h"
#include "app/settings/filterlib/QVFilterGroupDataSources.h"
#include "app/settings/filterlib/QVFilterGroupLayout.h"
#include "app/settings/filterlib/QVFilterGroupTableViewTailer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

namespace layout = filter_group_layout;

// Headers are read from the data source only here, so a later change in numOfSections() is not
// picked up; null headers are skipped and a null data source gives no groups.
QVFilterGroupTableView::QVFilterGroupTableView(const kit::Rect& frame, QVFilterGroupTableViewDataSourceProtocol* data)
    : kit::TableView(frame, kit::TableViewStyle::Grouped), data_(data) {
  setSeparators(false);
  setAllowsSelection(false);
  setBackgroundColor(kit::Color::clear());
  setShowsVerticalScrollIndicator(false);
  // These heights are what topMargin() and bottomMargin() report until setTopMargin or
  // setBottomMargin changes them.
  header_ = std::make_shared<kit::View>(kit::Rect(0, 0, 294, 0.01));
  header_->setBackgroundColor(kit::Color::clear());
  tailer_ = std::make_shared<QVFilterGroupTableViewTailer>(kit::Rect(0, 0, 294, 1));
  int n = data_ ? data_->numOfSections() : 0;
  for (int s = 0; s < n; ++s) {
    auto header = data_->headerOfSection(s);
    if (!header) continue;
    header->setDelegate(this);
    groupHeaderArray_.push_back(header);
  }
  setDataSource(this);
  setTableDelegate(this);
}

QVFilterGroupTableView::~QVFilterGroupTableView() {
  // Drops reports still queued by reportLater, which are keyed by this, and unhooks the headers
  // and the open cell so none of them calls back into a table being destroyed.
  kit::RunLoop::main().cancelAll(this);
  for (auto& header : groupHeaderArray_) header->setDelegate(nullptr);
  if (auto cell = openCell()) cell->setCellDelegate(nullptr);
}

void QVFilterGroupTableView::setTopMargin(double height) {
  header_->setFrame(kit::Rect(0, 0, header_->frame().width(), height));
  reloadSections({0});
}

void QVFilterGroupTableView::setBottomMargin(double height) {
  tailer_->setFrame(kit::Rect(0, 0, tailer_->frame().width(), height));
  // headerCount() + 1 is the tailer's section; with 3 headers that is section 4.
  reloadSections({headerCount() + 1});
}

double QVFilterGroupTableView::topMargin() const { return header_->frame().height(); }
double QVFilterGroupTableView::bottomMargin() const { return tailer_->frame().height(); }

QVFilterGroupHeader* QVFilterGroupTableView::headerAt(int section) const {
  return isGroupSection(section) ? groupHeaderArray_[section].get() : nullptr;
}

std::shared_ptr<QVFilterGroupCell> QVFilterGroupTableView::openCell() const {
  if (currentRow_ < 0) return nullptr;
  // Group k's box is row 0 of table section k + 1. This is the table's own cell lookup, brought in
  // by the using declaration, not the data source method.
  return std::dynamic_pointer_cast<QVFilterGroupCell>(cellForRowAtIndexPath({currentRow_ + 1, 0}));
}

// --- Folding

void QVFilterGroupTableView::reportLater(void (QVFilterGroupTableViewDelegate::*report)(QVFilterGroupTableView&)) {
  // Only a weak reference goes into the delayed block, so a table released within the delay is not
  // kept alive and its report is dropped.
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::RunLoop::main().after(layout::kTableOperation, [weak, report] {
    auto self = std::static_pointer_cast<QVFilterGroupTableView>(weak.lock());
    if (self && self->groupDelegate_) (self->groupDelegate_->*report)(*self);
  }, this);
}

void QVFilterGroupTableView::foldSection(int section) {
  if (!isGroupSection(section)) return;
  // With currentRow_ cleared, numberOfRowsInSection gives 0 for this section, so the reload
  // removes the box; a pending unfold completion for it also gives up.
  currentRow_ = -1;
  groupHeaderArray_[section]->setOpened(false);
  // The shrunken size is reported before the reload: content 600 high with a 180-high box gives
  // 420.
  if (groupDelegate_)
    groupDelegate_->tableViewContentSizeChanged(
        *this, {contentSize().width, contentSize().height - data_->cellHeightOfSection(section)});
  reloadSections({section + 1});
  reportLater(&QVFilterGroupTableViewDelegate::tableViewOperationFinshed);
}

void QVFilterGroupTableView::unfoldSection(int section) {
  if (!isGroupSection(section)) return;
  // currentRow_ is set now, but the row appears only when the completion reloads section + 1 after
  // the scroll.
  currentRow_ = section;
  groupHeaderArray_[section]->setOpened(true);
  double height = data_->cellHeightOfSection(section);
  double y = layout::unfoldScrollTarget(height, rectForHeaderInSection(section + 1), contentOffset().y,
                                        bounds().height(), bottomMargin(), topMargin(), data_->numOfSections() > 1);
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::ViewAnimation::animate(
      layout::kTableOperation, [&] { setContentOffset({0, y}); },
      [weak, section, height](bool) {
        auto self = std::static_pointer_cast<QVFilterGroupTableView>(weak.lock());
        // A fold or another unfold since then owns the table now.
        if (!self || self->currentRow_ != section) return;
        if (self->groupDelegate_)
          self->groupDelegate_->tableViewContentSizeChanged(
              *self, {self->contentSize().width, self->contentSize().height + height});
        // The grown size is reported before the box is inserted: 420 + 180 = 600.
        self->reloadSections({section + 1});
        self->reportLater(&QVFilterGroupTableViewDelegate::tableViewOperationFinshed);
      });
}

void QVFilterGroupTableView::reloadSection(int section) {
  if (!isGroupSection(section)) return;
  auto cell = cellForRowAtIndexPath({section + 1, 0});
  // layout::reloadDelta gets the new height and the shown box's height (0 when no cell is on
  // screen); the delegate hears only when layout::reloadResizes accepts the delta, measured
  // against the frame rather than the content size.
  double d = layout::reloadDelta(data_->cellHeightOfSection(section), cell ? cell->frame().height() : 0);
  if (layout::reloadResizes(d) && groupDelegate_)
    groupDelegate_->tableViewContentSizeChanged(*this, {frame().width(), frame().height() + d});
  reloadSections({section + 1});
  reportLater(&QVFilterGroupTableViewDelegate::tableViewReloadFinished);
}

void QVFilterGroupTableView::updateHeaderInfo() {
  // Only the open group's header is refreshed; with all groups folded (-1) nothing happens.
  if (currentRow_ >= 0) groupHeaderArray_[currentRow_]->setHasNew(data_->headerHasNew(currentRow_));
}

void QVFilterGroupTableView::bounceHeaderIconAtSection(int section) {
  if (auto* header = headerAt(section)) header->iconBounceAnimation();
}

void QVFilterGroupTableView::setHeaderAtSection(int section, bool highlight) {
  auto* header = headerAt(section);
  if (!header) return;
  header->setHighlight(highlight);
  // The tailer draws the bottom of the last group's outline, so it follows the last header's
  // highlight.
  if (section == headerCount() - 1) tailer_->setHighlight(highlight);
}

// --- Table data source and delegate

int QVFilterGroupTableView::numberOfSectionsInTableView(kit::TableView&) { return headerCount() + 2; }

int QVFilterGroupTableView::numberOfRowsInSection(kit::TableView&, int section) {
  // With currentRow_ 2, only section 3 has a row; the section >= 1 test keeps -1 from giving
  // section 0 a row.
  return section >= 1 && section - 1 == currentRow_ ? 1 : 0;
}

kit::TableViewCellPtr QVFilterGroupTableView::cellForRowAtIndexPath(kit::TableView&, kit::IndexPath p) {
  // Table section p.section maps back to group p.section - 1; only the top, left and right borders
  // are turned on here.
  auto cell = data_->cellOfSection(p.section - 1);
  if (!cell) return nullptr;
  cell->setShowTopBorder(true);
  cell->setShowLeftBorder(true);
  cell->setShowRightBorder(true);
  cell->setCellDelegate(this);
  return cell;
}

double QVFilterGroupTableView::heightForRowAtIndexPath(kit::TableView&, kit::IndexPath p) {
  return data_->cellHeightOfSection(p.section - 1);
}

double QVFilterGroupTableView::heightForHeaderInSection(kit::TableView&, int section) {
  // Sections between the margins ask for group section - 1's header, with a near-zero height when
  // it has none.
  if (section == 0) return topMargin();
  if (section == headerCount() + 1) return bottomMargin();
  auto* header = headerAt(section - 1);
  return header ? header->frame().height() : 0.01;
}

kit::ViewPtr QVFilterGroupTableView::viewForHeaderInSection(kit::TableView&, int section) {
  if (section == 0) return header_;
  if (section == headerCount() + 1) return tailer_;
  return isGroupSection(section - 1) ? groupHeaderArray_[section - 1] : nullptr;
}

void QVFilterGroupTableView::scrollViewDidScroll(kit::ScrollView&) {
  if (groupDelegate_) groupDelegate_->tableViewContentChanged(*this);
}

// --- Headers and icons

void QVFilterGroupTableView::didHeaderTapped(QVFilterGroupHeader& header) {
  // A tap leaves currentRow_ untouched; the open group changes only through foldSection or
  // unfoldSection.
  if (groupDelegate_) groupDelegate_->tableViewDidSectionTapped(*this, header);
}

void QVFilterGroupTableView::didFilterButtonTapped(QVFilterSettingButton& icon) {
  if (groupDelegate_) groupDelegate_->tableViewDidClickedIcon(*this, icon);
}

void QVFilterGroupTableView::dragableViewDragWithCloneViewAndTarget(kit::GestureRecognizer& gesture,
                                                                     QVFilterSettingButton& icon) {
  if (groupDelegate_) groupDelegate_->tableViewIconLongPress(*this, icon, gesture);
}

void QVFilterGroupTableView::moveFilterButtonToIndex(QVFilterSettingButton& icon, int index) {
  if (groupDelegate_) groupDelegate_->tableViewMoveIconToIndex(*this, icon, index);
}
