// Where the viewer's parts stand, as pure functions of an orientation code (1 portrait,
// 2 upside down, 3 and 4 landscape), the screen state and the screen size W x H.
#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/media/Image.h"

namespace QVViewerGeometry {

inline constexpr double kBarHeight = 54;
inline constexpr double kPageGap = 30;

inline bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// The paging view: a page gap wider (or taller) than the screen, between the bars unless
// in full screen.
kit::Rect frameForPagingScrollView(int orientation, bool fullScreen, double W, double H);
// Where the photo stands in either mode, for an image of width / height `rate`.
kit::Rect animationFrame(bool fullScreen, double rate, int orientation, double W, double H);
// Does a photo of `rate` fill a short screen in full screen?
bool isFullScreenRate(double rate, int orientation, double H);
kit::AffineTransform fullScreenAnimationTransform(int orientation);
// The rectangle of a scale-2 rendering of the screen in which the photo `imageSize`
// stands, zoomed by `zoom`, with the paging view's centre `centre`.
kit::Rect imageCropRect(kit::Size imageSize, int orientation, double zoom, kit::Size screen, kit::Point centre);
// The editor works on 640 x 852: camera-sized photos of 716 or 720 x 960 are scaled and cut.
kit::Image formatImageForEdit(const kit::Image& image);

}  // namespace QVViewerGeometry
