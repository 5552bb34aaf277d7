// Screen bars: a skinned background image with title labels and image buttons on it,
// and the two ready-made forms every screen uses, the 54-point top and bottom bars.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

class QVButton;
class QVImageView;
class QVLabel;

class QVToolBar : public kit::View {
 public:
  static constexpr double kBarHeight = 54;

  // A bar of `frame` showing the skin image `imageName` over its bounds.
  QVToolBar(const kit::Rect& frame, const std::string& imageName);

  // Adds a centred title label (label style 12); the bar owns it. Top bars use
  // (80, 16, 160, 22).
  QVLabel* creatLabel(const kit::Rect& frame);
  // Adds an enabled button with the given state images; the bar owns it.
  QVButton* createButtonWithImageNormalAndOtherAndEnable(const kit::Rect& frame,
                                                         const std::string& normal,
                                                         const std::optional<std::string>& highlight,
                                                         const std::optional<std::string>& disable);
  // Sets the text of / hides every label on the bar.
  void setTitle(const std::string& title);
  void setTitleHidden(bool hidden);

  // A stored name only: it does not change the background.
  const std::string& imageName() const { return imageName_; }
  void setImageName(const std::string& name) { imageName_ = name; }

  QVImageView* background() const { return background_.get(); }

 private:
  std::string imageName_;
  std::shared_ptr<QVImageView> background_;
};

class QVTopBar : public QVToolBar {
 public:
  using QVToolBar::QVToolBar;
  // A screen-wide bar at `offset` on "top_background.png"; with `line`, a separating
  // line "separate_line.png" along its bottom point row.
  static std::shared_ptr<QVTopBar> createTopBarWilthOffset(kit::Point offset, bool line);
};

class QVBottomBar : public QVToolBar {
 public:
  using QVToolBar::QVToolBar;
  // A screen-wide bar at `offset` on "bottom_background.png" (callers put it at
  // y = screen height − 54).
  static std::shared_ptr<QVBottomBar> createBottomBarWilthOffset(kit::Point offset);
};
