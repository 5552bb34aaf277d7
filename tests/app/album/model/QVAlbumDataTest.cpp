/*
 * Tests the album model QVAlbumData through its public calls against the photo-library test
 * fixtures. Each test starts the model with a RootSpy as its root delegate, then drives camera
 * writes, direct drop-ins with rescans, saves, deletes and permission changes, and waits on the
 * main run loop for the delegate's callbacks. RootSpy counts ready, changed and failure callbacks
 * and records any that arrive off the main thread, which TearDown reports as a failure. settle
 * drains the photo-library thread and the resource loader queue so that writes, the enumerations
 * they cause and their hops back to the main thread have run before anything is checked.
 */
#include "app/album/QVAlbumData.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/base/QVAuthorization.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/base/Statistics.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "tests/platform/media/photolibrary/PhotoFixtures.h"
#include "tests/support/TestEnv.h"

using namespace kit;
using namespace photo_test;

namespace {

// The root controller's side: counts the callbacks and checks where they arrive.
struct RootSpy : QVAlbumRootDelegate {
  int ready = 0, changed = 0, failures = 0;
  // Once set, this stays set for the rest of the test, and TearDown fails the test on it.
  bool offMain = false;
  // Runs after a library change is counted; the delete test uses it to end the touch gate from the
  // change side.
  std::function<void()> onChange;
  void albumDataReady() override { note(ready); }
  void ablumLibraryChanged() override {
    note(changed);
    if (onChange) onChange();
  }
  void albumFailure() override { note(failures); }
  void note(int& counter) {
    ++counter;
    // Uses |= so that one off-main callback is not hidden by later on-main ones.
    offMain |= !RunLoop::main().isMainThread();
  }
  int total() const { return ready + changed + failures; }
};

class QVAlbumDataTest : public kit_test::KitTest {
 protected:
  // Builds a fresh model, spy, device, permission, statistics and shared application each time,
  // which lets the delete test call TearDown and SetUp once per case.
  void SetUp() override {
    KitTest::SetUp();
    Device::reset();
    grantPhotoAccess();
    Statistics::resetForTesting();
    Application::resetShared();
    album = std::make_shared<QVAlbumData>();
    root = std::make_shared<RootSpy>();
  }
  void TearDown() override {
    EXPECT_FALSE(root->offMain) << "a root callback arrived off the main thread";
    // The model is dropped before the run loop idles, so main-thread work it already queued still
    // runs before statistics are reset.
    album.reset();
    RunLoop::main().runUntilIdle();
    Statistics::resetForTesting();
    KitTest::TearDown();
  }

  // Dereferences the model's library, so it is only usable once the model has one, that is after
  // initwithRootDelegate.
  PhotoStore& store() { return *album->library()->store(); }
  // Starts the model and waits for the first enumeration's answer.
  void start() {
    ASSERT_TRUE(album->initwithRootDelegate(root));
    album->initAlbums();
    // Waits for either answer, because a start without photo access answers with albumFailure
    // instead of albumDataReady.
    waitFor([&] { return root->ready + root->failures > 0; });
  }
  void waitFor(const std::function<bool()>& done) {
    // runUntil returns false when the condition never came true; EXPECT keeps the test going so
    // its later checks still report.
    EXPECT_TRUE(RunLoop::main().runUntil(done));
    settle();
  }
  // Lets the library's writes, the enumerations they cause and their hops to the main
  // thread finish.
  void settle() {
    // Three rounds, because a write on the library thread can start an enumeration whose result is
    // then handed back through the other queue and the main loop.
    for (int i = 0; i < 3; ++i) {
      drain(runOnPhotoLibraryThread);
      drain(ResourceLoaderQueue::AddTask);
    }
  }
  template <class Queue>
  static void drain(Queue addTask) {
    // The flag is set from another thread, hence atomic, and shared so it stays alive whatever the
    // order of completion.
    auto done = std::make_shared<std::atomic<bool>>(false);
    addTask([done] { *done = true; });
    RunLoop::main().runUntil([done] { return done->load(); });
    // Also runs main-thread work that tasks before the marker posted.
    RunLoop::main().runUntilIdle();
  }
  // Writes a photo through the library as the camera does (also before the start).
  void cameraWrites(Data bytes) {
    // Before the start the model has no library, so the photo is written through a newly created
    // one.
    auto library = album->library() ? album->library() : PhotoLibrary::create();
    ASSERT_FALSE(writeData(*library, std::move(bytes)).error);
    settle();
  }
  int save(const Image& image) {
    std::optional<int> result;
    album->saveImageBlock(image, [&](int r) {
      EXPECT_TRUE(RunLoop::main().isMainThread());
      result = r;
    });
    waitFor([&] { return result.has_value(); });
    // Returns -999 if the block never answered, a value no test expects.
    return result.value_or(-999);
  }
  void dropAndRescan(const std::string& folder, const std::string& name, Data bytes) {
    // dropIn puts the file into the store without going through the library, so the model only
    // sees it after rescan.
    dropIn(store(), folder, name, bytes);
    album->library()->rescan();
    settle();
  }
  std::shared_ptr<PhotoGroup> albumNamed(const std::string& name) {
    for (auto& g : album->getAlbums())
      if (g->name() == name) return g;
    return nullptr;
  }

  std::shared_ptr<QVAlbumData> album;
  std::shared_ptr<RootSpy> root;
};

TEST_F(QVAlbumDataTest, OutOfRangeAndBeforeTheFirstEnumerationNothingIsServed) {
  // Before initwithRootDelegate, albumFail is not set; after it and before any enumeration,
  // isAlbumFailure is.
  EXPECT_FALSE(album->albumFail());  // allocated, not started
  EXPECT_EQ(album->numberOfPhotos(), 0);
  ASSERT_TRUE(album->initwithRootDelegate(root));
  EXPECT_FALSE(album->initwithRootDelegate(root));
  EXPECT_TRUE(album->isAlbumFailure());

  auto checkNothingAt = [&](int index) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(album->thumbImageAtIndex(index).isEmpty());
    EXPECT_TRUE(album->aspectRatioThumbImageAtIndex(index).isEmpty());
    EXPECT_TRUE(album->imageAtIndex(index).isEmpty());
    EXPECT_TRUE(album->originalImageAtIndex(index).isEmpty());
    EXPECT_EQ(album->imageSizeAtIndex(index).width, 0);
    EXPECT_TRUE(album->imageURLsAtIndex(index).isNull());
    EXPECT_FALSE(album->isEditable(index));
    int answer = 0;
    album->deletePhotoBlock(index, [&](int r) { answer = r; });
    EXPECT_EQ(answer, -1);
  };
  // With no photos, this checks index -1.
  checkNothingAt(album->numberOfPhotos() - 1);
  EXPECT_FALSE(album->supportGetImageSize());
  EXPECT_FALSE(album->getCurrentAlbumName());

  // Written before initAlbums, so the first enumeration already holds one photo.
  cameraWrites(jpegPhoto(40, 30));
  album->initAlbums();
  waitFor([&] { return root->ready == 1; });
  ASSERT_EQ(album->numberOfPhotos(), 1);
  // With one photo, -1, 1 (the count) and 1 << 30 all lie out of range.
  for (int index : {-1, 1, 1 << 30}) checkNothingAt(index);
  EXPECT_TRUE(album->supportGetImageSize());
}

TEST_F(QVAlbumDataTest, FirstEnumerationMakesSavedPhotosCurrentAndLeavesThePhotoStreamOut) {
  // Photos in the photo stream, in a user album and in saved photos; the first enumeration lists
  // only Trip and makes saved photos current.
  dropIn(*PhotoLibrary::defaultStore(), kPhotoStreamFolder, "s.jpg", jpegPhoto(20, 20));
  dropIn(*PhotoLibrary::defaultStore(), "Trip", "t.jpg", jpegPhoto(20, 20));
  dropIn(*PhotoLibrary::defaultStore(), kSavedPhotosFolder, "a.jpg", jpegPhoto(20, 20));
  start();
  EXPECT_EQ(root->ready, 1);
  EXPECT_EQ(root->changed, 0);
  EXPECT_FALSE(album->isAlbumFailure());
  EXPECT_TRUE(album->isCurrentSystemAlbum());
  EXPECT_EQ(album->getCurrentAlbumName(), std::optional<std::string>(kSavedPhotosFolder));
  EXPECT_EQ(album->numberOfPhotos(), 1);
  ASSERT_EQ(album->getAlbums().size(), 1u);
  EXPECT_EQ(album->getAlbums()[0]->name(), "Trip");
  EXPECT_EQ(Statistics::instance().albumCount(), 1);
  EXPECT_EQ(Statistics::instance().systemPhotosCount(), 1);

  // Any later enumeration lists the photo stream among the albums.
  cameraWrites(jpegPhoto(20, 20));
  // A later enumeration reports a change, not a second ready.
  EXPECT_EQ(root->changed, 1);
  EXPECT_EQ(album->getAlbums().size(), 2u);
  EXPECT_TRUE(albumNamed(kPhotoStreamFolder));
}

TEST_F(QVAlbumDataTest, ASaveAddsTheNewestPhotoAndAFailedSaveSaysSo) {
  start();
  album->changeCurrentGroup(album->getSystemAlbum());
  int before = album->numberOfPhotos();
  // The snapshot keeps the list it was taken with, as checked after the save.
  auto held = album->snapshot();  // a reader that started before the save

  // A successful save answers 1.
  EXPECT_EQ(save(Image::filled(30, 40, {10, 200, 10, 255})), 1);
  waitFor([&] { return root->changed == 1; });
  EXPECT_EQ(root->changed, 1);
  ASSERT_EQ(album->numberOfPhotos(), before + 1);
  int newest = album->numberOfPhotos() - 1;
  EXPECT_TRUE(album->isEditable(newest));
  EXPECT_EQ(album->imageAtIndex(newest).pixelWidth(), 30);
  // The fill's green channel of 200 must still be above 150 in the thumbnail.
  EXPECT_GT(album->thumbImageAtIndex(newest).pixelAt(5, 5).g, 150);
  EXPECT_EQ(held->qvAssets.size(), size_t(before));  // it keeps the list it started with

  // The store fails its next write with this code and the save answers it; an empty Image answers
  // kPhotoErrorInvalidData; neither raises a change.
  store().failNext(PhotoStore::Operation::Write, kPhotoErrorWriteFailed);
  EXPECT_EQ(save(Image::filled(30, 40, {})), kPhotoErrorWriteFailed);
  EXPECT_EQ(save(Image()), kPhotoErrorInvalidData);
  EXPECT_EQ(root->changed, 1);
  EXPECT_EQ(album->numberOfPhotos(), before + 1);
}

TEST_F(QVAlbumDataTest, AChangeKeepsTheCurrentAlbumUnlessItWasDeleted) {
  dropIn(*PhotoLibrary::defaultStore(), "Trip", "t.jpg", jpegPhoto(20, 20));
  start();
  auto trip = albumNamed("Trip");
  ASSERT_TRUE(trip);
  album->changeCurrentGroup(trip);
  EXPECT_FALSE(album->isCurrentSystemAlbum());

  cameraWrites(jpegPhoto(20, 20));  // the saved-photos album changes
  EXPECT_EQ(root->changed, 1);
  EXPECT_EQ(album->getCurrentAlbumPid(), trip->persistentID());
  EXPECT_EQ(album->numberOfPhotos(), 1);

  dropAndRescan("Trip", "u.jpg", jpegPhoto(20, 20));  // only another album changes
  // The drop-in shows in Trip's count without a further change callback.
  EXPECT_EQ(root->changed, 1);
  EXPECT_EQ(album->numberOfPhotos(), 2);
  EXPECT_EQ(album->getCurrentAlbumPid(), trip->persistentID());

  // Deleting the current album's folder makes the model fall back to saved photos, which hold the
  // one camera photo.
  std::filesystem::remove_all(joinPath(Paths::photos(), "Trip"));
  album->library()->rescan();
  settle();
  EXPECT_TRUE(album->isCurrentSystemAlbum());
  EXPECT_EQ(album->numberOfPhotos(), 1);
  EXPECT_FALSE(albumNamed("Trip"));

  // The collage editor's way back: by id, the saved-photos album when none matches.
  dropAndRescan("Beach", "b.jpg", jpegPhoto(20, 20));
  auto beach = albumNamed("Beach");
  ASSERT_TRUE(beach);
  album->changeCurrentGroupByID(beach->persistentID());
  EXPECT_EQ(album->getCurrentAlbumName(), std::optional<std::string>("Beach"));
  EXPECT_EQ(album->numberOfPhotos(), 1);
  album->changeCurrentGroupByID(trip->persistentID());  // gone
  EXPECT_TRUE(album->isCurrentSystemAlbum());
  album->changeCurrentGroup(beach);
  album->changeCurrentGroupByID(std::nullopt);
  EXPECT_TRUE(album->isCurrentSystemAlbum());
}

// How a delete ends, seen by a caller that ignores touches from the confirmed delete
// until either the delete block or the album change ends it.
TEST_F(QVAlbumDataTest, EveryDeleteEndsTheTouchGateOnce) {
  // block is the expected delete answers (none when the change callback ends the gate); changed is
  // the expected count of change callbacks.
  struct Case {
    const char* name;
    int index;        // into [own, foreign]
    int failDelete;   // 0: none
    bool dropInToo;   // a photo arrives from outside at the same time
    bool failRescan;  // the enumeration after the delete fails
    std::optional<int> block;
    int changed;
  };
  const Case cases[] = {
      {"own photo", 0, 0, false, false, std::nullopt, 1},
      {"foreign photo", 1, 0, false, false, 0, 0},
      {"index -1", -1, 0, false, false, -1, 0},
      {"library error", 0, kPhotoErrorWriteFailed, false, false, kPhotoErrorWriteFailed, 0},
      {"count unchanged", 0, 0, true, false, 1, 0},
      {"library unreadable", 0, 0, false, true, 1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh model, store and application state.
    TearDown();
    SetUp();
    // The camera write is the editable own photo at index 0; the dropped-in file is the foreign
    // one at index 1.
    cameraWrites(jpegPhoto(20, 20));
    dropIn(*PhotoLibrary::defaultStore(), kSavedPhotosFolder, "foreign.jpg", jpegPhoto(20, 20));
    start();
    ASSERT_EQ(album->numberOfPhotos(), 2);
    ASSERT_TRUE(album->isEditable(0));
    ASSERT_FALSE(album->isEditable(1));
    if (c.failDelete) store().failNext(PhotoStore::Operation::Delete, c.failDelete);
    if (c.dropInToo) dropIn(store(), kSavedPhotosFolder, "new.jpg", jpegPhoto(20, 20));
    // Makes the enumeration that follows the delete fail with -1.
    if (c.failRescan) store().failNext(PhotoStore::Operation::Enumeration, -1);

    auto& app = Application::shared();
    // The gate may end from either side; the log check below requires that it is never ended
    // twice.
    root->onChange = [&] { app.endIgnoringInteractionEvents(); };
    app.beginIgnoringInteractionEvents();
    std::vector<int> answers;
    album->deletePhotoBlock(c.index, [&](int r) {
      answers.push_back(r);
      app.endIgnoringInteractionEvents();
    });
    waitFor([&] { return !app.isIgnoringInteractionEvents(); });
    EXPECT_FALSE(app.isIgnoringInteractionEvents());
    EXPECT_EQ(root->changed, c.changed);
    EXPECT_EQ(answers, c.block ? std::vector<int>{*c.block} : std::vector<int>{});
    EXPECT_FALSE(logContains("without a matching begin"));
    // The count is 1 after a reported delete, 0 when the enumeration failed, else 2 (with the
    // drop-in case, one photo removed and one added).
    EXPECT_EQ(album->numberOfPhotos(), c.changed ? 1 : c.failRescan ? 0 : 2);
  }
}

TEST_F(QVAlbumDataTest, DeniedAccessFailsAndALaterGrantEnumeratesAgain) {
  cameraWrites(jpegPhoto(20, 20));
  // Access is denied before the start, so the first enumeration answers with a failure.
  Permission::setStatus(Permission::Kind::PhotoLibrary, AuthorizationStatus::Denied);
  start();
  EXPECT_EQ(root->failures, 1);
  EXPECT_TRUE(album->isAlbumFailure());
  EXPECT_EQ(album->numberOfPhotos(), 0);
  EXPECT_FALSE(album->getSystemAlbum());

  // The grant is a library change: the albums come back and the pages hear it.
  Permission::setStatus(Permission::Kind::PhotoLibrary, AuthorizationStatus::Authorized);
  // After the grant the model answers ready, not changed.
  waitFor([&] { return root->ready == 1; });
  EXPECT_FALSE(album->isAlbumFailure());
  EXPECT_EQ(album->numberOfPhotos(), 1);

  // The permission notice: a denial fails at once, a grant enumerates again.
  NotificationCenter::defaultCenter().post(kAuthorizationAcquire, nullptr, Value(false));
  settle();
  EXPECT_EQ(root->failures, 2);
  EXPECT_EQ(album->numberOfPhotos(), 0);
  NotificationCenter::defaultCenter().post(kAuthorizationAcquire, nullptr, Value(true));
  waitFor([&] { return root->ready == 2; });
  EXPECT_EQ(album->numberOfPhotos(), 1);
}

TEST_F(QVAlbumDataTest, PhotosAreServedUprightWithTheirSizeAndURL) {
  // Stored 64 x 48 with EXIF 6: a portrait photo.
  dropIn(*PhotoLibrary::defaultStore(), kSavedPhotosFolder, "p.jpg",
         jpegPhoto(64, 48, ImageOrientation::Right));
  start();
  Image original = album->originalImageAtIndex(0);
  EXPECT_EQ(original.pixelWidth(), 48);
  EXPECT_EQ(original.pixelHeight(), 64);
  EXPECT_EQ(original.orientation(), ImageOrientation::Up);
  EXPECT_EQ(original.scale(), 1.0);
  EXPECT_LT(album->imageAtIndex(0).pixelWidth(), album->imageAtIndex(0).pixelHeight());
  // The size as the photo stands, so that share pictures are sized by their true shape.
  EXPECT_EQ(album->imageSizeAtIndex(0), (kit::Size{48, 64}));
  EXPECT_FALSE(album->isEditable(0));

  // The URLs are keyed by type; the JPEG entry holds the photo's address.
  std::string url = album->imageURLsAtIndex(0)["public.jpeg"].toString();
  ASSERT_FALSE(url.empty());
  std::vector<int> answers;
  // The photo's own URL answers 1; the constructed address whose id climbs out with ../ answers 0.
  for (auto& u : {url, std::string("qvphoto://asset?id=../Camera Roll/p.jpg")})
    album->CheckImageisExist(u, [&](int r) { answers.push_back(r); });
  waitFor([&] { return answers.size() == 2; });
  EXPECT_EQ(answers, (std::vector<int>{1, 0}));
}

}  // namespace
