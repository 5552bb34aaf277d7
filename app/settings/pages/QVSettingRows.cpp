#include "app/settings/pages/QVSettingRows.h"

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVView.h"

namespace setting_rows {

namespace {
constexpr int kSectionFill = 6, kSectionLine = 7, kRowPressed = 8;
constexpr double kIconX = 13, kIconSide = 28, kTitleX = 52, kArrowX = 272, kArrowSide = 13;
}  // namespace

std::shared_ptr<QVView> makeSection(double top, double width, size_t rows) {
  auto section = std::make_shared<QVView>(kit::Rect(kMargin, top, width, rows * kRowHeight));
  section->setBackGroundColorStyle(kSectionFill);
  section->setBorderColorStyle(kSectionLine);
  section->setCornerRadius(10);
  section->setBorderWidth(1);
  section->setClipsToBounds(true);
  return section;
}

RowViews addRowDecor(QVView& section, size_t k, const std::string& icon, const std::string& title, bool arrow,
                     double titleWidth, double titleHeight) {
  const double top = k * kRowHeight;
  RowViews views;
  views.icon = std::make_shared<QVImageView>(kit::Rect(kIconX, 11 + top, kIconSide, kIconSide));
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
  if (k) {
    auto line = std::make_shared<QVImageView>(kit::Rect(0, top, section.bounds().width(), 1));
    line->setImageName("streachline.png");
    section.addSubview(line);
  }
  return views;
}

void addPressFeedback(QVButton& row, void* owner) {
  row.addTarget(owner, [](kit::Control& c, const kit::Event*) {
    c.setBackgroundColor(QVSkinFactory::getColor(kRowPressed).value_or(kit::Color::clear()));
  }, kit::ControlEventTouchDown);
  row.addTarget(owner, [](kit::Control& c, const kit::Event*) { clearPressed(c); }, kit::ControlEventTouchUpOutside);
}

void clearPressed(kit::Control& row) { row.setBackgroundColor(kit::Color::clear()); }

void showToast(const std::shared_ptr<kit::View>& page, const std::shared_ptr<QVSquareTips>& tips, kit::View* host) {
  (host ? host : page.get())->addSubview(tips);
  page->setUserInteractionEnabled(false);
  std::weak_ptr<kit::View> weakPage = page;
  std::weak_ptr<QVSquareTips> weakTips = tips;
  tips->disappearAnimation([weakPage, weakTips] {
    if (auto t = weakTips.lock()) t->removeFromSuperview();
    if (auto p = weakPage.lock()) p->setUserInteractionEnabled(true);
  });
}

}  // namespace setting_rows
