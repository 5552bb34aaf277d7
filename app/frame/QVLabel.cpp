/*
 * Applies skin label styles. setLabelStyle looks the index up in the skin factory's table and sets
 * the background, text and shadow colours (clear where the skin has none) and the font. updateSkin
 * repeats that lookup with the remembered index after a skin change.
 */
#include "app/frame/QVLabel.h"

namespace {
kit::Color orClear(const QVColorRecord& record) {
  return QVColorStyle::getColor(record).value_or(kit::Color::clear());
}
}  // namespace

QVLabel::QVLabel(const kit::Rect& frame) : kit::Label(frame) {}

void QVLabel::setLabelStyle(int index) {
  // The index is stored before the lookup, so an index the current skin lacks is still retried on
  // the next skin change.
  labelStyle_ = index;
  const QVLabelStyleRecord* style = QVSkinFactory::getLabelStyle(index);
  if (!style) return;
  setBackgroundColor(orClear(style->background));
  setTextColor(orClear(style->text));
  setShadowColor(orClear(style->shadow));
  setFont(fontOfLabelStyle(index));
}

kit::Font QVLabel::fontOfLabelStyle(int index) {
  const QVLabelStyleRecord* style = QVSkinFactory::getLabelStyle(index);
  if (!style) return kit::Font();
  return QVFontItem::getLabelFont(style->fontType, style->fontSize).value_or(kit::Font());
}

void QVLabel::setLabelAlignment(int alignment) {
  if (alignment < 0 || alignment > 2) return;
  setTextAlignment(static_cast<kit::TextAlignment>(alignment));
}

void QVLabel::updateSkin() {
  if (labelStyle_ != -1) setLabelStyle(labelStyle_);
}
