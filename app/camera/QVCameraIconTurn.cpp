/*
 * Maps orientation codes to a fixed icon rotation and to the sideways shift of a tip next to a
 * turned button. Both return absolute transforms rather than composing with the view's current
 * one.
 */
#include "app/camera/QVCameraIconTurn.h"

#include <cmath>

kit::AffineTransform qvIconTurnForOrientation(int code, const kit::AffineTransform& current) {
  switch (code) {
    case 1: return kit::AffineTransform::identity();
    case 2: return kit::AffineTransform::rotation(M_PI);
    case 3: return kit::AffineTransform::rotation(M_PI / 2);
    case 4: return kit::AffineTransform::rotation(-M_PI / 2);
    default: return current;
  }
}

kit::AffineTransform qvTipShiftForOrientation(int code, double tipWidth) {
  if (code == 2 || code == 4) return kit::AffineTransform::translation(-tipWidth - 44, 0);
  return kit::AffineTransform::identity();
}
