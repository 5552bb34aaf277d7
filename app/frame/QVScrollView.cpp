/*
 * Code-set horizontal offsets are nudged one point off either end; y passes unchanged.
 */
#include "app/frame/QVScrollView.h"

void QVScrollView::setContentOffset(kit::Point offset) {
  double x = offset.x;
  if (x <= 1) x += 1;
  double m = contentSize().width - frame().width();
  if (m > 0 && x >= m) x -= 1;
  kit::ScrollView::setContentOffset({x, offset.y});
}
