/*
 * Builds the pieces that the settings pages put together by hand. A page calls makeTopBar and
 * makePageScroll once while loading, then makeSection for a box and addRowDecor once for each row
 * in it. showToast adds a tip and turns off touches on the page until the tip's fade callback
 * turns them back on. beginShareLogin swaps in a fresh login for a service, and pushMovingIn and
 * popSlidingBack move between screens through the page's navigation controller with its animation.
 */
#include "app/settings/pages/QVSettingRows.h"

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVView.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/ShareServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace setting_rows {

namespace {
constexpr int kSectionFill = 6, kSectionLine = 7, kRowPressed = 8;
const kit::Point kToastCentre{160, 240};
constexpr double kIconX = 13, kIconSide = 28, kTitleX = 52, kArrowX = 272, kArrowSide = 13;
}  // namespace

TopBarViews makeTopBar(const std::string& titleKey, const void* owner, std::function<void()> onBack) {
  TopBarViews views;
  views.bar = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  views.back = std::make_shared<QVLabelButton>();
  views.back->setLabelText(kit::Bundle::localizedString("返回"));
  views.back->setLeftCenter({10, 27});
  // The lambda takes `onBack` by move, so the button's action owns the callback, while `owner`
  // only keys the target registration.
  views.back->addTarget(owner, [onBack = std::move(onBack)](kit::Control&, const kit::Event*) { onBack(); },
                        kit::ControlEventTouchUpInside);
  views.bar->addSubview(views.back);
  views.bar->creatLabel(kit::Rect(80, 16, 160, 22));
  views.bar->setTitle(kit::Bundle::localizedString(titleKey));
  return views;
}

std::shared_ptr<kit::ScrollView> makePageScroll(double width, double height) {
  // The scroll view starts under the bar and takes the rest of the screen height, so its height is
  // `height - kBarHeight`.
  const double top = QVToolBar::kBarHeight;
  auto scroll = std::make_shared<kit::ScrollView>(kit::Rect(0, top, width, height - top));
  scroll->setBackgroundColor(kit::Color::clear());
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setShowsHorizontalScrollIndicator(true);
  return scroll;
}

std::shared_ptr<QVView> makeSection(double top, double width, size_t rows) {
  // The box sits at x kMargin (13) and is rows * 48 points high, so 5 rows give 240; callers pass
  // a width already reduced by both margins.
  auto section = std::make_shared<QVView>(kit::Rect(kMargin, top, width, rows * kRowHeight));
  section->setBackGroundColorStyle(kSectionFill);
  section->setBorderColorStyle(kSectionLine);
  section->setCornerRadius(10);
  section->setBorderWidth(1);
  // Clipping keeps row backgrounds and rules inside the rounded corners.
  section->setClipsToBounds(true);
  return section;
}

RowViews addRowDecor(QVView& section, size_t k, const std::string& icon, const std::string& title, bool arrow,
                     double titleWidth, double titleHeight) {
  // Every view in row k is offset by 48k: for k = 2 the icon sits at y 107 and the arrow is
  // centred at y 120.
  const double top = k * kRowHeight;
  RowViews views;
  views.icon = std::make_shared<QVImageView>(kit::Rect(kIconX, 11 + top, kIconSide, kIconSide));
  // An empty name leaves the icon blank; the shown callers set its image later, from the login
  // state.
  if (!icon.empty()) views.icon->setImageName(icon);
  section.addSubview(views.icon);
  views.title = std::make_shared<QVLabel>(kit::Rect(kTitleX, top, titleWidth, titleHeight));
  views.title->setLabelStyle(kTitleStyle);
  views.title->setText(title);
  section.addSubview(views.title);
  if (arrow) {
    auto view = std::make_shared<QVImageView>(kit::Rect(0, 0, kArrowSide, kArrowSide));
    view->setImageName("arrow.png");
    view->setCenter({kArrowX, 24 + top});
    section.addSubview(view);
  }
  // Row 0 gets no rule because the section border already lies above it; every later row gets a
  // full-width line at its top edge.
  if (k) {
    auto line = std::make_shared<QVImageView>(kit::Rect(0, top, section.bounds().width(), 1));
    line->setImageName("streachline.png");
    section.addSubview(line);
  }
  return views;
}

void addPressFeedback(QVButton& row, void* owner) {
  row.addTarget(owner, [](kit::Control& c, const kit::Event*) {
    // When the skin has no colour for the pressed style, the row stays clear.
    c.setBackgroundColor(QVSkinFactory::getColor(kRowPressed).value_or(kit::Color::clear()));
  }, kit::ControlEventTouchDown);
  // Release inside the row is not handled here; each row's own action calls clearPressed.
  row.addTarget(owner, [](kit::Control& c, const kit::Event*) { clearPressed(c); }, kit::ControlEventTouchUpOutside);
}

void clearPressed(kit::Control& row) { row.setBackgroundColor(kit::Color::clear()); }

void showToast(const std::shared_ptr<kit::View>& page, const std::shared_ptr<QVSquareTips>& tips, kit::View* host) {
  (host ? host : page.get())->addSubview(tips);
  page->setUserInteractionEnabled(false);
  // Weak pointers keep the fade callback from holding the page or tip alive; a page already gone
  // is simply skipped.
  std::weak_ptr<kit::View> weakPage = page;
  std::weak_ptr<QVSquareTips> weakTips = tips;
  tips->disappearAnimation([weakPage, weakTips] {
    if (auto t = weakTips.lock()) t->removeFromSuperview();
    if (auto p = weakPage.lock()) p->setUserInteractionEnabled(true);
  });
}

void showSquareToast(const std::shared_ptr<kit::View>& page, int style, bool longText) {
  std::shared_ptr<QVSquareTips> tips;
  if (longText) tips = std::make_shared<QVLongTextSquareTips>();
  else tips = std::make_shared<QVSquareTips>();
  tips->initWithCenterWithStyle(kToastCentre, style);
  showToast(page, tips);
}

bool beginShareLogin(std::shared_ptr<ShareLoginBase>& login, int service, ShareLoginDelegate* delegate) {
  // The old login is detached first, so a login still running cannot report to the delegate after
  // it is replaced.
  if (login) login->setDelegate(nullptr);
  login = ShareServices::makeLogin(service);
  if (!login) {
    KIT_LOG("No login is available for share service %d yet", service);
    return false;
  }
  // When already logged in, no delegate is set and no login starts; the true result tells the
  // caller to open its compose screen at once.
  if (ShareServices::isLoggedIn(service)) return true;
  login->setDelegate(delegate);
  login->shareLogin();
  return false;
}

void pushMovingIn(kit::ViewController& page, const std::shared_ptr<kit::ViewController>& screen) {
  auto* nav = page.navigationController();
  if (!nav) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(nav);
  animation->setType(QVNavigationAnimation::kTypeMoveIn);
  animation->setDirection(1);
  animation->pushViewControllerAndImage(screen, {});
}

void popSlidingBack(kit::ViewController& page) {
  // `page` must already be owned by a shared_ptr, or shared_from_this throws; `keep` holds the
  // page alive until this function returns.
  auto keep = page.shared_from_this();  // the pop may release the page
  auto* nav = page.navigationController();
  if (!nav) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(nav);
  animation->setType(QVNavigationAnimation::kTypePush);
  animation->setDirection(2);
  animation->popViewController({});
}

}  // namespace setting_rows
