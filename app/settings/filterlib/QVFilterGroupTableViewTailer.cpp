#include "app/settings/filterlib/QVFilterGroupTableViewTailer.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVView.h"

namespace {
constexpr int kBoxFill = 6, kBoxLine = 7, kHighlightFill = 16;
}  // namespace

QVFilterGroupTableViewTailer::QVFilterGroupTableViewTailer(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::clear());
  // The page background, lined up with the page's own (the tables stand 13 points in).
  background_ = QVSkinFactory::getBackgroundView();
  kit::Rect b = background_->frame();
  background_->setFrame(b.offsetBy(-13, -9));
  addSubview(background_);
  // A rounded box reaching 20 points above the tailer, of which only the bottom 10
  // (the curved corners and the bottom line) are let through.
  border_ = std::make_shared<QVView>(kit::Rect(0.5, -20, 293, 20));
  border_->setCornerRadius(10);
  border_->setBorderWidth(1);
  border_->setBackGroundColorStyle(kBoxFill);
  border_->setBorderColorStyle(kBoxLine);
  auto mask = std::make_shared<kit::View>(kit::Rect(0.5, 10, 293, 12));
  mask->setBackgroundColor(kit::Color::black());
  border_->setMaskView(mask);
  addSubview(border_);
}

void QVFilterGroupTableViewTailer::setHighlight(bool highlight) {
  highlight_ = highlight;
  border_->setBackGroundColorStyle(highlight ? kHighlightFill : kBoxFill);
}
