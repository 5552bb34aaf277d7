/*
 * Implements photo assets, albums and library objects on top of a shared PhotoStore, which holds
 * the records, bytes, caches and access state. An asset pairs a shared record with its album
 * folder and asks the store for bytes, facts and cached derived images. A group turns the store's
 * refs for its id into assets. A library keeps one store per photo root and registers itself with
 * that store. Its operations wait for whenAccessDecided and check any failure the store hands back
 * through takeFailure. Successful changes queue their completion on MainQueue before calling
 * notifyChanged.
 */
#include "platform/media/PhotoLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/foundation/Check.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibraryStore.h"

namespace kit {

namespace {

// JPEG quality passed to encodePhotoJPEG by writeImageToSavedPhotosAlbum.
constexpr double kSavedJPEGQuality = 0.92;

// Guards gTestStore and gStores; both static library methods hold it for their whole body.
std::mutex gDefaultMutex;
std::shared_ptr<PhotoStore> gTestStore;
// One weak entry per photo root, so libraries on the same root share a live store, and a new one
// is made once all holders drop it; entries are never erased.
std::map<std::string, std::weak_ptr<PhotoStore>> gStores;

// Matches only ".png" or ".PNG", so "a.Png" counts as JPEG. The name must be longer than four
// characters, so ".png" alone is not PNG.
bool isPNGName(const std::string& file) {
  return file.size() > 4 && (file.compare(file.size() - 4, 4, ".png") == 0 ||
                             file.compare(file.size() - 4, 4, ".PNG") == 0);
}

// Returns the input when the size already matches. The Area filter is used only when neither side
// grows; 300x200 to 160x160 grows the height and so uses Bilinear.
Image resizedTo(const Image& image, int width, int height) {
  if (image.pixelWidth() == width && image.pixelHeight() == height) return image;
  bool shrinking = width <= image.pixelWidth() && height <= image.pixelHeight();
  return image.resized(width, height, shrinking ? ResizeFilter::Area : ResizeFilter::Bilinear);
}

// The stored size that makes the upright long side `longSide` at most (never larger
// than the photo).
void fitStored(int width, int height, int longSide, int* outWidth, int* outHeight) {
  // 4000x3000 with longSide 960 gives factor 0.24 and 960x720. 100x50 keeps factor 1, so it stays
  // 100x50. The max(1, …) keeps 10000x1 at 256 from rounding its height to 0.
  double factor = std::min(1.0, double(longSide) / std::max(width, height));
  *outWidth = std::max(1, int(std::lround(width * factor)));
  *outHeight = std::max(1, int(std::lround(height * factor)));
}

PhotoError accessDenied() {
  return PhotoError{kPhotoErrorAccessDenied, "the user has not allowed access to the photos"};
}

}  // namespace

// ---------------------------------------------------------------- asset

PhotoAsset::PhotoAsset(std::shared_ptr<PhotoStore> store, std::shared_ptr<PhotoAssetRecord> record,
                       std::string albumFolder)
    : store_(std::move(store)), record_(std::move(record)), folder_(std::move(albumFolder)) {}

const std::string& PhotoAsset::persistentID() const { return record_->id; }

std::string PhotoAsset::url() const {
  return "qvphoto://asset?id=" + record_->id + "&ext=" + (isPNGName(record_->file) ? "png" : "jpg");
}

Value PhotoAsset::urls() const {
  return Value(Value::Dictionary{{isPNGName(record_->file) ? "public.png" : "public.jpeg", url()}});
}

bool PhotoAsset::isEditable() const { return record_->own; }

ImageOrientation PhotoAsset::orientation() const {
  ImageOrientation o;
  int w, h;
  // Each call asks the store again; orientation() and dimensions() do not share a result.
  store_->learnFacts({record_, folder_}, &o, &w, &h);
  return o;
}

Size PhotoAsset::dimensions() const {
  ImageOrientation o;
  int w, h;
  store_->learnFacts({record_, folder_}, &o, &w, &h);
  return Size{double(w), double(h)};
}

Image PhotoAsset::thumbnail() const {
  PhotoStore::AssetRef ref{record_, folder_};
  // The producer makes the image cached under the key "square". A 640x480 decode gives side 480
  // and a crop starting at (80, 0).
  return store_->derivedImage(ref, "square", [&]() -> Image {
    auto bytes = store_->readBytes(ref);
    if (!bytes) return {};
    Image stored = decodeImageReduced(*bytes, kThumbnailSide, kThumbnailSide);
    if (!stored) return {};
    int side = std::min(stored.pixelWidth(), stored.pixelHeight());
    // The middle square of the stored bitmap turned upright is the middle square of the
    // upright photo, so the turn is made on the small square only.
    Image square = stored.cropped({(stored.pixelWidth() - side) / 2,
                                   (stored.pixelHeight() - side) / 2, side, side});
    // orientation() is read only after the crop and resize, so the turn is made on 160x160 pixels.
    return resizedTo(square, kThumbnailSide, kThumbnailSide).withOrientation(orientation()).upright();
  });
}

Image PhotoAsset::aspectRatioThumbnail() const {
  // The same "aspect" key is read by cachedAspectRatioThumbnail and seeded by fullScreenImage.
  return store_->derivedImage({record_, folder_}, "aspect",
                              [&] { return uprightWithin(kAspectThumbnailSide); });
}

Image PhotoAsset::uprightWithin(int longSide) const {
  auto bytes = store_->readBytes({record_, folder_});
  if (!bytes) return {};
  // The stored size is fitted rather than the upright one: turning only swaps sides, so the long
  // side is the same. 4000x3000 at 256 decodes to 256x192, which may become 192x256 upright.
  Size size = dimensions();
  int w, h;
  fitStored(int(size.width), int(size.height), longSide, &w, &h);
  Image stored = decodeImageReduced(*bytes, w, h);
  if (!stored) return {};
  // resizedTo brings the decode to exactly w×h, returning it untouched when the decoder already
  // hit that size.
  return resizedTo(stored, w, h).withOrientation(orientation()).upright();
}

Image PhotoAsset::fullResolutionImage() const {
  auto bytes = store_->readBytes({record_, folder_});
  if (!bytes) return {};
  // The stored orientation is ignored here; callers read orientation() themselves.
  return decodeImage(*bytes).withOrientation(ImageOrientation::Up);
}

Image PhotoAsset::cachedAspectRatioThumbnail() const { return store_->cachedDerivedImage({record_, folder_}, "aspect"); }

Image PhotoAsset::fullScreenImage() const {
  PhotoStore::AssetRef ref{record_, folder_};
  return store_->screenImage(ref, [&] {
    Image screen = uprightWithin(kFullScreenSide);
    // The small preview of the photo's shape comes cheaper from the screen image than
    // from the photo file, whose reading dominates either way.
    if (screen) {
      // The screen image is already upright, so this aspect image needs no turn. 960x720 becomes
      // 256x192.
      store_->derivedImage(ref, "aspect", [&] {
        int w, h;
        fitStored(screen.pixelWidth(), screen.pixelHeight(), kAspectThumbnailSide, &w, &h);
        return resizedTo(screen, w, h);
      });
    }
    return screen;
  });
}

// ---------------------------------------------------------------- group

PhotoGroup::PhotoGroup(std::shared_ptr<PhotoStore> store, std::string persistentID,
                       std::string name, uint32_t type)
    : store_(std::move(store)), id_(std::move(persistentID)), name_(std::move(name)), type_(type) {}

int PhotoGroup::numberOfAssets() const { return store_->countOf(id_); }

Image PhotoGroup::posterImage() const {
  // The last ref is the newest photo, which gives the poster.
  auto refs = store_->assetsOf(id_);
  if (refs.empty()) return {};
  return PhotoAsset(store_, refs.back().record, refs.back().folder).thumbnail();
}

void PhotoGroup::enumerateAssets(
    const std::function<void(const std::shared_ptr<PhotoAsset>&, int, bool*)>& block) const {
  auto refs = store_->assetsOf(id_);
  bool stop = false;
  // stop is checked before each call, so setting it ends the loop at once; the index is the
  // position in the store's list.
  for (size_t i = 0; i < refs.size() && !stop; ++i)
    block(std::make_shared<PhotoAsset>(store_, refs[i].record, refs[i].folder), int(i), &stop);
}

std::vector<std::shared_ptr<PhotoAsset>> PhotoGroup::assets() const {
  std::vector<std::shared_ptr<PhotoAsset>> out;
  // Ignores stop, so every asset is collected.
  enumerateAssets([&](const std::shared_ptr<PhotoAsset>& a, int, bool*) { out.push_back(a); });
  return out;
}

// ---------------------------------------------------------------- library

std::shared_ptr<PhotoStore> PhotoLibrary::defaultStore() {
  std::lock_guard lock(gDefaultMutex);
  if (gTestStore) return gTestStore;
  std::string root = Paths::photos();
  // operator[] inserts an empty weak_ptr for a new root, whose lock() yields null.
  auto& slot = gStores[root];
  auto store = slot.lock();
  if (!store) {
    store = PhotoStore::atFolder(root);
    slot = store;
  }
  return store;
}

void PhotoLibrary::setDefaultStoreForTesting(std::shared_ptr<PhotoStore> store) {
  std::lock_guard lock(gDefaultMutex);
  gTestStore = std::move(store);
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::create() { return create(defaultStore()); }

std::shared_ptr<PhotoLibrary> PhotoLibrary::create(std::shared_ptr<PhotoStore> store) {
  // The constructor is private, so make_shared cannot reach it and new is used.
  std::shared_ptr<PhotoLibrary> library(new PhotoLibrary(std::move(store)));
  library->store_->addLibrary(library);
  // A change of access changes what the library shows: its objects say so.
  std::weak_ptr<PhotoLibrary> weak = library;
  library->permissionListener_ =
      Permission::addListener(Permission::Kind::PhotoLibrary, [weak](AuthorizationStatus) {
        MainQueue::async([weak] {
          // A library destroyed before the queued block runs posts nothing.
          if (auto self = weak.lock())
            NotificationCenter::defaultCenter().post(kPhotoLibraryChangedNotification, self.get());
        });
      });
  return library;
}

PhotoLibrary::PhotoLibrary(std::shared_ptr<PhotoStore> store) : store_(std::move(store)) {}

PhotoLibrary::~PhotoLibrary() { Permission::removeListener(permissionListener_); }

void PhotoLibrary::enumerateGroupsWithTypes(uint32_t types, GroupBlock block, FailureBlock failure) {
  // The copy keeps the store alive in the callback even if this library is destroyed first.
  auto store = store_;
  store->whenAccessDecided([store, types, block, failure](bool granted) {
    // The store's failure is consulted only once access is granted. The failure and group blocks
    // are called inside this callback, not posted to MainQueue.
    std::optional<PhotoError> error =
        granted ? store->takeFailure(PhotoStore::Operation::Enumeration) : accessDenied();
    if (error) {
      if (failure) failure(*error);
      return;
    }
    if (store->rescan()) store->notifyChanged();
    bool stop = false;
    for (auto& g : store->groups()) {
      // Types are bits: kPhotoGroupAll matches every group, and 0 matches none.
      if (!(g.type & types)) continue;
      if (block) block(std::make_shared<PhotoGroup>(store, g.id, g.name, g.type), &stop);
      if (stop) break;
    }
    // The closing nullptr call comes even after stop or when no group matched.
    if (block) block(nullptr, &stop);
  });
}

namespace {

// The write of an encoded photo, on the library's thread; with no photo, `why` says why
// it could not be made.
void writePhoto(const std::shared_ptr<PhotoStore>& store, std::optional<EncodedPhoto> photo,
                std::string why, PhotoLibrary::WriteCompletion completion) {
  store->whenAccessDecided([store, photo = std::move(photo), why = std::move(why),
                            completion = std::move(completion)](bool granted) mutable {
    KIT_CHECK_THREAD(isPhotoLibraryThread(), "a photo library write off the library's thread");
    // Completion, URL and error are copied into the MainQueue block, which runs after this
    // callback returns.
    auto finish = [&](std::string url, std::optional<PhotoError> error) {
      if (completion) MainQueue::async([completion, url, error] { completion(url, error); });
    };
    // Access is checked first, then the store's failure, and only then whether encoding produced a
    // photo.
    if (!granted) return finish({}, accessDenied());
    if (auto error = store->takeFailure(PhotoStore::Operation::Write)) return finish({}, error);
    if (!photo) return finish({}, PhotoError{kPhotoErrorInvalidData, why});
    PhotoStore::AssetRef added;
    auto error = store->addPhoto(*photo, &added);
    // finish runs before notifyChanged, so the completion is queued ahead of any change notice.
    finish(error ? std::string() : PhotoAsset(store, added.record, added.folder).url(), error);
    if (!error) store->notifyChanged();
  });
}

}  // namespace

void PhotoLibrary::writeImageToSavedPhotosAlbum(const Image& image, ImageOrientation orientation,
                                                WriteCompletion completion) {
  auto store = store_;
  // Encoding runs on the library thread, not on the caller's.
  runOnPhotoLibraryThread([store, image, orientation, completion = std::move(completion)]() mutable {
    std::string why;
    // The orientation only tags the image before encoding; the pixels are not turned.
    auto photo = encodePhotoJPEG(image.withOrientation(orientation), kSavedJPEGQuality, &why);
    writePhoto(store, std::move(photo), std::move(why), std::move(completion));
  });
}

void PhotoLibrary::writeImageDataToSavedPhotosAlbum(Data bytes,
                                                    std::optional<ImageOrientation> orientation,
                                                    WriteCompletion completion) {
  auto store = store_;
  runOnPhotoLibraryThread([store, bytes = std::move(bytes), orientation,
                           completion = std::move(completion)]() mutable {
    std::string why;
    auto photo = photoFromData(std::move(bytes), orientation, &why);
    writePhoto(store, std::move(photo), std::move(why), std::move(completion));
  });
}

void PhotoLibrary::deleteAsset(const std::shared_ptr<PhotoAsset>& asset,
                               std::function<void(const std::optional<PhotoError>&)> completion) {
  auto store = store_;
  // A null asset sends an empty id to removePhoto.
  std::string id = asset ? asset->persistentID() : std::string();
  runOnPhotoLibraryThread([store, id, completion = std::move(completion)] {
    store->whenAccessDecided([store, id, completion](bool granted) {
      KIT_CHECK_THREAD(isPhotoLibraryThread(), "a photo library delete off the library's thread");
      std::optional<PhotoError> error;
      if (!granted)
        error = accessDenied();
      else if (!(error = store->takeFailure(PhotoStore::Operation::Delete)))
        error = store->removePhoto(id);
      if (completion) MainQueue::async([completion, error] { completion(error); });
      if (!error) store->notifyChanged();
    });
  });
}

void PhotoLibrary::assetForURL(const std::string& url,
                               std::function<void(const std::shared_ptr<PhotoAsset>&)> result,
                               FailureBlock failure) {
  auto store = store_;
  // Not moved to the library thread. The result arrives on MainQueue, with nullptr when the store
  // has no asset for the URL.
  store->whenAccessDecided([store, url, result, failure](bool granted) {
    if (!granted) {
      if (failure) MainQueue::async([failure] { failure(accessDenied()); });
      return;
    }
    std::shared_ptr<PhotoAsset> asset;
    if (auto ref = store->assetForURL(url))
      asset = std::make_shared<PhotoAsset>(store, ref->record, ref->folder);
    if (result) MainQueue::async([result, asset] { result(asset); });
  });
}

bool PhotoLibrary::rescan() {
  // Runs synchronously on the caller's thread.
  bool changed = store_->rescan();
  if (changed) store_->notifyChanged();
  return changed;
}

}  // namespace kit
