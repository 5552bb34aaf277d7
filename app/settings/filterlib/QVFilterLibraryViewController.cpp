/*
 * Builds the filter library page: a top bar with back and reset buttons, and a table scroll view
 * fed by a phase-0 QVFilterManagerAdapter. The scroll view calls back with edits, and each one is
 * passed to the adapter and marks modified_. Reset goes through a confirmation alert tagged
 * kResetAlertTag. Leaving sends statistics, pops the page and, after any edit or reset, posts the
 * library change notification.
 */
#include "app/settings/filterlib/QVFilterLibraryViewController.h"

#include "app/base/QVPushStatic.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/filters/QVFilterControl.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVToolBar.h"
#include "app/settings/filterlib/QVFilterManagerAdapter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr int kFilterLibraryNotice = 7;
constexpr double kBarHeight = 54;
// After these the guides of the normal groups and of the favourites are not shown again.
constexpr int kGuideDone = 2;

// Notice 7 is removed only when the push-notice setting holds a QVPushStatic object; otherwise
// nothing happens.
void removeLibraryNotice() {
  if (auto notices = QVSettingManager::get(setting::kPushStatic).objectAs<QVPushStatic>())
    notices->removeNotify(kFilterLibraryNotice);
}
}  // namespace

QVFilterLibraryViewController::QVFilterLibraryViewController() = default;

QVFilterLibraryViewController::~QVFilterLibraryViewController() {
  // Unhooks the alert and the scroll view so neither calls back into a controller being destroyed;
  // the scroll view also leaves the view tree.
  if (resetAlert_) resetAlert_->setDelegate(nullptr);
  if (tableScroll_) {
    tableScroll_->setControlDelegate(nullptr);
    tableScroll_->removeFromSuperview();
  }
}

void QVFilterLibraryViewController::viewDidLoad() {
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());

  mTopbar_ = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  root->addSubview(mTopbar_);
  backButton_ = std::make_shared<QVLabelButton>();
  backButton_->setLabelText(kit::Bundle::localizedString("返回"));
  backButton_->setLeftCenter({10, 27});
  backButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { onBack(); },
                         kit::ControlEventTouchUpInside);
  mTopbar_->addSubview(backButton_);
  mTopbar_->creatLabel(kit::Rect(80, 16, 160, 22));
  mTopbar_->setTitle(kit::Bundle::localizedString(kTitleKey));
  resetButton_ = std::make_shared<QVLabelButton>();
  resetButton_->setLabelText(kit::Bundle::localizedString("重置"));
  resetButton_->setRightCeneter({310, 27});
  resetButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { onReset(); },
                          kit::ControlEventTouchUpInside);
  mTopbar_->addSubview(resetButton_);

  // The adapter is owned here and the scroll view gets only its raw pointer, so the scroll view
  // must not outlive this controller.
  dataAdapter_ = std::make_unique<QVFilterManagerAdapter>(0);
  const double w = QVSkinFactory::getFullScreenWidth(), h = QVSkinFactory::getFullScreenHeight();
  // The table fills the screen below the 54-point bar.
  tableScroll_ = std::make_shared<QVFilterGroupTableScrollView>(kit::Rect(0, kBarHeight, w, h - kBarHeight),
                                                                dataAdapter_.get());
  tableScroll_->setControlDelegate(this);
  root->addSubview(tableScroll_);
}

// --- Leaving and resetting

void QVFilterLibraryViewController::onBack() {
  // The summary record is written on every exit; the detail record (visible groups, favourite
  // count, model stats) only after an edit or reset.
  Statistics::instance().addActionRecorder(SettingFilterMgrRecord(modified_ ? 1 : 0, resetCount_));
  if (modified_)
    Statistics::instance().addActionRecorder(SettingFilterInfoRecord(
        dataAdapter_->getVisiableGroupCount(), dataAdapter_->getFilterCountOfGroup(0),
        dataAdapter_->formatFilterMgrStat()));
  auto keep = shared_from_this();  // the pop may release this page
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
  // Posted after the pop and only when something changed, so visits without edits do not reach
  // listeners.
  if (modified_) kit::NotificationCenter::defaultCenter().post(QVFilterControl::kLibraryChanged);
}

void QVFilterLibraryViewController::onReset() {
  // A previous alert is unhooked before a new one replaces it.
  if (resetAlert_) resetAlert_->setDelegate(nullptr);
  resetAlert_ = kit::AlertView::make(kit::Bundle::localizedString("还原滤镜设置"),
                                     kit::Bundle::localizedString("这将使您的滤镜恢复到默认设置"), this,
                                     kit::Bundle::localizedString("确定"), {kit::Bundle::localizedString("取消")});
  resetAlert_->setTag(kResetAlertTag);
  resetAlert_->show();
}

void QVFilterLibraryViewController::clickedButtonAtIndex(kit::ModalPanel& panel, int index) {
  // Only button 0 of the reset alert restores the defaults; any other button or panel is ignored.
  if (panel.tag() == kResetAlertTag && index == 0) resetData();
}

void QVFilterLibraryViewController::resetData() {
  tableScroll_->reloadData();
  // A reset counts as a modification, so leaving afterwards sends the detail record and the change
  // notification.
  dataAdapter_->resetFactorySettings();
  ++resetCount_;
  modified_ = true;
}

// --- Edits

void QVFilterLibraryViewController::addIconToFavoriteAtIndexInGroup(int index, int group) {
  dataAdapter_->addFilterToFavoriteAtGroup(index, group);
  QVSettingManager::set(setting::kFilterLibraryNormal, kGuideDone);
  modified_ = true;
}

void QVFilterLibraryViewController::removeFavoriteAtIndex(int position) {
  dataAdapter_->removeFilterFromFavorite(position);
  modified_ = true;
}

void QVFilterLibraryViewController::setSelectedAtIndexInGroup(bool selected, int index, int group) {
  dataAdapter_->setActiveOfFilterAtGroup(selected, index, group);
  modified_ = true;
}

void QVFilterLibraryViewController::iconHasClickedAtIndexInGroup(int index, int group) {
  dataAdapter_->setNewOfFilterAtGroup(false, index, group);
  // Clears the new mark and, once no new filter is left, removes the library notice.
  if (dataAdapter_->getNewFilterCount() < 1) removeLibraryNotice();
  modified_ = true;
}

void QVFilterLibraryViewController::moveIndex1ToIndex2InGroup(int from, int to, int group) {
  dataAdapter_->moveIndex1ToIndex2InGroup(from, to, group);
  QVSettingManager::set(setting::kFilterLibraryFavorite, kGuideDone);
  modified_ = true;
}

void QVFilterLibraryViewController::groupHasClickedAtIndex(int group) {
  // Opening group 1 also removes the notice.
  if (group == 1) removeLibraryNotice();
}
