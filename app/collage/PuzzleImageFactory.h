// The process-wide store of the photos picked for the collage. Used from the main
// thread and read by tasks on the collage queues, so the list is guarded.
#pragma once

#include <mutex>
#include <vector>

#include "app/collage/SelectImage.h"
#include "platform/foundation/Geometry.h"

class PuzzleImageFactory {
 public:
  static PuzzleImageFactory& getInstance();

  // The image of a picked photo; empty outside the list or before the photo is loaded.
  kit::Image getUIImageByIndex(int index) const;
  // The size in points of that image; zero when there is none.
  kit::Size getPhotoImageSize(int index) const;
  // Removes one item; nothing for an index outside the list.
  void deleteImage(int index);
  int getImageCount() const;
  // Removes every item.
  void clearImage();

  std::vector<SelectImagePtr> imageArray() const;
  void setImageArray(std::vector<SelectImagePtr> items);

 private:
  mutable std::mutex mutex_;
  std::vector<SelectImagePtr> imageArray_;
};
