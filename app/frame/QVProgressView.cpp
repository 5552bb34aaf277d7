/*
 * A spinner on a rounded square, hidden until started. An init method sets the frame and style,
 * then initSubviews builds the indicator, the cap-inset background and, for styles 1 to 3, a
 * caption. startProgress and stopProgress switch animation and visibility together.
 */
#include "app/frame/QVProgressView.h"

#include "app/frame/QVLabel.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Bundle.h"

namespace {
// Indexed by style; entry 0 is null and is never read, because only styles 1 to 3 get a caption.
const char* const kTexts[] = {nullptr, "检测中...", "加载中...", "发送中..."};
constexpr double kBottomBarHeight = 54;
constexpr double kAreaWidth = 320;
}  // namespace

QVProgressView::QVProgressView(const kit::Rect& frame) : kit::View(frame) { setHidden(true); }

QVProgressView::~QVProgressView() {
  if (indicator_ && indicator_->isAnimating()) indicator_->stopAnimating();
}

void QVProgressView::initWithCenterAndStyle(kit::Point center, int style) {
  style_ = style;
  setFrame({center.x, center.y, 0, 0});
  initSubviews();
}

void QVProgressView::initWithOffset(kit::Point offset) {
  style_ = 0;
  double height = QVSkinFactory::getFullScreenHeight() - kBottomBarHeight;
  setFrame({offset.x, offset.y, kAreaWidth, height});
  initSubviews();
}

void QVProgressView::initSubviews() {
  indicator_ = std::make_shared<kit::ActivityIndicator>(kit::ActivityIndicator::Style::WhiteLarge);
  indicator_->setTransform(kit::AffineTransform::scale(1.2, 1.2));
  addSubview(indicator_);

  bool withText = style_ >= 1 && style_ <= 3;
  background_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, kSide, kSide));
  background_->setCapInsets({9, 9, 9, 9});
  background_->setImage(QVSkinFactory::getResourceDefaultImage("square_bg.png"));

  // The view keeps its old centre after shrinking to the square. For example,
  // initWithCenterAndStyle at (160, 300) sets a zero-size frame there, so the square ends centred
  // on (160, 300).
  kit::Point center = this->center();
  setBounds({0, 0, kSide, kSide});
  setCenter(center);
  insertSubviewBelow(background_, indicator_.get());
  setBackgroundColor(kit::Color::clear());

  if (withText) {
    // With a caption, the spinner rises to a third of the square so the text fits below at y 75.
    indicator_->setCenter({50, kSide / 3});
    description_ = std::make_shared<QVLabel>(kit::Rect(0, 0, kSide, 20));
    description_->setText(kit::Bundle::localizedString(kTexts[style_]));
    description_->setFont(kit::Font::boldSystemFont(16));
    description_->setTextColor(kit::Color::white());
    description_->setBackgroundColor(kit::Color::clear());
    description_->setLabelAlignment(1);
    description_->setCenter({50, 75});
    addSubview(description_);
  } else {
    indicator_->setCenter({50, 50});
  }
}

void QVProgressView::startProgress() {
  setHidden(false);
  if (indicator_) indicator_->startAnimating();
}

void QVProgressView::stopProgress() {
  if (indicator_) indicator_->stopAnimating();
  setHidden(true);
}
