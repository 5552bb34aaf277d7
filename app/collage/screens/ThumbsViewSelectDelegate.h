// What the collage picker in add mode tells the open collage editor.
#pragma once

#include <vector>

#include "app/collage/SelectImage.h"

class ThumbsViewSelectDelegate {
 public:
  virtual ~ThumbsViewSelectDelegate() = default;
  // The photos picked to join the collage, in the order picked (possibly none); their
  // images have loaded.
  virtual void addImageArray(const std::vector<SelectImagePtr>& images) = 0;
  // The picker closes (after addImageArray, or alone).
  virtual void backNotify() = 0;
};
