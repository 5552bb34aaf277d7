/*
 * Builds and runs the page that turns each share service's login on or off. viewDidLoad makes one
 * row per service for the UI language, and each switch's action passes its row to switchChanged.
 * switchChanged replaces shareLoginControl_ and calls doSwitchAction, which logs in or out. The
 * login reports back through the ShareLoginDelegate overrides, which reread every switch and icon
 * from ShareServices, and on no network or a timeout also show a toast. The delayed tasks are
 * registered with `this` as owner, and the destructor cancels them.
 */
#include "app/settings/pages/QVSettingShareAccountManage.h"

#include "app/base/QVDevice.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVView.h"
#include "app/settings/pages/QVSettingRows.h"
#include "app/share/ShareServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"

namespace {

constexpr double kSectionTop = 19, kBottomGap = 35;
constexpr int kChineseUI = 2;
constexpr int kSina = 4, kFirmMicroblog = 3, kTessaly = 5, kRenren = 6, kDouban = 7, kFacebook = 10;
constexpr double kLaterRefresh = 0.3, kTouchPause = 0.5;
constexpr int kNoNetworkTips = 3, kTimeOutTips = 4;

struct Service {
  int code;
  const char* title;
  const char* icon;
  bool refreshesLater;
};
const Service kSinaRow{kSina, "新浪微博", "sina", true};
const Service kFirmMicroblogRow{kFirmMicroblog, "Harlune微博", "hwb", false};
const Service kTessalyRow{kTessaly, "Tessaly", "tessaly", false};
const Service kRenrenRow{kRenren, "人人网", "ren", true};
const Service kDoubanRow{kDouban, "豆瓣广播", "dou", true};
const Service kFacebookRow{kFacebook, "Facebook", "facebook", true};

}  // namespace

QVSettingShareAccountManage::QVSettingShareAccountManage() = default;

QVSettingShareAccountManage::~QVSettingShareAccountManage() {
  // This drops the pending 0.3 s refresh and 0.5 s unlock, which are both registered with `this`.
  kit::RunLoop::main().cancelAll(this);
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
}

void QVSettingShareAccountManage::viewDidLoad() {
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  const double w = QVSkinFactory::getFullScreenWidth(), h = QVSkinFactory::getFullScreenHeight();

  auto top = setting_rows::makeTopBar(kTitleKey, this, [this] { btnBackPressed(); });
  topBar_ = top.bar;
  backButton_ = top.back;

  scroll_ = setting_rows::makePageScroll(w, h);
  root->addSubview(scroll_);
  root->addSubview(topBar_);

  std::vector<Service> services;
  // The UI language picks both the set and the order of the rows: five in the Chinese UI, four
  // otherwise, with a different service first.
  if (QVDevice::language() == kChineseUI) services = {kSinaRow, kFirmMicroblogRow, kTessalyRow, kRenrenRow, kDoubanRow};
  else services = {kFacebookRow, kSinaRow, kFirmMicroblogRow, kTessalyRow};

  const double width = w - 2 * setting_rows::kMargin;
  locationY_ = kSectionTop;
  auto section = setting_rows::makeSection(locationY_, width, services.size());
  // Each switch's action keeps `added`, a pointer into rows_; reserving up front keeps push_back
  // from reallocating, so earlier pointers stay valid.
  rows_.reserve(services.size());  // the switches' actions hold a row's address
  for (size_t k = 0; k < services.size(); ++k) {
    const Service& s = services[k];
    // This uses the class's own kRowHeight (48), the same value as setting_rows::kRowHeight.
    const double top = k * kRowHeight;
    Row row{s.code, kit::Bundle::localizedString(s.title), s.icon, s.refreshesLater, nullptr, nullptr, nullptr};
    // The icon name is left empty because reloadData picks the picture from the login state.
    setting_rows::RowViews views = setting_rows::addRowDecor(*section, k, "", row.title, false, 200, 50);
    row.iconView = views.icon;
    row.label = views.title;
    row.toggle = std::make_shared<kit::Switch>();
    // The switch is centred at x 241, y 25 + 48k; for row 1 that is y 73.
    row.toggle->setCenter({241, 25 + top});
    row.toggle->setOnTintColor(QVSkinFactory::getColor(1).value_or(kit::Color::fromBytes(76, 217, 100)));
    section->addSubview(row.toggle);
    rows_.push_back(std::move(row));
    Row* added = &rows_.back();
    added->toggle->addTarget(this, [this, added](kit::Control&, const kit::Event*) { switchChanged(*added); },
                             kit::ControlEventValueChanged);
  }
  scroll_->addSubview(section);
  // With 5 rows, locationY_ becomes 19 + 240 = 259, and the content height is max(294, visible
  // height + 1), so the content is always taller than the view.
  locationY_ += services.size() * kRowHeight;
  double content = std::max(locationY_ + kBottomGap, scroll_->bounds().height() + 1);
  scroll_->setContentSize({w, content});
  reloadData();
}

void QVSettingShareAccountManage::viewWillAppear(bool animated) {
  QVViewController::viewWillAppear(animated);
  // The rows are read again on each appearance because a login may have changed while the page was
  // hidden.
  reloadData();
}

const QVSettingShareAccountManage::Row* QVSettingShareAccountManage::rowOf(int service) const {
  for (auto& row : rows_)
    if (row.service == service) return &row;
  return nullptr;
}

void QVSettingShareAccountManage::reloadData() {
  for (auto& row : rows_) {
    bool in = ShareServices::isLoggedIn(row.service);
    row.toggle->setOn(in);
    // For example, icon stem "ren" while logged out gives "settingicon_ren_disable.png".
    row.iconView->setImage(
        QVSkinFactory::getResourceDefaultImage("settingicon_" + row.icon + (in ? "_normal.png" : "_disable.png")));
  }
}

void QVSettingShareAccountManage::switchChanged(Row& row) {
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  shareLoginControl_ = ShareServices::makeLogin(row.service);
  // For these services the login runs on its own page, so the rows are reread 0.3 s later; the
  // weak pointer skips the refresh if the page is gone.
  if (row.refreshesLater) {
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    kit::RunLoop::main().after(kLaterRefresh, [weak] {
      if (auto self = std::static_pointer_cast<QVSettingShareAccountManage>(weak.lock())) self->reloadData();
    }, this);
  }
  doSwitchAction(*row.toggle);
}

void QVSettingShareAccountManage::doSwitchAction(const kit::Switch& toggle) {
  // One change at a time: a second change within half a second is not taken.
  auto root = view();
  // Touches are turned off before the missing-login check, so even a change that does nothing
  // pauses the page for half a second.
  root->setUserInteractionEnabled(false);
  std::weak_ptr<kit::View> weakRoot = root;
  kit::RunLoop::main().after(kTouchPause, [weakRoot] {
    if (auto r = weakRoot.lock()) r->setUserInteractionEnabled(true);
  }, this);
  // With no login the switch keeps the position the user gave it until the next reloadData.
  if (!shareLoginControl_) {
    KIT_LOG("No login is available for this service yet");
    return;
  }
  shareLoginControl_->setDelegate(this);
  if (toggle.isOn()) shareLoginControl_->shareLogin();
  else shareLoginControl_->shareLoginOut();
}

void QVSettingShareAccountManage::shareDidNotNetWork(ShareLoginBase&) {
  // Without a network, the switch is first reset to the stored state; on a timeout nothing is
  // reloaded.
  reloadData();
  shareResultAnimation(kNoNetworkTips);
}

void QVSettingShareAccountManage::shareDidLoginTimeOut(ShareLoginBase&) { shareResultAnimation(kTimeOutTips); }

void QVSettingShareAccountManage::shareResultAnimation(int style) { setting_rows::showSquareToast(view(), style); }

void QVSettingShareAccountManage::btnBackPressed() { setting_rows::popSlidingBack(*this); }
