// Frame images for collage cells and canvases. A frame file is a picture whose four
// caps stay as drawn and whose middle repeats as tiles; a frame for a given size is
// built so that the middle holds only whole tiles, and is shown scaled down by half
// (frames are built at twice the size they cover). Safe on any thread.
#pragma once

#include "platform/media/Image.h"
#include "platform/foundation/Geometry.h"

class PhotoFrame {
 public:
  // The whole-tile size for the target's size (the origin is not read): the caps plus
  // as many whole tiles as fit on each axis. Never larger than the target; zero on an
  // axis whose tile is empty or whose target is smaller than the caps (no frame fits).
  static kit::Size getSizeAddFrameWithInset(const kit::Rect& target, const kit::Image& frame,
                                            const kit::EdgeInsets& inset);
  // A new bitmap (scale 1) of the whole-tile size showing the frame with its caps as they
  // are and its edges and middle tiled. Empty when the size is not positive on an axis.
  static kit::Image RectAddFrameWithInset(const kit::Rect& target, const kit::Image& frame,
                                          const kit::EdgeInsets& inset);
};
