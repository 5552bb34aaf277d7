// Ready-made overlay views: the empty-album view, the photo-library permission guide
// and the picture guides of the collage editor and the filter library. Guides come as a
// Chinese and an English picture, stored at twice the size they are shown at, and keep
// the touches that land on them (QVGuideView). Each call returns a new view; the caller
// places, adds and removes it.
#pragma once

#include <memory>

#include "platform/ui/View.h"

class QVImageView;

class QVViewFactory {
 public:
  // 250 x 230: the empty-album picture over the text "无照片".
  static std::shared_ptr<kit::View> createNoPhotoView();
  // 320 x 480, by system version and language.
  static std::shared_ptr<QVImageView> createAuthorizedGuide();
  // The paint guide; kind 1 adds the blur picture over its lower left.
  static std::shared_ptr<QVImageView> createPaintGuideBlur(int kind);
  // Read straight from the bundle file.
  static std::shared_ptr<QVImageView> createPuzzleGuide();
  static std::shared_ptr<QVImageView> createPuzzleLongPressGuide();
  static std::shared_ptr<QVImageView> createPuzzleDoubleClickGuide();
  static std::shared_ptr<QVImageView> createFilterLibrayFavoriteGuide();
  static std::shared_ptr<QVImageView> createFilterLibrayNormalGuide();
  static std::shared_ptr<QVImageView> createFilterLibrayIconGuide();
};
