// A label styled by an index of the skin's label-style table; a skin change re-applies
// the remembered style (−1: no style, the label keeps whatever it was given).
#pragma once

#include "app/frame/QVSkinFactory.h"
#include "platform/ui/Label.h"

class QVLabel : public kit::Label, public QVSkinClient {
 public:
  explicit QVLabel(const kit::Rect& frame = {});

  // Applies the current skin's style (background, text and shadow colour, font) and
  // remembers the index. An index outside the table applies nothing.
  void setLabelStyle(int index);
  int labelStyle() const { return labelStyle_; }
  // 0 left, 1 centre, 2 right; other values are ignored.
  void setLabelAlignment(int alignment);
  void updateSkin() override;

  // The font of a label style in the current skin (the system font for no style).
  static kit::Font fontOfLabelStyle(int index);

 private:
  int labelStyle_ = -1;
};
