// The photo library: albums ("groups") of photos ("assets") kept as folders under the
// library root ($QV_PHOTOS), with a saved-photos album the program writes into.
//
// What the library promises:
// - Groups have a type (kPhotoGroupSavedPhotos, kPhotoGroupPhotoStream, or
//   kPhotoGroupAlbum), a name, a persistent id that survives restarts, a count and a
//   poster image. A group lists its photos synchronously, oldest first (the last index
//   is the newest photo).
// - Group enumeration calls its block once per group and then once with no group; when
//   the user has not granted access, the failure block runs instead. While the user has
//   not answered yet, the library asks and enumerates once the answer is in (on the
//   library's own thread).
// - Writes and deletes run on the library's thread; their completions and lookups arrive
//   on the main loop. After every change (a write or delete through any library object,
//   a rescan that found photos added or removed from outside, or a change of access)
//   each live PhotoLibrary object posts kPhotoLibraryChangedNotification with itself as
//   the sender, on the main loop, after the completion of the change that caused it.
// - "Editable" means written by this program; only editable photos can be deleted.
// - Asset URLs are resolved only by looking up their id in the library's index.
//
// All objects are safe to use from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/media/Image.h"

namespace kit {

class PhotoStore;
struct PhotoAssetRecord;

inline constexpr const char* kPhotoLibraryChangedNotification = "PhotoLibraryChangedNotification";

// Group types; they are bits, so a mask of several asks for each of them.
inline constexpr uint32_t kPhotoGroupAlbum = 2;
inline constexpr uint32_t kPhotoGroupSavedPhotos = 16;
inline constexpr uint32_t kPhotoGroupPhotoStream = 32;
inline constexpr uint32_t kPhotoGroupAll = 0xFFFFFFFFu;

// The library's error codes.
inline constexpr int kPhotoErrorWriteFailed = -3300;      // the disk refused the change
inline constexpr int kPhotoErrorInvalidData = -3302;      // not a PNG or JPEG image
inline constexpr int kPhotoErrorNotEditable = -3304;      // not written by this program
inline constexpr int kPhotoErrorDataUnavailable = -3310;  // the photo is gone
inline constexpr int kPhotoErrorAccessDenied = -3311;     // the user denied access

struct PhotoError {
  int code = 0;
  std::string message;
};

// One photo. Answers reflect the photo when it was listed; images are read from the
// library when asked (thumbnails are made once and cached). A photo deleted meanwhile
// answers empty images and a zero size.
class PhotoAsset {
 public:
  PhotoAsset(std::shared_ptr<PhotoStore> store, std::shared_ptr<PhotoAssetRecord> record,
             std::string albumFolder);

  const std::string& persistentID() const;
  // "qvphoto://asset?id=<id>&ext=<jpg|png>".
  std::string url() const;
  // Representation type -> asset URL ({"public.jpeg": url} or {"public.png": url}).
  Value urls() const;
  // True for photos this program wrote.
  bool isEditable() const;

  // Square thumbnail (kThumbnailSide pixels), upright, cut from the middle.
  Image thumbnail() const;
  // Upright thumbnail of the photo's shape, long side at most kAspectThumbnailSide.
  Image aspectRatioThumbnail() const;
  // The same when already made (kept in memory or in the cache files), else empty: never
  // reads the photo, so it is cheap enough for the main thread.
  Image cachedAspectRatioThumbnail() const;
  // The stored bitmap at full resolution, orientation not applied (tagged Up); see
  // orientation() for how it is to be turned.
  Image fullResolutionImage() const;
  ImageOrientation orientation() const;
  // Pixel size of the stored bitmap (orientation not applied); zero when unreadable.
  Size dimensions() const;
  // Upright, long side at most kFullScreenSide pixels; smaller photos keep their size.
  // The last few made are kept in memory.
  Image fullScreenImage() const;

  static constexpr int kThumbnailSide = 160;
  static constexpr int kAspectThumbnailSide = 256;
  static constexpr int kFullScreenSide = 960;

 private:
  // The photo upright, its long side at most `longSide` (never enlarged).
  Image uprightWithin(int longSide) const;
  std::shared_ptr<PhotoStore> store_;
  std::shared_ptr<PhotoAssetRecord> record_;
  std::string folder_;
};

// One album as it was when enumerated (type, name, id); count, poster and photos are
// read from the library when asked.
class PhotoGroup {
 public:
  PhotoGroup(std::shared_ptr<PhotoStore> store, std::string persistentID, std::string name,
             uint32_t type);

  uint32_t type() const { return type_; }
  const std::string& name() const { return name_; }
  const std::string& persistentID() const { return id_; }
  // Number of photos now (0 once the album is gone).
  int numberOfAssets() const;
  // Square thumbnail of the newest photo; empty for an empty album.
  Image posterImage() const;
  // Calls the block for every photo, oldest first, until it sets *stop; returns when done.
  void enumerateAssets(
      const std::function<void(const std::shared_ptr<PhotoAsset>& asset, int index, bool* stop)>&
          block) const;
  std::vector<std::shared_ptr<PhotoAsset>> assets() const;

 private:
  std::shared_ptr<PhotoStore> store_;
  std::string id_, name_;
  uint32_t type_;
};

class PhotoLibrary : public std::enable_shared_from_this<PhotoLibrary> {
 public:
  // A library object on the default store (the folder library at Paths::photos(), or
  // what setDefaultStoreForTesting installed).
  static std::shared_ptr<PhotoLibrary> create();
  static std::shared_ptr<PhotoLibrary> create(std::shared_ptr<PhotoStore> store);
  ~PhotoLibrary();
  PhotoLibrary(const PhotoLibrary&) = delete;
  PhotoLibrary& operator=(const PhotoLibrary&) = delete;

  // The store behind the default library (one per photo root, shared by every library
  // object on it).
  static std::shared_ptr<PhotoStore> defaultStore();
  // Tests: makes `store` the default (nullptr returns to the folder library).
  static void setDefaultStoreForTesting(std::shared_ptr<PhotoStore> store);

  const std::shared_ptr<PhotoStore>& store() const { return store_; }

  // The group block gets each group of the asked types, then one call with nullptr.
  // Setting *stop ends the listing early (the final nullptr call still comes).
  using GroupBlock = std::function<void(const std::shared_ptr<PhotoGroup>& group, bool* stop)>;
  using FailureBlock = std::function<void(const PhotoError& error)>;
  // Looks for outside changes first (see rescan()).
  void enumerateGroupsWithTypes(uint32_t types, GroupBlock block, FailureBlock failure);

  // The completion gets the new photo's URL, or an error and an empty URL.
  using WriteCompletion =
      std::function<void(const std::string& assetURL, const std::optional<PhotoError>& error)>;
  // Writes the image's stored bitmap as a JPEG into the saved-photos album, tagged with
  // `orientation`.
  void writeImageToSavedPhotosAlbum(const Image& image, ImageOrientation orientation,
                                    WriteCompletion completion);
  // Writes JPEG (or PNG) bytes unchanged into the saved-photos album; with an
  // orientation, a JPEG's EXIF orientation is set to it.
  void writeImageDataToSavedPhotosAlbum(Data bytes, std::optional<ImageOrientation> orientation,
                                        WriteCompletion completion);
  // Deletes a photo this program wrote; others are refused with kPhotoErrorNotEditable.
  void deleteAsset(const std::shared_ptr<PhotoAsset>& asset,
                   std::function<void(const std::optional<PhotoError>& error)> completion);
  // The photo of an asset URL (nullptr when the library has none), or the failure block
  // when access is denied.
  void assetForURL(const std::string& url,
                   std::function<void(const std::shared_ptr<PhotoAsset>& asset)> result,
                   FailureBlock failure);

  // Compares the folders with the index: files dropped in are adopted (not editable),
  // files and folders removed are dropped. Returns whether anything changed (then the
  // change notices follow).
  bool rescan();

 private:
  explicit PhotoLibrary(std::shared_ptr<PhotoStore> store);
  std::shared_ptr<PhotoStore> store_;
  uint64_t permissionListener_ = 0;
};

}  // namespace kit
