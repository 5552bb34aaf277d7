// A container that takes no touches on its own area: a touch that hits no subview goes
// to whatever lies below it; its subviews are hit as usual.
#pragma once

#include "platform/ui/View.h"

class QVNotTouchView : public kit::View {
 public:
  using kit::View::View;
  kit::View* hitTest(kit::Point p, const kit::Event* event) override;
};
