// What the settings page and the pages it opens share: the top bar with its back button,
// the rounded section box, the pieces of a row (icon, title, arrow, the rule above it),
// the press feedback of a row button, the toast that keeps the page untouchable until it
// has faded, and the way a page starts a share through a network account.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Geometry.h"

namespace kit {
class Control;
class ScrollView;
class View;
class ViewController;
}  // namespace kit
class QVButton;
class QVImageView;
class QVLabel;
class QVLabelButton;
class QVSquareTips;
class QVTopBar;
class QVView;
class ShareLoginBase;
class ShareLoginDelegate;

namespace setting_rows {

inline constexpr double kRowHeight = 48;
inline constexpr double kMargin = 13;
inline constexpr int kTitleStyle = 14;

struct TopBarViews {
  std::shared_ptr<QVTopBar> bar;
  std::shared_ptr<QVLabelButton> back;
};
// A page's top bar (not yet added): "返回" at the left, which calls `onBack` (registered
// for `owner`), and the translated title `titleKey` in the middle.
TopBarViews makeTopBar(const std::string& titleKey, const void* owner, std::function<void()> onBack);

// The page's scrolling area below the top bar, on a screen of `width` x `height`.
std::shared_ptr<kit::ScrollView> makePageScroll(double width, double height);

// A section box of `rows` rows at `top`, as wide as the screen less the margins.
std::shared_ptr<QVView> makeSection(double top, double width, size_t rows);

struct RowViews {
  std::shared_ptr<QVImageView> icon;
  std::shared_ptr<QVLabel> title;
};
// Row k's icon (28 x 28 at (13, 11 + 48k)), title (at x 52), arrow (when it opens a
// screen) and, below the first row, the 1-point rule above it.
RowViews addRowDecor(QVView& section, size_t k, const std::string& icon, const std::string& title, bool arrow,
                     double titleWidth, double titleHeight = kRowHeight);

// Touch-down shows the pressed colour; release outside clears it (the action clears it
// itself when the release is inside).
void addPressFeedback(QVButton& row, void* owner);
void clearPressed(kit::Control& row);

// Shows the toast on `host` at (160, 240) with `page` untouchable until it has faded.
void showToast(const std::shared_ptr<kit::View>& page, const std::shared_ptr<QVSquareTips>& tips,
               kit::View* host = nullptr);
// The same with a new square tip of `style` (the kind sized to a longer text when
// `longText`).
void showSquareToast(const std::shared_ptr<kit::View>& page, int style, bool longText = false);

// Replaces `login` with a fresh login to share `service`. True when the service is logged
// in already: the caller goes on to its compose screen. Otherwise the login begins and
// reports to `delegate`; a service without a login does nothing.
bool beginShareLogin(std::shared_ptr<ShareLoginBase>& login, int service, ShareLoginDelegate* delegate);

// Pushes `screen` onto `page`'s navigation with the move-in animation (nothing when the
// page has no navigation).
void pushMovingIn(kit::ViewController& page, const std::shared_ptr<kit::ViewController>& screen);
// Pops `page` off its navigation, sliding back to the page below.
void popSlidingBack(kit::ViewController& page);

}  // namespace setting_rows
