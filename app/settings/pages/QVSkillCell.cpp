/*
 * Builds one fixed-height tips card. The constructor stacks the title, date, picture, description,
 * separator and detail label down a rounded card, each placed a fixed gap below the bottom edge of
 * the one above, then applies the skin's picture colors. The setters only fill those subviews.
 * setUIImage switches the picture between an image and a spinner that is made once and then
 * reused. The selection and highlight overrides both go through showMask, which makes the tinted
 * cover the first time it is needed and afterwards only hides or shows it.
 */
#include "app/settings/pages/QVSkillCell.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVView.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/ActivityIndicator.h"

namespace {
const kit::Rect kCardFrame(13, 13, 294, 351);
constexpr double kCornerRadius = 10;
constexpr double kCharacterWidth = 15;
constexpr int kCardFill = 6, kCardLine = 7, kPictureLine = 13, kMaskFill = 14, kPictureFill = 15;

// Byte length of the first `count` characters of UTF-8 text (all of it when shorter).
size_t prefixBytes(const std::string& text, size_t count) {
  size_t i = 0;
  // Each pass steps over one lead byte and then over every continuation byte (10xxxxxx) after it,
  // so one pass is one character. For "ab中" a count of 2 gives 2, and a count of 3 gives 5,
  // because the three bytes of 中 are taken whole. Empty text or a count of 0 gives 0.
  for (size_t seen = 0; i < text.size() && seen < count; seen++) {
    i++;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) i++;
  }
  return i;
}

std::shared_ptr<QVLabel> makeLabel(const kit::Rect& frame, int style) {
  auto label = std::make_shared<QVLabel>(frame);
  label->setLabelStyle(style);
  label->setLabelAlignment(0);
  return label;
}
}  // namespace

QVSkillCell::QVSkillCell(const std::string& reuseIdentifier) : kit::TableViewCell(reuseIdentifier) {
  // The card ends at 13 + 351 = 364, which leaves a 13-point gap before the cell's 377-point
  // bottom.
  setFrame(kit::Rect(0, 0, 320, kHeight));
  setSelectionStyle(kit::TableViewCellSelectionStyle::None);
  setBackgroundColor(kit::Color::clear());

  card_ = std::make_shared<QVView>(kCardFrame);
  card_->setBackGroundColorStyle(kCardFill);
  card_->setBorderColorStyle(kCardLine);
  card_->setCornerRadius(kCornerRadius);
  card_->setBorderWidth(1);
  contentView()->addSubview(card_);

  titleLabel_ = makeLabel(kit::Rect(13, 17, 268, 18), 30);
  // Each frame starts below the one above it: the title ends at 35, the date at 57, the picture at
  // 248, the description at 297, the separator at 312 and the detail label at 336. The arrow's
  // fixed y of 323 sits inside the detail label's band.
  dateLabel_ = makeLabel(kit::Rect(13, titleLabel_->frame().maxY() + 10, 268, 12), 31);
  picture_ = std::make_shared<kit::ImageView>(kit::Rect(13, dateLabel_->frame().maxY() + 14, 266, 177));
  picture_->setContentMode(kit::ContentMode::ScaleAspectFill);
  picture_->setClipsToBounds(true);
  contentLabel_ = makeLabel(kit::Rect(13, picture_->frame().maxY() + 14, 268, 35), 32);
  contentLabel_->setNumberOfLines(2);
  separator_ = std::make_shared<QVImageView>(kit::Rect(9, contentLabel_->frame().maxY() + 14, 276, 1));
  separator_->setImageName(kSeparatorImage);
  detailLabel_ = makeLabel(kit::Rect(13, separator_->frame().maxY() + 9, 134, 15), 33);
  detailLabel_->setText(kit::Bundle::localizedString("详细"));
  // The arrow is shared art; a skin without it shows the card without an arrow.
  arrow_ = std::make_shared<QVImageView>(kit::Rect(267, 323, 13, 13));
  arrow_->setImageName(kArrowImage);
  for (kit::ViewPtr v : std::initializer_list<kit::ViewPtr>{titleLabel_, dateLabel_, picture_, contentLabel_,
                                                             separator_, detailLabel_, arrow_})
    card_->addSubview(v);
  // Applies the current skin's picture colors when the cell is created.
  updateSkin();
}

void QVSkillCell::updateSkin() {
  // A color the skin lacks leaves the picture's previous color in place.
  if (auto fill = QVSkinFactory::getColor(kPictureFill)) picture_->setBackgroundColor(*fill);
  if (auto line = QVSkinFactory::getColor(kPictureLine)) picture_->setBorderColor(*line);
}

void QVSkillCell::setTitle(const std::string& title) { titleLabel_->setText(title); }

void QVSkillCell::setDate(const std::string& date) { dateLabel_->setText(date); }

void QVSkillCell::setContent(const std::string& content) {
  // With the 268-point label and 15 points per character, perLine is 17. Text longer than 17
  // characters gets a newline after the 17th, and shorter text is set unchanged. The cut is
  // counted in characters through prefixBytes, so a multi-byte character is never split.
  const size_t perLine = size_t(contentLabel_->frame().width() / kCharacterWidth);
  const size_t cut = prefixBytes(content, perLine);
  contentLabel_->setText(cut < content.size() ? content.substr(0, cut) + "\n" + content.substr(cut) : content);
}

void QVSkillCell::setUIImage(const std::optional<kit::Image>& image) {
  // An arriving image removes the spinner and draws the 1-point border. No image clears the
  // picture, drops the border and runs the spinner, which is created only once, centred in the
  // picture.
  if (image) {
    if (loadingIndicator_) {
      loadingIndicator_->stopAnimating();
      loadingIndicator_->removeFromSuperview();
      loadingIndicator_.reset();
    }
    picture_->setImage(*image);
    picture_->setBorderWidth(1);
    return;
  }
  picture_->setImage(kit::Image());
  picture_->setBorderWidth(0);
  if (!loadingIndicator_) {
    loadingIndicator_ = std::make_shared<kit::ActivityIndicator>(kit::ActivityIndicator::Style::WhiteLarge);
    loadingIndicator_->setCenter(picture_->bounds().center());
    picture_->addSubview(loadingIndicator_);
  }
  loadingIndicator_->startAnimating();
}

kit::Image QVSkillCell::getUIImage() const { return picture_->image(); }

void QVSkillCell::showMask() {
  const bool on = isSelected() || isHighlighted();
  // The mask is made only when the cell is first pressed or selected. It is added after the card
  // so it covers the card, and it takes no touches so they still reach the cell.
  if (on && !selectMask_) {
    selectMask_ = std::make_shared<QVView>(kCardFrame);
    selectMask_->setBackGroundColorStyle(kMaskFill);
    selectMask_->setCornerRadius(kCornerRadius);
    selectMask_->setUserInteractionEnabled(false);
    contentView()->addSubview(selectMask_);
  }
  if (selectMask_) selectMask_->setHidden(!on);
}

void QVSkillCell::setSelected(bool selected, bool animated) {
  kit::TableViewCell::setSelected(selected, animated);
  showMask();
}

void QVSkillCell::setHighlighted(bool highlighted, bool animated) {
  kit::TableViewCell::setHighlighted(highlighted, animated);
  showMask();
}
