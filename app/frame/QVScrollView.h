// A scroll view whose offsets set by code never rest exactly on a horizontal end when
// the content is wider than the view (0 becomes 1, the far end m becomes m − 1), so a
// strip always shows that it can move both ways.
#pragma once

#include "platform/ui/ScrollView.h"

class QVScrollView : public kit::ScrollView {
 public:
  using kit::ScrollView::ScrollView;

  // x ≤ 1 moves right by 1; then, with m = content width − frame width > 0, x ≥ m moves
  // left by 1.
  void setContentOffset(kit::Point offset);
  // The platform's setter, without the rule.
  void setContentOffsetDirect(kit::Point offset) { kit::ScrollView::setContentOffset(offset); }
};
