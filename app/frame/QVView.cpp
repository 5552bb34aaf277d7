/*
 * Stores each colour index before applying it, so updateSkin can read the same index again from
 * the newly selected skin row; an index with no colour gives clear.
 */
#include "app/frame/QVView.h"

namespace {
kit::Color colorOrClear(int index) {
  return QVSkinFactory::getColor(index).value_or(kit::Color::clear());
}
}  // namespace

QVView::QVView(const kit::Rect& frame) : kit::View(frame) {}

void QVView::setBackGroundColorStyle(int index) {
  backGroundStyle_ = index;
  setBackgroundColor(colorOrClear(index));
}

void QVView::setBorderColorStyle(int index) {
  borderColorStyle_ = index;
  setBorderColor(colorOrClear(index));
}

void QVView::updateSkin() {
  if (backGroundStyle_ != -1) setBackGroundColorStyle(backGroundStyle_);
  if (borderColorStyle_ != -1) setBorderColorStyle(borderColorStyle_);
}
