// A view showing a text in one font and colour, with an optional shadow, aligned and
// wrapped in its bounds and centred vertically. Takes no touches by default.
#pragma once

#include <string>

#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace kit {

class Label : public View {
 public:
  explicit Label(const Rect& frame = {});

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const Font& font() const { return style_.font; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  // Drawn under the text at shadowOffset when visible (default offset (0, -1)).
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& c);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);
  TextAlignment textAlignment() const { return style_.alignment; }
  void setTextAlignment(TextAlignment a);
  // 1 by default; 0 means as many lines as the text needs.
  int numberOfLines() const { return style_.numberOfLines; }
  void setNumberOfLines(int n);
  LineBreakMode lineBreakMode() const { return style_.lineBreakMode; }
  void setLineBreakMode(LineBreakMode mode);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on);
  void setHighlightedTextColor(const Color& c);

  // The text's size within `size` (its width limits wrapping when lines may wrap).
  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::string text_;
  TextStyle style_;
  Color textColor_ = Color::black();
  Color highlightedTextColor_;
  Color shadowColor_;
  Size shadowOffset_{0, -1};
  bool highlighted_ = false;
};

}  // namespace kit
