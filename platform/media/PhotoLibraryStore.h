// The state behind the photo library: where its files live (a folder on disk, or memory
// for tests), the index of albums and photos, the thumbnail cache, the access gate and
// the list of live library objects that hear about changes. One store per photo root is
// shared by every PhotoLibrary on it; all members are thread-safe.
//
// Layout of a folder library:
//   <root>/.library.json        the index (written atomically): albums with their
//                               persistent ids and types, photos in order with their id,
//                               file, writer and orientation; names that are not UTF-8
//                               are kept escaped (nameAsText)
//   <root>/.thumbnails/         cached thumbnails
//   <root>/Camera Roll/         the saved-photos album
//   <root>/Photo Stream/        the photo stream, when present
//   <root>/<any other folder>/  one album each
// Hidden entries (a leading '.') and symbolic links are never part of an album; an album
// folder, the cache folder or a photo that is a link is never read, written or removed
// through (a saved-photos folder that is a link refuses writes).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/media/Image.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"

namespace kit {

inline constexpr const char* kSavedPhotosFolder = "Camera Roll";
inline constexpr const char* kPhotoStreamFolder = "Photo Stream";

// One photo of the index. `id`, `file` and `own` never change; the facts read from the
// file (orientation, size) are learnt on first use and guarded by the store's lock.
struct PhotoAssetRecord {
  std::string id;
  std::string file;  // bare file name inside its album folder
  bool own = false;  // written by this program
  int orientation = -1;  // ImageOrientation code; -1 until known
  int width = 0, height = 0;  // stored pixel size; 0 until known
  // Listed before its file is written, so that a crash in between never disowns the
  // file; a pending record whose file never came is dropped at the next start.
  bool pending = false;
};

// Where a library's files live. Folder and file names passed in are bare names.
class PhotoFiles {
 public:
  virtual ~PhotoFiles() = default;
  virtual bool ensureFolder(const std::string& folder) = 0;
  // Album folders and the files in one, without hidden entries or links.
  virtual std::vector<std::string> folders() = 0;
  virtual std::vector<std::string> files(const std::string& folder) = 0;
  // A value that changes whenever a file joins, leaves or is renamed in the folder
  // (nanoseconds since 1970 of its last change), or nothing when the backend cannot
  // tell: then every scan lists the folder.
  virtual std::optional<int64_t> folderStamp(const std::string&) { return std::nullopt; }
  virtual double modificationTime(const std::string& folder, const std::string& name) = 0;
  virtual bool exists(const std::string& folder, const std::string& name) = 0;
  virtual std::optional<Data> read(const std::string& folder, const std::string& name) = 0;
  // Writes a new file atomically.
  virtual bool write(const std::string& folder, const std::string& name, const Data& bytes) = 0;
  virtual bool remove(const std::string& folder, const std::string& name) = 0;

  virtual std::optional<Data> readIndex() = 0;
  virtual bool writeIndex(const Data& bytes) = 0;
  // Keeps an unreadable index aside instead of overwriting it.
  virtual void setIndexAside() = 0;
  // Removes what writes cut short by a crash left behind (called once, at start).
  virtual void removeStaleTemporaries() {}

  // Thumbnail cache by key; a cached file older than `notBefore` (seconds since 1970)
  // is stale. A backend may keep nothing.
  virtual std::optional<Data> readCache(const std::string& key, double notBefore) = 0;
  virtual void writeCache(const std::string& key, const Data& bytes) = 0;
  virtual void removeCache(const std::string& key) = 0;
};

// Files under a root folder on disk.
class DiskPhotoFiles : public PhotoFiles {
 public:
  explicit DiskPhotoFiles(std::string root);
  const std::string& root() const { return root_; }
  bool ensureFolder(const std::string& folder) override;
  std::vector<std::string> folders() override;
  std::vector<std::string> files(const std::string& folder) override;
  std::optional<int64_t> folderStamp(const std::string& folder) override;
  double modificationTime(const std::string& folder, const std::string& name) override;
  bool exists(const std::string& folder, const std::string& name) override;
  std::optional<Data> read(const std::string& folder, const std::string& name) override;
  bool write(const std::string& folder, const std::string& name, const Data& bytes) override;
  bool remove(const std::string& folder, const std::string& name) override;
  std::optional<Data> readIndex() override;
  bool writeIndex(const Data& bytes) override;
  void setIndexAside() override;
  void removeStaleTemporaries() override;
  std::optional<Data> readCache(const std::string& key, double notBefore) override;
  void writeCache(const std::string& key, const Data& bytes) override;
  void removeCache(const std::string& key) override;

 private:
  // Paths under the root; empty for a name that is not a bare one or a folder that is
  // a link.
  std::string folderPath(const std::string& folder) const;
  std::string path(const std::string& folder, const std::string& name) const;
  std::string cachePath(const std::string& key, bool create) const;
  std::string root_;
};

// Files in memory (tests). putFile/removeFolder stand for changes made from outside.
class MemoryPhotoFiles : public PhotoFiles {
 public:
  void putFile(const std::string& folder, const std::string& name, Data bytes,
               double modificationTime = 0);
  void removeFolder(const std::string& folder);
  bool ensureFolder(const std::string& folder) override;
  std::vector<std::string> folders() override;
  std::vector<std::string> files(const std::string& folder) override;
  double modificationTime(const std::string& folder, const std::string& name) override;
  bool exists(const std::string& folder, const std::string& name) override;
  std::optional<Data> read(const std::string& folder, const std::string& name) override;
  bool write(const std::string& folder, const std::string& name, const Data& bytes) override;
  bool remove(const std::string& folder, const std::string& name) override;
  std::optional<Data> readIndex() override;
  bool writeIndex(const Data& bytes) override;
  void setIndexAside() override {}
  std::optional<Data> readCache(const std::string&, double) override { return std::nullopt; }
  void writeCache(const std::string&, const Data&) override {}
  void removeCache(const std::string&) override {}

 private:
  struct File {
    Data bytes;
    double mtime = 0;
  };
  std::mutex mutex_;
  std::map<std::string, std::map<std::string, File>> folders_;
  std::optional<Data> index_;
};

class PhotoStore : public std::enable_shared_from_this<PhotoStore> {
 public:
  explicit PhotoStore(std::shared_ptr<PhotoFiles> files);
  static std::shared_ptr<PhotoStore> atFolder(const std::string& root);
  // The in-memory variant: same behaviour, files kept in a MemoryPhotoFiles.
  static std::shared_ptr<PhotoStore> inMemory();

  PhotoFiles& files() { return *files_; }
  // The memory backend of an in-memory store (nullptr for a folder store).
  MemoryPhotoFiles* memoryFiles();

  // --- Index
  struct GroupInfo {
    std::string id;
    std::string name;  // the folder's name to show (bytes that are not UTF-8 as U+FFFD)
    uint32_t type = kPhotoGroupAlbum;
  };
  struct AssetRef {
    std::shared_ptr<PhotoAssetRecord> record;
    std::string folder;
  };
  // Compares the files with the index (see PhotoLibrary::rescan); true when it changed.
  bool rescan();
  // Albums, the saved-photos album first.
  std::vector<GroupInfo> groups();
  int countOf(const std::string& groupID);
  std::vector<AssetRef> assetsOf(const std::string& groupID);
  // Only an id in the index finds a photo; nothing from a URL becomes a path.
  std::optional<AssetRef> assetForURL(const std::string& url);
  bool contains(const std::string& assetID);

  // --- Changes (run on the caller's thread)
  // Adds the photo to the saved-photos album as it stands (bytes, type, size, orientation).
  std::optional<PhotoError> addPhoto(const EncodedPhoto& photo, AssetRef* added);
  std::optional<PhotoError> removePhoto(const std::string& assetID);

  // --- Reading photos
  std::optional<Data> readBytes(const AssetRef& ref);
  // Orientation and stored size, read from the file once.
  void learnFacts(const AssetRef& ref, ImageOrientation* orientation, int* width, int* height);
  // A derived image (thumbnail) by key: from memory, else from the cache files, else
  // made by `make` and kept in both.
  Image derivedImage(const AssetRef& ref, const std::string& kind,
                     const std::function<Image()>& make);
  // The derived image if memory or the cache files hold it; empty otherwise (nothing is
  // decoded from the photo).
  Image cachedDerivedImage(const AssetRef& ref, const std::string& kind);
  // A screen-sized image of the photo: from a small memory cache of the last few asked
  // for (a viewer's pages and their neighbours), else made by `make` and kept there.
  Image screenImage(const AssetRef& ref, const std::function<Image()>& make);
  // How many derived images were made (not found in a cache) so far.
  int derivedImagesMade() const;

  // --- Library objects that hear about changes
  void addLibrary(const std::weak_ptr<PhotoLibrary>& library);
  // Posts the change notice from every live library object, on the main loop.
  void notifyChanged();

  // --- Access: runs `then` with true once the user granted access (now, or after the
  // answer to the question this asks, on the library's thread), false when denied.
  void whenAccessDecided(std::function<void(bool granted)> then);

  // --- Test hooks: the next operation of that kind fails with `code`.
  enum class Operation { Enumeration, Write, Delete };
  void failNext(Operation operation, int code);
  std::optional<PhotoError> takeFailure(Operation operation);

 private:
  struct Album {
    std::string id, folder;
    uint32_t type = kPhotoGroupAlbum;
    std::vector<std::shared_ptr<PhotoAssetRecord>> assets;
  };
  void loadLocked();
  bool saveLocked();
  bool rescanLocked();
  Album* albumLocked(const std::string& id);
  Album& savedPhotosLocked();
  void dropCachesLocked(const std::string& assetID);
  void accessAnswered(bool granted);
  // Images by key within a byte budget, least recently used let go first.
  class ImageLRU {
   public:
    explicit ImageLRU(size_t budget) : budget_(budget) {}
    Image find(const std::string& key);
    void keep(const std::string& key, const Image& image);
    void erase(const std::string& key);

   private:
    size_t budget_;
    std::list<std::pair<std::string, Image>> order_;
    std::unordered_map<std::string, std::list<std::pair<std::string, Image>>::iterator> index_;
    size_t bytes_ = 0;
  };

  std::shared_ptr<PhotoFiles> files_;
  mutable std::mutex mutex_;
  bool loaded_ = false;
  std::vector<Album> albums_;
  // Album folders whose listing is known to match their records, by folder stamp: a
  // scan lists only the folders whose stamp moved (a library of many photos is then not
  // listed again on every enumeration). Any change the store makes itself forgets them.
  std::unordered_map<std::string, int64_t> listedStamps_;
  std::unordered_map<std::string, AssetRef> byID_;
  int nextNumber_ = 1;

  // Memory caches of derived images and of screen-sized images.
  ImageLRU derived_;
  ImageLRU screens_;
  int made_ = 0;

  std::vector<std::weak_ptr<PhotoLibrary>> libraries_;
  std::vector<std::function<void(bool)>> waitingForAccess_;
  uint64_t accessListener_ = 0;
  std::map<Operation, int> failures_;
};

// The library's own thread (writes, deletes, enumerations that waited for access).
void runOnPhotoLibraryThread(std::function<void()> task);
// Whether the calling thread is the library's own (where writes and deletes run).
bool isPhotoLibraryThread();
// Persistent ids: 8-4-4-4-12 upper-case hex digits.
std::string newPhotoPersistentID();
bool isPhotoPersistentID(const std::string& text);

}  // namespace kit
