/*
 * Builds the two kinds of icon in the filter strip. A filter icon stacks its picture, a reflection
 * view that holds the caption label, and an optional mark that setImageNameNeedTakeWithName adds
 * or removes. A group icon keeps its two image names, its name and its selected flag, and every
 * setter redraws all of them through refresh, so the setters may be called in any order.
 */
#include "app/filters/QVFilterIcon.h"

#include "app/base/UIImageUtils.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVReflectionView.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Font.h"

namespace {

// The caption height, also used as the reflection height while the shadow is enabled.
constexpr double kCaptionHeight = 15;
// Caption frames are placed at the centre minus half the height; for the filter icon that is 61 -
// 7.5 = 53.5.
constexpr double kCaptionCentreY = 61;
constexpr double kGroupCaptionCentreY = 51;
// The styles given to QVLabel::setLabelStyle for a normal and a selected group tile.
constexpr int kGroupStyle = 19;
constexpr int kGroupSelectedStyle = 20;

// Falls back to the bold system font of the same size when the named font is not available.
kit::Font captionFont() {
  if (auto f = kit::Font::fontWithName("HiraKakuProN-W6", 9)) return *f;
  return kit::Font::boldSystemFont(9);
}

}  // namespace

// The picture fills the frame. The caption label sits inside the reflection view, so it is
// mirrored along with it.
QVFilterIcon::QVFilterIcon(const kit::Rect& frame) : kit::View(frame) {
  double w = frame.size.width, h = frame.size.height;
  image_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, w, h));
  addSubview(image_);
  reflection_ = std::make_shared<QVReflectionView>(
      kit::Rect(0, kCaptionCentreY - kCaptionHeight / 2, w, kCaptionHeight));
  reflection_->setReflectionHeight(kCaptionHeight);
  reflection_->setReflectionOffset(-10);
  reflection_->setReflectionAlpha(0.5);
  addSubview(reflection_);
  label_ = std::make_shared<QVLabel>(kit::Rect(0, 0, w, kCaptionHeight));
  label_->setFont(captionFont());
  label_->setTextColor(kit::Color::white());
  label_->setBackgroundColor(kit::Color::clear());
  label_->setShadowColor(kit::Color::black());
  label_->setShadowOffset({1, 1});
  label_->setTextAlignment(kit::TextAlignment::Center);
  reflection_->addSubview(label_);
}

void QVFilterIcon::setImageNameNeedTakeWithName(const std::string& image, bool needTake,
                                                const std::string& name) {
  // The reflection is updated after the new text is set, so the mirror shows the new caption.
  image_->setImage(UIImageUtils::imageFromMainBundleFile(image));
  label_->setText(kit::Bundle::localizedString(name));
  reflection_->updateReflection();
  // The mark is created only when it is missing and removed when it is no longer wanted, so
  // repeated calls never stack marks.
  if (needTake && !mark_) {
    mark_ = std::make_shared<kit::ImageView>(bounds());
    mark_->setImage(UIImageUtils::imageFromMainBundleFile("icon_delayfilters.png"));
    addSubview(mark_);
  } else if (!needTake && mark_) {
    mark_->removeFromSuperview();
    mark_.reset();
  }
}

void QVFilterIcon::setShadowEnabled(bool enabled) {
  // A height of 0 turns off the mirror but keeps the caption view in place.
  reflection_->setReflectionHeight(enabled ? kCaptionHeight : 0);
}

// The search for ".png" begins after the first "_": "filter_Vivid.png" gives "Vivid" and
// "a_b_c.png" gives "b_c". A name without "_", or without ".png" after it, gives an empty string.
std::string QVFilterIcon::getFilterName(const std::string& file) {
  size_t start = file.find('_');
  if (start == std::string::npos) return {};
  size_t end = file.find(".png", start + 1);
  if (end == std::string::npos) return {};
  return file.substr(start + 1, end - start - 1);
}

QVGroupIcon::QVGroupIcon(const kit::Rect& frame) : kit::View(frame) {
  double w = frame.size.width;
  background_ = std::make_shared<QVImageView>(kit::Rect(0, 0, w, frame.size.height));
  background_->setImageName("group_bg_normal.png");
  addSubview(background_);
  // The pattern has a fixed 57 x 57 frame at (5, 3), whatever the tile's frame is.
  pattern_ = std::make_shared<kit::ImageView>(kit::Rect(5, 3, 57, 57));
  addSubview(pattern_);
  label_ = std::make_shared<QVLabel>(
      kit::Rect(0, kGroupCaptionCentreY - kCaptionHeight / 2, w, kCaptionHeight));
  label_->setTextAlignment(kit::TextAlignment::Center);
  label_->setShadowColor(kit::Color::rgba(0.33, 0.05, 0.14, 0.65));
  addSubview(label_);
}

QVGroupIcon::QVGroupIcon(const kit::Rect& frame, const std::string& normal,
                         const std::string& selected)
    : QVGroupIcon(frame) {
  imgNormal_ = normal;
  imgSelected_ = selected;
  refresh();
}

void QVGroupIcon::setImgNormal(const std::string& name) {
  imgNormal_ = name;
  refresh();
}

void QVGroupIcon::setImgSelected(const std::string& name) {
  imgSelected_ = name;
  refresh();
}

void QVGroupIcon::setGroupName(const std::string& name) {
  groupName_ = name;
  refresh();
}

void QVGroupIcon::setSelected(bool selected) {
  selected_ = selected;
  refresh();
}

void QVGroupIcon::refresh() {
  background_->setImageName(selected_ ? "group_bg_pressed.png" : "group_bg_normal.png");
  const std::string& image = selected_ ? imgSelected_ : imgNormal_;
  // An empty image name yields an empty image instead of a bundle lookup.
  pattern_->setImage(image.empty() ? kit::Image() : UIImageUtils::imageFromMainBundleFile(image));
  label_->setText(kit::Bundle::localizedString(groupName_));
  // The style sets font and colours; the offset follows it so the style cannot undo it.
  label_->setLabelStyle(selected_ ? kGroupSelectedStyle : kGroupStyle);
  label_->setShadowOffset(selected_ ? kit::Size{0, 0} : kit::Size{0, 1});
}
