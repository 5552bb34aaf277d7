/*
 * Draws a text string vertically centred in the view's bounds. One TextStyle holds the font,
 * alignment, line count and break mode, alongside a text colour, an optional highlighted colour
 * and an optional offset shadow. Every setter stores its value and asks for a redraw. Measuring
 * and drawing both go through measureText with the style's values.
 */
#include "platform/ui/Label.h"

#include "platform/ui/GraphicsContext.h"

namespace kit {

Label::Label(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  // Defaults: one line, truncated at the tail.
  style_.numberOfLines = 1;
  style_.lineBreakMode = LineBreakMode::TruncateTail;
}

void Label::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  setNeedsDisplay();
}

void Label::setFont(const Font& font) {
  style_.font = font;
  setNeedsDisplay();
}

void Label::setTextColor(const Color& c) {
  textColor_ = c;
  setNeedsDisplay();
}

void Label::setShadowColor(const Color& c) {
  shadowColor_ = c;
  setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
  shadowOffset_ = offset;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a) {
  style_.alignment = a;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int n) {
  // Negative counts become 0, the unlimited value.
  style_.numberOfLines = n < 0 ? 0 : n;
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  style_.lineBreakMode = mode;
  setNeedsDisplay();
}

void Label::setHighlighted(bool on) {
  highlighted_ = on;
  setNeedsDisplay();
}

void Label::setHighlightedTextColor(const Color& c) {
  highlightedTextColor_ = c;
  setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
  // A single-line label ignores the offered width and passes 0 instead.
  double width = style_.numberOfLines == 1 ? 0 : size.width;
  return measureText(text_, style_.font, width, style_.numberOfLines, style_.lineBreakMode);
}

void Label::drawRect(GraphicsContext& g, const Rect&) {
  if (text_.empty()) return;
  const Rect& b = bounds();
  Size used = measureText(text_, style_.font, b.width(), style_.numberOfLines,
                          style_.lineBreakMode);
  // Example: bounds 40 high with text 20 high gives top y+10; text 60 high gives y−10.
  double top = b.y() + (b.height() - used.height) / 2;  // centred, may overflow both ways
  Rect area(b.x(), top, b.width(), used.height);
  // The shadow is drawn first so the text lies over it.
  if (shadowColor_.isVisible())
    g.drawText(text_, area.offsetBy(shadowOffset_.width, shadowOffset_.height), style_,
               shadowColor_);
  // The highlighted colour applies only when it is visible; otherwise the normal colour is used.
  Color color = highlighted_ && highlightedTextColor_.isVisible() ? highlightedTextColor_ : textColor_;
  g.drawText(text_, area, style_, color);
}

}  // namespace kit
