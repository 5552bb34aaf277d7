// What the settings page and the pages it opens share: the rounded section box, the
// pieces of a row (icon, title, arrow, the rule above it), the press feedback of a row
// button and the toast that keeps the page untouchable until it has faded.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Geometry.h"

namespace kit {
class Control;
class View;
}  // namespace kit
class QVButton;
class QVImageView;
class QVLabel;
class QVSquareTips;
class QVView;

namespace setting_rows {

inline constexpr double kRowHeight = 48;
inline constexpr double kMargin = 13;
inline constexpr int kTitleStyle = 14;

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

}  // namespace setting_rows
