// A view whose background and border colours are indexes of the skin's colour table,
// re-applied on a skin change (−1: not skinned).
#pragma once

#include "app/frame/QVSkinFactory.h"
#include "platform/ui/View.h"

class QVView : public kit::View, public QVSkinClient {
 public:
  explicit QVView(const kit::Rect& frame = {});

  // Remembers the index and applies its colour (no colour: clear).
  void setBackGroundColorStyle(int index);
  void setBorderColorStyle(int index);
  int backGroundStyle() const { return backGroundStyle_; }
  int borderColorStyle() const { return borderColorStyle_; }
  void updateSkin() override;

  // Kept for callers; views here draw no shadows.
  static void addShadowForView(kit::View* view) {}

 private:
  int backGroundStyle_ = -1;
  int borderColorStyle_ = -1;
};
