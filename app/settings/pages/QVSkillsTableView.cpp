/*
 * Shows tips from a data source it does not own, acting as its own table data source and as the
 * data source's delegate. reloadData either sets up paging and scrolling for the rows or, on an
 * empty list, starts a refresh itself. The pull hooks hide or restore the empty-list hint and
 * reset the retry round. Every load ends in dataSourceUpdated: it reloads on success, schedules
 * the next retry from retryDelays_ on the run loop, or else shows the hint and a failure toast,
 * then stops the pull indicator. Cells are filled from the data source by row, and a tap pushes
 * the tip's detail page.
 */
#include "app/settings/pages/QVSkillsTableView.h"

#include "app/frame/QVLabel.h"
#include "app/frame/QVSquareTips.h"
#include "app/settings/pages/QVSkillDetailPageViewController.h"
#include "app/settings/pages/QVSkillCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {
constexpr int kHintStyle = 32;
constexpr double kHintHeight = 30;
constexpr double kHintRise = 27;

// The navigation stack of the screen that shows `view`.
kit::NavigationController* navigationOf(const kit::View& view) {
  // This walks the responder chain upward. The first view controller that either is a navigation
  // controller or sits in one gives the stack; when there is none, the result is null.
  for (kit::Responder* r = view.nextResponder(); r; r = r->nextResponder())
    if (auto* controller = dynamic_cast<kit::ViewController*>(r)) {
      if (auto* nav = dynamic_cast<kit::NavigationController*>(controller)) return nav;
      if (auto* nav = controller->navigationController()) return nav;
    }
  return nullptr;
}
}  // namespace

QVSkillsTableView::QVSkillsTableView(const kit::Rect& frame) : QVPullRefreshTableView(frame) {
  setDataSource(this);
  setSeparators(false);
  setBackgroundColor(kit::Color::clear());
  setHeaderEnabled(true);
  setTailerEnabled(false);
  // Scrolling stays off until reloadData decides from the row count.
  setScrollEnabled(false);
}

QVSkillsTableView::~QVSkillsTableView() {
  // The pending retry's callback uses this view, so it is cancelled before the view goes away.
  cancelRetry();
  if (data_) data_->setDelegate(nullptr);
}

QVLabel* QVSkillsTableView::pullDesc() {
  if (!pullDesc_) {
    // The hint is sized from the bounds at its first use. For example, 320×400 bounds centre it at
    // (160, 173).
    const double width = bounds().width(), height = bounds().height();
    pullDesc_ = std::make_shared<QVLabel>(kit::Rect(0, 0, width, kHintHeight));
    pullDesc_->setLabelStyle(kHintStyle);
    pullDesc_->setLabelAlignment(1);
    pullDesc_->setText(kit::Bundle::localizedString("下拉获取数据"));
    pullDesc_->setCenter({width / 2, height / 2 - kHintRise});
    pullDesc_->setHidden(true);
    addSubview(pullDesc_);
  }
  return pullDesc_.get();
}

void QVSkillsTableView::setHintHidden(bool hidden) { pullDesc()->setHidden(hidden); }

void QVSkillsTableView::cancelRetry() {
  if (retryCall_) kit::RunLoop::main().cancel(retryCall_);
  retryCall_ = 0;
}

void QVSkillsTableView::reloadData() {
  QVPullRefreshTableView::reloadData();
  const int n = count();
  if (n > 0) {
    setHeaderEnabled(true);
    // Pulling up for older tips is offered only while the last row's id is above 0. For example,
    // five rows with IDAtIndex(4) == 0 turn it off.
    setTailerEnabled(data_->IDAtIndex(n - 1) > 0);
    setHintHidden(true);
    setScrollEnabled(data_->scrollEnabled());
    return;
  }
  // An empty list scrolls so that it can be pulled. It refreshes itself unless there is no data
  // source or a load is already running.
  setScrollEnabled(true);
  if (data_ && !isLoading()) startHeaderLoading();
}

void QVSkillsTableView::pullStarted() {
  // The user's own pull replaces any automatic retry and starts a fresh round of them.
  cancelRetry();
  retriesUsed_ = 0;
  if (count() == 0) setHintHidden(true);
}

void QVSkillsTableView::pullCancelled() {
  if (count() == 0) setHintHidden(false);
}

void QVSkillsTableView::doStartLoad(bool header) {
  if (data_) data_->pullSkillsData(header);
  setHintHidden(true);
}

void QVSkillsTableView::dataSourceUpdated(bool newer, bool success) {
  // The offset is read before the reload so that an older page appended below leaves the visible
  // rows in place.
  const kit::Point offset = contentOffset();
  if (success) {
    retriesUsed_ = 0;
    reloadData();
    if (!newer) setContentOffset(offset);  // the rows stay where they were
  }
  if (count() == 0) {
    // Example with delays {2, 5}: a failed empty refresh retries after 2 s, and the count becomes
    // 1 when that retry fires. A second failure retries after 5 s. A third failure finds 2 not
    // below 2, so the hint and the toast show. Any success resets the count.
    if (!success && retriesUsed_ < int(retryDelays_.size())) {
      cancelRetry();
      retryCall_ = kit::RunLoop::main().after(retryDelays_[size_t(retriesUsed_)], [this] {
        retryCall_ = 0;
        retriesUsed_++;
        if (!isLoading()) startHeaderLoading();
      }, this);
    } else if (!retryPending()) {
      setHintHidden(false);
    }
  }
  // A refresh that failed for good says why (a retry still to come waits).
  if (!success && !retryPending() && data_) {
    // Just below the middle, clear of the hint that an empty list shows above it.
    kit::View* host = superview() ? superview() : this;
    kit::Point centre = convertRectToView(bounds(), host).center();
    centre.y += QVSquareTips::kSide / 2;
    loadFailure_.show(*host, centre, data_->lastPullErrorCode());
  }
  // The pull indicator stops on every outcome, whether success, a scheduled retry or a failure.
  stopPullLoading();
}

// This is a plain table reload, without the header, tailer, hint or auto-refresh steps in
// reloadData.
void QVSkillsTableView::dateSourceUpdated() { kit::TableView::reloadData(); }

int QVSkillsTableView::numberOfRowsInSection(kit::TableView&, int) { return count(); }

double QVSkillsTableView::heightForRowAtIndexPath(kit::TableView&, kit::IndexPath) { return QVSkillCell::kHeight; }

void QVSkillsTableView::fillCell(QVSkillCell& cell, int row) {
  cell.setID(data_->IDAtIndex(row));
  cell.setIndex(row);
  cell.setTitle(data_->titleAtIndex(row));
  cell.setDate(data_->dateAtIndex(row));
  cell.setContent(data_->descAtIndex(row));
  // A picture that is not available yet comes back empty, and the cell shows its spinner.
  cell.setUIImage(data_->requestImageByUrl(data_->imageURLAtIndex(row)));
}

kit::TableViewCellPtr QVSkillsTableView::cellForRowAtIndexPath(kit::TableView&, kit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<QVSkillCell>(dequeueReusableCellWithIdentifier(QVSkillCell::kIdentifier));
  if (!cell) cell = std::make_shared<QVSkillCell>();
  fillCell(*cell, indexPath.row);
  return cell;
}

void QVSkillsTableView::didSelectRowAtIndexPath(kit::TableView&, kit::IndexPath indexPath) {
  if (!data_ || indexPath.row >= count()) return;
  // The tap is counted before the navigation lookup, so it still counts when there is no
  // navigation stack.
  detailTimes_++;
  // The tip's page, titled as this page; the card's picture goes to its compose screens.
  auto page = std::make_shared<QVSkillDetailPageViewController>(data_->skillInfoAtIndex(indexPath.row));
  // A picture that has not loaded becomes an empty image, and the detail page uses its logo in its
  // place.
  page->setThumbImage(data_->requestImageByUrl(data_->imageURLAtIndex(indexPath.row)).value_or(kit::Image()));
  page->setTitleString(kit::Bundle::localizedString(kPageTitle));
  page->setUrlString(data_->htmlURLAtIndex(indexPath.row));
  if (auto* nav = navigationOf(*this)) nav->pushViewController(page, true);
}
