/*
 * Keeps the photo library's album list and the current album's photos as immutable snapshots
 * behind a mutex. Readers copy the shared pointer under the lock and then read without it; writers
 * on the main thread copy the snapshot, edit the copy and publish it. initwithRootDelegate must
 * run first: it creates the library and subscribes to the library-change and authorization
 * notices. initAlbums, and each library change while access is granted, call enumerate, which
 * lists the groups and reads the chosen album's photos on the resource queue. The result goes back
 * to the main thread, where enumerationEnded or enumerationFailed publishes it and tells the root
 * controller.
 */
#include "app/album/QVAlbumData.h"

#include "app/base/QVAuthorization.h"
#include "app/base/QVDevice.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/base/Statistics.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

using kit::MainQueue;
using kit::PhotoAsset;
using kit::PhotoGroup;
using kit::PhotoLibrary;

namespace {

// initAlbums, locationStatusChangedTo and changeCurrentGroup use this to post themselves again to
// the main queue when they are called from another thread.
bool onMainThread() { return kit::RunLoop::main().isMainThread(); }

// Skips empty std::function entries, so a caller that passed no block is never invoked; an empty
// list does nothing.
void callAll(const std::vector<QVPhotoDataDelegate::ResultBlock>& blocks, int value) {
  for (auto& block : blocks)
    if (block) block(value);
}

}  // namespace

std::shared_ptr<PhotoAsset> QVAlbumSnapshot::assetAt(int index) const {
  // The cast turns a negative index into a value far above any size, so one comparison rejects
  // both; with 3 photos, index -1 and index 3 both return null.
  if (static_cast<unsigned>(index) >= qvAssets.size()) return nullptr;
  return qvAssets[size_t(index)];
}

// What one enumeration found, collected off the main thread.
struct QVAlbumData::Found {
  // The saved-photos group, or null when the library delivered none.
  std::shared_ptr<PhotoGroup> sys;
  // Every other group in delivery order; on a first enumeration the photo stream is not included.
  std::vector<std::shared_ptr<PhotoGroup>> groups;
  // The group whose photos were read, chosen when the listing ends.
  std::shared_ptr<PhotoGroup> current;
  // The photos of current, read on the resource queue so the main thread does not walk the album.
  std::vector<std::shared_ptr<PhotoAsset>> assets;
  // Compared with lastSystemAlbumPhotoCount_ to decide whether the root controller hears of a
  // change.
  int sysCount = 0;

  // The saved-photos album first, then the others in order; the first match wins.
  std::shared_ptr<PhotoGroup> byID(const std::optional<std::string>& id) const {
    // No id means no match; every caller then falls back to the saved-photos album.
    if (!id) return nullptr;
    if (sys && sys->persistentID() == *id) return sys;
    for (auto& g : groups)
      if (g->persistentID() == *id) return g;
    return nullptr;
  }
};

// Starts with an empty snapshot, so snapshot() never returns null, and readers before the first
// listing see no albums and zero photos.
QVAlbumData::QVAlbumData() : snapshot_(std::make_shared<QVAlbumSnapshot>()) {}

QVAlbumData::~QVAlbumData() = default;

std::shared_ptr<const QVAlbumSnapshot> QVAlbumData::snapshot() const {
  // Only the pointer copy is locked; the caller's copy keeps that state alive even if publish
  // swaps in a new one, so several reads through it stay consistent.
  std::lock_guard lock(snapshotMutex_);
  return snapshot_;
}

std::shared_ptr<QVAlbumSnapshot> QVAlbumData::copySnapshot() const {
  // A mutable copy for a writer to edit before publish; copying the vectors copies the shared
  // pointers, not the groups or photos they point to.
  return std::make_shared<QVAlbumSnapshot>(*snapshot());
}

void QVAlbumData::publish(std::shared_ptr<QVAlbumSnapshot> next) {
  // Readers see the new snapshot as soon as this lock is released, so it must be complete before
  // this call.
  std::lock_guard lock(snapshotMutex_);
  snapshot_ = std::move(next);
}

bool QVAlbumData::initwithRootDelegate(std::weak_ptr<QVAlbumRootDelegate> rootDelegate) {
  // A second call returns false and changes nothing, so the observers are registered only once.
  if (library_) return false;
  library_ = PhotoLibrary::create();
  // Older systems ask for photo access on the first write: an empty one asks without
  // adding anything.
  if (QVDevice::osVersion() <= 2) library_->writeImageDataToSavedPhotosAlbum({}, std::nullopt, nullptr);
  lastSystemAlbumPhotoCount_ = 0;
  rootDelegate_ = std::move(rootDelegate);
  // The model reads as failed until enumerationEnded clears this; locationStatusChangedTo(true)
  // depends on it to start the first listing.
  albumFail_ = true;

  // If the object is not owned by a shared_ptr, this weak pointer is empty and the observers never
  // act; otherwise a notice that arrives after destruction is dropped.
  std::weak_ptr<QVAlbumData> weak = weak_from_this();
  auto& center = kit::NotificationCenter::defaultCenter();
  // Only notices sent by this model's own library object, delivered on the main thread.
  libraryObservation_ = center.observe(
      kit::kPhotoLibraryChangedNotification,
      [weak](const kit::Notification&) {
        if (auto self = weak.lock()) self->LibraryChangeNotify();
      },
      library_.get(), /*onMain=*/true);
  authorizationObservation_ = center.observe(
      kAuthorizationAcquire,
      [weak](const kit::Notification& n) {
        // The payload is read as a bool that defaults to false when absent, and false reports a
        // failure while albums are loaded.
        if (auto self = weak.lock()) self->locationStatusChangedTo(n.userInfo.toBool(false));
      },
      nullptr, /*onMain=*/true);
  return true;
}

// ---------------------------------------------------------------- enumeration

void QVAlbumData::initAlbums() {
  // Without a library there is nothing to list, so the call is logged and ignored.
  if (!library_) {
    KIT_LOGE("album data: initAlbums before initwithRootDelegate");
    return;
  }
  if (!onMainThread()) {
    std::weak_ptr<QVAlbumData> weak = weak_from_this();
    // Posted again so the snapshot reset and the start of enumerate both happen on the main
    // thread.
    MainQueue::async([weak] {
      if (auto self = weak.lock()) self->initAlbums();
    });
    return;
  }
  // Until the enumeration ends there is no current album (the photo list stays).
  auto next = copySnapshot();
  next->sysAssetGroup = nullptr;
  next->assetGroups.clear();
  next->currentGroup = nullptr;
  publish(std::move(next));
  // A first listing makes the saved-photos album current and leaves the photo stream out; no
  // delete blocks wait on it.
  enumerate(/*firstEnumeration=*/true, {});
}

void QVAlbumData::enumerate(bool firstEnumeration, std::vector<ResultBlock> waitingDeletes) {
  std::weak_ptr<QVAlbumData> weak = weak_from_this();
  // Captured by value so the library stays alive on the resource queue even if the model goes
  // away.
  auto library = library_;
  // Captured now so enumerationEnded can tell whether the user picked another album while the
  // listing ran.
  auto wantedID = snapshot()->currentGroupID;
  ResourceLoaderQueue::AddTask([weak, library, firstEnumeration, wantedID, waitingDeletes] {
    // Shared so the enumeration callback and the main-queue task after it reach the same results.
    auto found = std::make_shared<Found>();
    library->enumerateGroupsWithTypes(
        kit::kPhotoGroupAll,
        [=](const std::shared_ptr<PhotoGroup>& group, bool*) {
          // A null group marks the end of the listing; each non-null group is sorted into sys or
          // groups.
          if (group) {
            if (group->type() == kit::kPhotoGroupSavedPhotos)
              found->sys = group;
            else if (group->type() != kit::kPhotoGroupPhotoStream || !firstEnumeration)
              found->groups.push_back(group);  // the first listing leaves the photo stream out
            return;
          }
          // The end: the current album's photos are listed here, off the main thread.
          found->current = firstEnumeration ? found->sys : found->byID(wantedID);
          // When the wanted album is no longer listed, the saved-photos album takes its place.
          if (!found->current) found->current = found->sys;
          if (found->current) found->assets = found->current->assets();
          found->sysCount = found->sys ? found->sys->numberOfAssets() : 0;
          // When current is the saved-photos album, the count becomes the size of the list just
          // read, so it matches the indexes handed out.
          if (found->sys == found->current) found->sysCount = int(found->assets.size());
          // If the model is gone by then, the results are dropped.
          MainQueue::async([weak, found, firstEnumeration, wantedID, waitingDeletes] {
            if (auto self = weak.lock())
              self->enumerationEnded(*found, firstEnumeration, wantedID, waitingDeletes);
          });
        },
        [weak, waitingDeletes](const kit::PhotoError& error) {
          KIT_LOGE("album data: the photo library cannot be read (%d)", error.code);
          // The waiting delete blocks go to enumerationFailed, which answers them with 1.
          MainQueue::async([weak, waitingDeletes] {
            if (auto self = weak.lock()) self->enumerationFailed(waitingDeletes);
          });
        });
  });
}

void QVAlbumData::enumerationEnded(const Found& found, bool firstEnumeration,
                                   const std::optional<std::string>& wantedID,
                                   std::vector<ResultBlock> waitingDeletes) {
  // Read before clearing: the first success after a reported failure must send albumDataReady.
  const bool recovered = failureReported_;
  failureReported_ = false;
  albumFail_ = false;
  // Built fresh rather than copied, so nothing from a failed or earlier state carries over.
  auto next = std::make_shared<QVAlbumSnapshot>();
  next->sysAssetGroup = found.sys;
  next->assetGroups = found.groups;
  next->currentGroup = found.current;
  next->qvAssets = found.assets;
  // The user may have picked another album while the list was built: that one stays.
  auto nowID = snapshot()->currentGroupID;
  // Suppose the listing wanted album A and the user picked B meanwhile: B is looked up in the new
  // list and its photos are read here on the main thread. If B is gone, the saved-photos album is
  // used.
  if (!firstEnumeration && nowID != wantedID) {
    next->currentGroup = found.byID(nowID);
    if (!next->currentGroup) next->currentGroup = found.sys;
    next->qvAssets = next->currentGroup ? next->currentGroup->assets()
                                        : std::vector<std::shared_ptr<PhotoAsset>>{};
  }
  // The id follows the album actually chosen, so a fallback to saved photos also replaces the id.
  if (next->currentGroup) next->currentGroupID = next->currentGroup->persistentID();
  else next->currentGroupID.reset();
  publish(next);

  const int count = found.sysCount;
  const int albums = int(found.groups.size());
  if (firstEnumeration || recovered) {
    // A first listing, or the first one that worked after a reported failure: pages
    // that show their failure view need albumDataReady to leave it.
    lastSystemAlbumPhotoCount_ = count;
    callAll(waitingDeletes, 1);
    if (auto r = root()) r->albumDataReady();
  } else if (count != lastSystemAlbumPhotoCount_) {
    lastSystemAlbumPhotoCount_ = count;
    // The viewer ends a delete's wait when it sees this change.
    if (auto r = root()) r->ablumLibraryChanged();
  } else {
    // The saved-photos count did not change: the waiting delete blocks get 1, and neither the root
    // controller nor the statistics hear anything.
    callAll(waitingDeletes, 1);
    return;
  }
  // Reached only for first listings, recoveries and count changes.
  Statistics::instance().updateAlbumCountAndSysPhotoCount(albums, count);
}

void QVAlbumData::enumerationFailed(std::vector<ResultBlock> waitingDeletes) {
  // Clears every list and the id, so numberOfPhotos returns 0 and every index lookup returns null
  // until a later listing succeeds.
  albumFail_ = true;
  auto next = copySnapshot();
  next->sysAssetGroup = nullptr;
  next->assetGroups.clear();
  next->currentGroup = nullptr;
  next->currentGroupID.reset();
  next->qvAssets.clear();
  publish(std::move(next));
  // The waiting deletes had already succeeded, so they get 1 even though the listing failed.
  callAll(waitingDeletes, 1);
  // Set so that the next successful listing sends albumDataReady.
  failureReported_ = true;
  if (auto r = root()) r->albumFailure();
}

void QVAlbumData::LibraryChangeNotify() {
  auto waiting = std::move(waitingDeletes_);
  // The list is taken whole, so deletes that finish during this enumeration wait for the next
  // notice; clear leaves the moved-from vector in a known empty state.
  waitingDeletes_.clear();
  // Without access no listing is tried, and the waiting deletes are answered with 1 at once.
  if (!QVAuthorization::acquire()) {
    callAll(waiting, 1);
    return;
  }
  enumerate(/*firstEnumeration=*/false, std::move(waiting));
}

void QVAlbumData::locationStatusChangedTo(bool granted) {
  std::weak_ptr<QVAlbumData> weak = weak_from_this();
  if (!onMainThread()) {
    MainQueue::async([weak, granted] {
      if (auto self = weak.lock()) self->locationStatusChangedTo(granted);
    });
    return;
  }
  // Access granted while failed starts a fresh listing, posted so it runs after this call returns;
  // access withdrawn while loaded reports a failure. A repeat of the same answer does nothing.
  if (granted && albumFail_) {
    MainQueue::async([weak] {
      if (auto self = weak.lock()) self->initAlbums();
    });
  } else if (!granted && !albumFail_) {
    reportFailure();
  }
}

void QVAlbumData::reportFailure() {
  // Unlike enumerationFailed, this keeps assetGroups, currentGroupID and qvAssets; numberOfPhotos
  // still returns 0 because currentGroup is null.
  albumFail_ = true;
  auto next = copySnapshot();
  next->currentGroup = nullptr;
  next->sysAssetGroup = nullptr;
  publish(std::move(next));
  failureReported_ = true;
  if (auto r = root()) r->albumFailure();
}

// ---------------------------------------------------------------- current album

void QVAlbumData::changeCurrentGroup(const Group& group) {
  if (!onMainThread()) {
    std::weak_ptr<QVAlbumData> weak = weak_from_this();
    MainQueue::async([weak, group] {
      if (auto self = weak.lock()) self->changeCurrentGroup(group);
    });
    return;
  }
  // A null group clears the id and the photo list; otherwise the group's photos are read here, on
  // the main thread.
  auto next = copySnapshot();
  next->currentGroup = group;
  next->currentGroupID = group ? std::optional<std::string>(group->persistentID()) : std::nullopt;
  next->qvAssets = group ? group->assets() : std::vector<std::shared_ptr<PhotoAsset>>{};
  publish(std::move(next));
}

void QVAlbumData::changeCurrentGroupByID(const std::optional<std::string>& persistentID) {
  auto snap = snapshot();
  // Searches the current snapshot in the same order as enumeration; an unknown or empty id falls
  // back to the saved-photos album, which may itself be null.
  Found lookup;
  lookup.sys = snap->sysAssetGroup;
  lookup.groups = snap->assetGroups;
  auto group = lookup.byID(persistentID);
  changeCurrentGroup(group ? group : snap->sysAssetGroup);
}

int QVAlbumData::numberOfPhotos() {
  auto snap = snapshot();
  // The count of the list the indexes address (the album's count when it was listed).
  return snap->currentGroup ? int(snap->qvAssets.size()) : 0;
}

std::optional<std::string> QVAlbumData::getCurrentAlbumName() {
  auto current = snapshot()->currentGroup;
  return current ? std::optional<std::string>(current->name()) : std::nullopt;
}

std::optional<std::string> QVAlbumData::getCurrentAlbumPid() {
  auto current = snapshot()->currentGroup;
  return current ? std::optional<std::string>(current->persistentID()) : std::nullopt;
}

bool QVAlbumData::isCurrentSystemAlbum() {
  auto snap = snapshot();
  // Two nulls do not count, so this is false before the first listing.
  return snap->currentGroup && snap->currentGroup == snap->sysAssetGroup;
}

// ---------------------------------------------------------------- photos by index

bool QVAlbumData::isEditable(int index) {
  auto asset = snapshot()->assetAt(index);
  // An out-of-range index gives false.
  return asset && asset->isEditable();
}

kit::Image QVAlbumData::thumbImageAtIndex(int index) {
  auto asset = snapshot()->assetAt(index);
  return asset ? asset->thumbnail() : kit::Image();
}

kit::Image QVAlbumData::aspectRatioThumbImageAtIndex(int index) {
  auto asset = snapshot()->assetAt(index);
  return asset ? asset->aspectRatioThumbnail() : kit::Image();
}

kit::Image QVAlbumData::cachedAspectRatioThumbImageAtIndex(int index) {
  auto asset = snapshot()->assetAt(index);
  return asset ? asset->cachedAspectRatioThumbnail() : kit::Image();
}

kit::Image QVAlbumData::imageAtIndex(int index) {
  auto asset = snapshot()->assetAt(index);
  return asset ? asset->fullScreenImage() : kit::Image();
}

kit::Image QVAlbumData::originalImageAtIndex(int index) {
  auto asset = snapshot()->assetAt(index);
  if (!asset) return {};
  kit::Image stored = asset->fullResolutionImage();
  kit::ImageOrientation orientation = asset->orientation();
  // An empty or already upright image is returned as stored; any other is redrawn upright at scale
  // 1, so callers get the pixels as the photo stands.
  if (!stored || orientation == kit::ImageOrientation::Up) return stored;
  return stored.withScaleAndOrientation(1.0, orientation).upright();
}

bool QVAlbumData::supportGetImageSize() {
  // Judged from the first photo only: false for an empty album or when its width reads as zero.
  auto asset = snapshot()->assetAt(0);
  return asset && asset->dimensions().width > 0;
}

kit::Size QVAlbumData::imageSizeAtIndex(int index) {
  auto asset = snapshot()->assetAt(index);
  if (!asset) return {};
  // As the photo stands: a portrait shot stored on its side is taller than wide.
  kit::Size stored = asset->dimensions();
  // A photo stored as 4000×3000 with an orientation that swaps sides returns 3000×4000.
  return kit::orientationSwapsSides(asset->orientation()) ? kit::Size{stored.height, stored.width} : stored;
}

kit::Value QVAlbumData::imageURLsAtIndex(int index) {
  auto asset = snapshot()->assetAt(index);
  return asset ? asset->urls() : kit::Value();
}

// ---------------------------------------------------------------- writing

void QVAlbumData::saveImageBlock(const kit::Image& image, ResultBlock block) {
  if (!library_) {
    KIT_LOGE("album data: saveImage before initwithRootDelegate");
    // The block still gets an answer, kPhotoErrorWriteFailed, posted to the main queue.
    if (block) MainQueue::async([block] { block(kit::kPhotoErrorWriteFailed); });
    return;
  }
  // The bitmap keeps its orientation tag, so an image that is not upright is not
  // saved turned.
  library_->writeImageToSavedPhotosAlbum(
      image, image.orientation(),
      [block](const std::string&, const std::optional<kit::PhotoError>& error) {
        if (error) KIT_LOGE("album data: the photo was not saved (%d)", error->code);
        // Success is reported as 1, a failure as its error code.
        if (block) block(error ? error->code : 1);
      });
}

void QVAlbumData::deletePhotoBlock(int index, ResultBlock block) {
  auto asset = snapshot()->assetAt(index);
  if (!asset || !library_) {
    // An out-of-range index or a missing library answers -1 at once, on the calling thread.
    if (block) block(-1);
    return;
  }
  std::weak_ptr<QVAlbumData> weak = weak_from_this();
  library_->deleteAsset(asset, [weak, block](const std::optional<kit::PhotoError>& error) {
    if (error) {
      // A photo the library refuses as not editable reports 0; any other error passes its code
      // through.
      if (block) block(error->code == kit::kPhotoErrorNotEditable ? 0 : error->code);
      return;
    }
    // Deleted: the change notice that follows decides whether the block is needed.
    if (auto self = weak.lock()) self->waitingDeletes_.push_back(block);
    else if (block) block(1);
  });
}

void QVAlbumData::CheckImageisExist(const std::string& assetURL, ResultBlock block) {
  // A library object of its own, alive until it has answered.
  auto lookup = PhotoLibrary::create(library_ ? library_->store() : PhotoLibrary::defaultStore());
  lookup->assetForURL(
      assetURL,
      [lookup, block](const std::shared_ptr<PhotoAsset>& asset) {
        // 1 when the URL resolves to a photo; 0 when it resolves to nothing or the lookup fails.
        if (block) block(asset ? 1 : 0);
      },
      [lookup, block](const kit::PhotoError&) {
        if (block) block(0);
      });
}
