// How the camera's widgets follow the device: they never lay out again, they turn their
// icons. Orientation codes: 1 portrait, 2 upside down, 3 and 4 the two landscapes.
#pragma once

#include "platform/foundation/Geometry.h"

// The turn of an icon for an orientation code: identity for 1, 180° for 2, +90° for 3,
// −90° for 4 (positive is clockwise on screen); any other code keeps `current`.
kit::AffineTransform qvIconTurnForOrientation(int code, const kit::AffineTransform& current);

// The shift of a tip that sits beside a turned button: when the turn (codes 2 and 4) puts
// the tip's side away from the screen edge it moves across the button, −(tip width) − 44;
// otherwise none.
kit::AffineTransform qvTipShiftForOrientation(int code, double tipWidth);
