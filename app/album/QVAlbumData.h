// The program's only source of photos: lists the albums of the photo library, keeps one
// album current with the list of its photos, hands photos out by index, writes new
// photos into the saved-photos album and deletes the program's own, and tells the root
// controller when the albums are ready, when the saved-photos album changed and when the
// library cannot be read. One instance per process, owned by the root pager.
//
// Threads: the lists are published as immutable snapshots. They are built off the main
// thread (on the resource queue) and swapped in on the main thread, so a reader on any
// thread sees one consistent state; a reader off the main thread that makes several
// calls holds snapshot() for their duration. Changes to the current album, enumeration
// and the three root callbacks happen on the main thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/album/QVAlbumRootDelegate.h"
#include "app/base/QVPhotoDataDelegate.h"
#include "platform/foundation/NotificationCenter.h"

// One consistent state of the album data.
struct QVAlbumSnapshot {
  // The saved-photos album; null before an enumeration delivered it and after a failure.
  std::shared_ptr<kit::PhotoGroup> sysAssetGroup;
  // Every other album, in the library's order.
  std::vector<std::shared_ptr<kit::PhotoGroup>> assetGroups;
  // The album served by index; null before the first enumeration ends, while
  // initAlbums runs, and after a failure.
  std::shared_ptr<kit::PhotoGroup> currentGroup;
  // Persistent id of the current album, to find it again after a library change.
  std::optional<std::string> currentGroupID;
  // The current album's photos, oldest first.
  std::vector<std::shared_ptr<kit::PhotoAsset>> qvAssets;

  // The photo at `index`, or null when out of range (compared as unsigned).
  std::shared_ptr<kit::PhotoAsset> assetAt(int index) const;
};

class QVAlbumData : public QVPhotoDataDelegate, public std::enable_shared_from_this<QVAlbumData> {
 public:
  // Allocated but not started: no photos, no library, albumFail() false.
  QVAlbumData();
  ~QVAlbumData() override;

  // Starts the model: its own library, failure state until the first enumeration ends,
  // and observation of the library's change notices and of "authorizationAcquire".
  // Does not enumerate. Returns false when already started.
  bool initwithRootDelegate(std::weak_ptr<QVAlbumRootDelegate> rootDelegate);
  // (Re)builds the album list on the resource queue; the saved-photos album becomes
  // current and the root controller hears albumDataReady, or albumFailure.
  void initAlbums();
  // The user's answer about photo access (also from "authorizationAcquire").
  void locationStatusChangedTo(bool granted);

  std::shared_ptr<kit::PhotoLibrary> library() const { return library_; }
  // Camera saves in progress (kept for the camera page, not used here).
  int notification() const { return notification_; }
  void setNotification(int n) { notification_ = n; }
  std::vector<Group> assetGroups() const { return snapshot()->assetGroups; }
  Group sysAssetGroup() const { return snapshot()->sysAssetGroup; }
  bool albumFail() const { return albumFail_; }

  std::shared_ptr<const QVAlbumSnapshot> snapshot() const;

  // --- QVPhotoDataDelegate
  int numberOfPhotos() override;
  void changeCurrentGroup(const Group& group) override;
  void changeCurrentGroupByID(const std::optional<std::string>& persistentID) override;
  std::optional<std::string> getCurrentAlbumName() override;
  std::optional<std::string> getCurrentAlbumPid() override;
  Group getSystemAlbum() override { return sysAssetGroup(); }
  Group getCurrentGroup() override { return snapshot()->currentGroup; }
  std::vector<Group> getAlbums() override { return assetGroups(); }
  bool isAlbumFailure() override { return albumFail_; }
  bool isCurrentSystemAlbum() override;
  bool isEditable(int index) override;
  void deletePhotoBlock(int index, ResultBlock block) override;
  void saveImageBlock(const kit::Image& image, ResultBlock block) override;
  void CheckImageisExist(const std::string& assetURL, ResultBlock block) override;

  bool answers(Optional) const override { return true; }
  kit::Image thumbImageAtIndex(int index) override;
  kit::Image aspectRatioThumbImageAtIndex(int index) override;
  kit::Image cachedAspectRatioThumbImageAtIndex(int index) override;
  kit::Image imageAtIndex(int index) override;
  kit::Image originalImageAtIndex(int index) override;
  bool supportGetImageSize() override;
  kit::Size imageSizeAtIndex(int index) override;
  kit::Value imageURLsAtIndex(int index) override;

 private:
  struct Found;
  void publish(std::shared_ptr<QVAlbumSnapshot> next);
  std::shared_ptr<QVAlbumSnapshot> copySnapshot() const;
  void enumerate(bool firstEnumeration, std::vector<ResultBlock> waitingDeletes);
  void enumerationEnded(const Found& found, bool firstEnumeration,
                        const std::optional<std::string>& wantedID,
                        std::vector<ResultBlock> waitingDeletes);
  void enumerationFailed(std::vector<ResultBlock> waitingDeletes);
  void LibraryChangeNotify();
  void reportFailure();
  std::shared_ptr<QVAlbumRootDelegate> root() const { return rootDelegate_.lock(); }

  std::shared_ptr<kit::PhotoLibrary> library_;
  std::weak_ptr<QVAlbumRootDelegate> rootDelegate_;
  mutable std::mutex snapshotMutex_;
  std::shared_ptr<const QVAlbumSnapshot> snapshot_;
  std::atomic<bool> albumFail_{false};
  int lastSystemAlbumPhotoCount_ = 0;  // main thread
  bool failureReported_ = false;       // main thread: albumFailure was the last word
  std::atomic<int> notification_{0};
  // Delete blocks of completed deletes, waiting for the change that shows the delete.
  std::vector<ResultBlock> waitingDeletes_;  // main thread
  kit::Observation libraryObservation_;
  kit::Observation authorizationObservation_;
};
