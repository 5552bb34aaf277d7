/*
 * Creates the tips page controller for one of two modes, each with its own data source, and wires
 * a tips table to that source when the view loads. The table reads its rows from the source, and
 * the source reports back to the table as its delegate. Both links are raw pointers, so the
 * destructor cuts them in both directions before the table is released. Pressing back records the
 * table's counters, writes the source's data to its cache and pops the page.
 */
#include "app/settings/pages/QVSkillsViewController.h"

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/services/QVSkillsDataSources.h"
#include "app/settings/pages/QVSettingRows.h"
#include "app/settings/pages/QVSkillsTableView.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NavigationController.h"

namespace {
// A pushed tip that does not come is asked for again after each of these pauses.
const std::vector<double> kSingleTipRetryDelays = {1, 2, 4};
}  // namespace

std::shared_ptr<QVSkillsViewController> QVSkillsViewController::controllerWithType(int type) {
  return std::make_shared<QVSkillsViewController>(type);
}

QVSkillsViewController::QVSkillsViewController(int type) : modeType_(type) {
  // Any type other than the two modes leaves data_ empty; the table then gets no data and no
  // delegate is set.
  if (type == kModeList) data_ = std::make_shared<QVSkillsSettingDataSource>();
  else if (type == kModeSingleTip) data_ = std::make_shared<QVSkillPushDataSource>();
}

QVSkillsViewController::~QVSkillsViewController() {
  // The table keeps a raw pointer to data_ and data_ keeps a raw pointer to the table; clearing
  // both here stops either from calling into the other once this controller is gone.
  if (tableView_) {
    tableView_->removeFromSuperview();
    tableView_->setData(nullptr);
  }
  if (data_) {
    data_->setDelegate(nullptr);
    data_->removeFromImageLoader();
  }
  tableView_.reset();
}

void QVSkillsViewController::viewDidLoad() {
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  initNavigationBar();

  const kit::Rect screen = QVSkinFactory::getFullScreenBound();
  tableView_ = std::make_shared<QVSkillsTableView>(
      kit::Rect(0, QVToolBar::kBarHeight, screen.width(), screen.height() - QVToolBar::kBarHeight));
  if (modeType_ == kModeSingleTip) tableView_->setRetryDelays(kSingleTipRetryDelays);
  // The source is set before the first reload, and the table becomes its delegate only after it is
  // in the view.
  tableView_->setData(data_.get());
  tableView_->reloadData();
  root->addSubview(tableView_);
  if (data_) data_->setDelegate(tableView_.get());
}

void QVSkillsViewController::initNavigationBar() {
  auto top = setting_rows::makeTopBar(QVSkillsTableView::kPageTitle, this, [this] { btnBackPressed(); });
  topBar_ = top.bar;
  backButton_ = top.back;
  view()->addSubview(topBar_);
}

void QVSkillsViewController::viewDidAppear(bool animated) {
  QVViewController::viewDidAppear(animated);
  if (!tableView_) return;
  // Coming back to the page, the row left selected is cleared without animation.
  if (auto selected = tableView_->indexPathForSelectedRow()) tableView_->deselectRowAtIndexPath(*selected, false);
}

void QVSkillsViewController::btnBackPressed() {
  Statistics::instance().addActionRecorder(SkillRecord(modeType_, tableView_->detailTimes(),
                                                        tableView_->upTimes(), tableView_->downTimes()));
  if (data_) data_->flushDataToCache();
  setting_rows::popSlidingBack(*this);
}
