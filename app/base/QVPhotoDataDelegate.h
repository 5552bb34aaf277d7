// The album data source: what every album page, the photo editor and the collage read
// and write of the photo library. Photos are addressed by index in the current album,
// oldest first, so the last index is the newest photo. An index is compared with the
// current photo list as an unsigned number: -1 and indexes past the end give an empty
// image, a zero size, false, a null value, or -1 through the delete block.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/media/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/foundation/Geometry.h"

class QVPhotoDataDelegate {
 public:
  using Group = std::shared_ptr<kit::PhotoGroup>;
  using ResultBlock = std::function<void(int)>;

  virtual ~QVPhotoDataDelegate() = default;

  // --- Required
  virtual int numberOfPhotos() = 0;
  virtual void changeCurrentGroup(const Group& group) = 0;
  // The album of that persistent id; the saved-photos album when none has it.
  virtual void changeCurrentGroupByID(const std::optional<std::string>& persistentID) = 0;
  virtual std::optional<std::string> getCurrentAlbumName() = 0;
  virtual std::optional<std::string> getCurrentAlbumPid() = 0;
  virtual Group getSystemAlbum() = 0;
  virtual Group getCurrentGroup() = 0;
  virtual std::vector<Group> getAlbums() = 0;
  virtual bool isAlbumFailure() = 0;
  virtual bool isCurrentSystemAlbum() = 0;
  // True for a photo this program wrote (only those can be deleted).
  virtual bool isEditable(int index) = 0;
  // The block hears when the photo was not deleted: -1 index out of range, 0 refused
  // (not this program's photo), or the library's error code. A deleted photo reaches the
  // pages through the library-change callback; the block hears 1 only when no such
  // callback follows the delete, so a caller waiting for one can still end its wait.
  // The block runs on the main thread.
  virtual void deletePhotoBlock(int index, ResultBlock block) = 0;
  // Writes the image into the saved-photos album; the block hears 1 when it was saved,
  // otherwise the library's (negative) error code. On the main thread.
  virtual void saveImageBlock(const kit::Image& image, ResultBlock block) = 0;
  // The block hears 1 when the library has a photo at the asset URL, else 0.
  virtual void CheckImageisExist(const std::string& assetURL, ResultBlock block) = 0;

  // --- Optional: a caller holding only this interface asks answers() first.
  enum class Optional {
    thumbImageAtIndex,
    aspectRatioThumbImageAtIndex,
    imageAtIndex,
    originalImageAtIndex,
    supportGetImageSize,
    imageSizeAtIndex,
    imageURLsAtIndex,
  };
  virtual bool answers(Optional) const { return false; }
  // Square thumbnail.
  virtual kit::Image thumbImageAtIndex(int) { return {}; }
  // Small image of the photo's shape.
  virtual kit::Image aspectRatioThumbImageAtIndex(int) { return {}; }
  // The same when it can be had without reading the photo (made before), else empty, so
  // that a caller on the main thread can have the rest made elsewhere. By default the
  // same as aspectRatioThumbImageAtIndex.
  virtual kit::Image cachedAspectRatioThumbImageAtIndex(int index) { return aspectRatioThumbImageAtIndex(index); }
  // The full-screen image (long side at most 960 pixels) that viewers and editors use.
  virtual kit::Image imageAtIndex(int) { return {}; }
  // The full-resolution photo drawn upright at scale 1.
  virtual kit::Image originalImageAtIndex(int) { return {}; }
  virtual bool supportGetImageSize() { return false; }
  // Pixel size of the full-resolution photo as it stands upright.
  virtual kit::Size imageSizeAtIndex(int) { return {}; }
  // Representation type -> asset URL.
  virtual kit::Value imageURLsAtIndex(int) { return {}; }
};
