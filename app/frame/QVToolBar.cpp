/*
 * Builds screen bars that own their subviews. The constructor lays the skin image over the bounds,
 * and creatLabel and the button maker add children and return plain pointers, which stay valid
 * while the bar holds them. setTitle and setTitleHidden find the labels again by type.
 */
#include "app/frame/QVToolBar.h"

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"

namespace {
constexpr int kTitleStyle = 12;
}  // namespace

QVToolBar::QVToolBar(const kit::Rect& frame, const std::string& imageName) : kit::View(frame) {
  setUserInteractionEnabled(true);
  background_ = std::make_shared<QVImageView>(bounds());
  background_->setImageName(imageName);
  addSubview(background_);
}

QVLabel* QVToolBar::creatLabel(const kit::Rect& frame) {
  auto label = std::make_shared<QVLabel>(frame);
  label->setLabelStyle(kTitleStyle);
  label->setLabelAlignment(1);
  addSubview(label);
  return label.get();
}

QVButton* QVToolBar::createButtonWithImageNormalAndOtherAndEnable(
    const kit::Rect& frame, const std::string& normal, const std::optional<std::string>& highlight,
    const std::optional<std::string>& disable) {
  auto button = std::make_shared<QVButton>(frame);
  // State indexes 0, 1 and 2 receive the normal, highlight and disable images; an absent optional
  // leaves that state unset.
  button->setImageName(normal, 0);
  if (highlight) button->setImageName(*highlight, 1);
  if (disable) button->setImageName(*disable, 2);
  button->setEnabled(true);
  addSubview(button);
  return button.get();
}

void QVToolBar::setTitle(const std::string& title) {
  // Only direct subviews are searched, so a label nested inside a button is left alone.
  for (auto& v : subviews())
    if (auto* label = dynamic_cast<kit::Label*>(v.get())) label->setText(title);
}

void QVToolBar::setTitleHidden(bool hidden) {
  for (auto& v : subviews())
    if (dynamic_cast<kit::Label*>(v.get())) v->setHidden(hidden);
}

std::shared_ptr<QVTopBar> QVTopBar::createTopBarWilthOffset(kit::Point offset, bool line) {
  double width = QVSkinFactory::getFullScreenWidth();
  auto bar = std::make_shared<QVTopBar>(kit::Rect(offset.x, offset.y, width, kBarHeight),
                                        "top_background.png");
  if (line) {
    // The line is 1 point high at y = 53, the last row inside the 54-point bar.
    auto separator = std::make_shared<QVImageView>(kit::Rect(0, kBarHeight - 1, width, 1));
    separator->setImageName("separate_line.png");
    bar->addSubview(separator);
  }
  return bar;
}

std::shared_ptr<QVBottomBar> QVBottomBar::createBottomBarWilthOffset(kit::Point offset) {
  return std::make_shared<QVBottomBar>(
      kit::Rect(offset.x, offset.y, QVSkinFactory::getFullScreenWidth(), kBarHeight),
      "bottom_background.png");
}
