/*
 * Tests the photo library over two storage backends, a folder on disk and an in-memory store, by
 * writing, dropping in, rescanning, deleting and looking up photos, then checking groups, change
 * notices and image sizes. The fixture builds a store and a library over it, and open() replaces
 * both; reopening the folder backend on the same path is how a test stands for a restart. The
 * fixture helpers run the main loop until the library's completion blocks have run, so each
 * assertion sees settled state. Later tests cover things only the folder backend has: the index
 * file, the thumbnail cache, links, names that are not UTF-8, and a files subclass that cuts
 * writes short to stand for a crash.
 */
#include "platform/media/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PhotoLibraryStore.h"
#include "tests/platform/media/photolibrary/PhotoFixtures.h"
#include "tests/support/TestEnv.h"

using namespace kit;
using namespace photo_test;
namespace fs = std::filesystem;

namespace {

// Chooses what open() builds: PhotoStore::atFolder over Paths::photos(), or
// PhotoStore::inMemory().
enum class Backend { Folder, Memory };

// Base fixture. Every test starts with photo access granted and a library over a folder store.
// Tests reach the store directly to drop files in, arm failures and read counters.
class PhotoLibraryTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Access is granted before the library exists, so a test's first enumeration does not wait for
    // a permission answer.
    grantPhotoAccess();
    open(Backend::Folder);
  }
  void TearDown() override {
    // The library is released before the store it was created from, the reverse of the order
    // open() builds them in.
    library.reset();
    store.reset();
    KitTest::TearDown();
  }
  void open(Backend backend) {
    // The old library goes first, so only one library from this fixture is alive over the new
    // store.
    library.reset();
    store = backend == Backend::Memory ? PhotoStore::inMemory() : PhotoStore::atFolder(Paths::photos());
    library = PhotoLibrary::create(store);
  }
  // Counts the change notices `lib` posts.
  Observation countNotices(const std::shared_ptr<PhotoLibrary>& lib, int* count) {
    // The last argument limits the count to notices whose object is this library, which lets the
    // first test count two libraries on one store separately. The caller keeps the returned
    // Observation for as long as it wants counts.
    return NotificationCenter::defaultCenter().observe(
        kPhotoLibraryChangedNotification, [count](const Notification&) { ++*count; }, lib.get());
  }
  std::shared_ptr<PhotoGroup> savedPhotos() {
    // Only the saved-photos type is asked for, and the first match is returned. With no such group
    // the result is null, so callers that dereference it rely on the group existing.
    auto groups = groupsOf(*library, kPhotoGroupSavedPhotos);
    return groups.empty() ? nullptr : groups.front();
  }
  std::shared_ptr<PhotoAsset> lookup(const std::string& url) {
    // Both blocks set done, so the wait below ends on success and on failure alike; found stays
    // null unless an asset arrives.
    bool done = false;
    std::shared_ptr<PhotoAsset> found;
    library->assetForURL(
        url,
        [&](const std::shared_ptr<PhotoAsset>& asset) {
          found = asset;
          done = true;
        },
        [&](const PhotoError&) { done = true; });
    // Drives the main loop until one of the blocks has run. A null result therefore covers both a
    // failure and a URL that matches nothing.
    RunLoop::main().runUntil([&] { return done; });
    return found;
  }

  // The same store the library was created from, so files dropped in or failures armed here are
  // the ones the library sees.
  std::shared_ptr<PhotoStore> store;
  std::shared_ptr<PhotoLibrary> library;
};

// The behaviours both backends must share.
class PhotoBackendTest : public PhotoLibraryTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    PhotoLibraryTest::SetUp();
    // The base SetUp has already opened a folder library; this reopens it with the backend under
    // test.
    open(GetParam());
  }
};

TEST_P(PhotoBackendTest, SaveAddsTheNewestPhotoWithOneNoticeFromEveryLiveLibrary) {
  // A second library over the same store stands for another client. A write through one must
  // produce a notice from each.
  auto other = PhotoLibrary::create(store);
  int notices = 0, otherNotices = 0;
  auto o1 = countNotices(library, &notices);
  auto o2 = countNotices(other, &otherNotices);
  // The first write makes sure the saved-photos group exists before it is counted. The counters
  // are zeroed afterwards, so only the second write's notices are measured.
  ASSERT_FALSE(writeData(*library, jpegPhoto(40, 30)).error);
  RunLoop::main().runUntilIdle();
  int before = savedPhotos()->numberOfAssets();
  notices = otherNotices = 0;

  auto result = writeData(*library, jpegPhoto(40, 30));
  ASSERT_FALSE(result.error);
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(otherNotices, 1);

  auto group = savedPhotos();
  // One write adds exactly one asset. The list runs from oldest to newest, so the new photo is the
  // last entry, and it is editable because this program wrote it.
  EXPECT_EQ(group->numberOfAssets(), before + 1);
  auto assets = group->assets();
  ASSERT_EQ(int(assets.size()), before + 1);
  EXPECT_EQ(assets.back()->url(), result.url);
  EXPECT_TRUE(assets.back()->isEditable());
  EXPECT_EQ(group->name(), kSavedPhotosFolder);
}

TEST_P(PhotoBackendTest, FilesDroppedInAreAdoptedAsNotEditableAndFoldersBecomeAlbums) {
  ASSERT_FALSE(writeData(*library, jpegPhoto(40, 30)).error);
  // Lists once before anything is dropped in, so the rescan below is what finds the new files, and
  // the observer counts only that rescan.
  groupsOf(*library);
  int notices = 0;
  auto observation = countNotices(library, &notices);

  // Six files are dropped in. The expectations below find only two more photos in the saved-photos
  // group: the two .jpg/.JPG files. The text file and the dot-prefixed file are not adopted.
  dropIn(*store, kSavedPhotosFolder, "later.jpg", jpegPhoto(20, 20), 2e9);
  dropIn(*store, kSavedPhotosFolder, "earlier.JPG", jpegPhoto(20, 20), 1e9);
  dropIn(*store, kSavedPhotosFolder, "notes.txt", Data{'h', 'i'});
  dropIn(*store, kSavedPhotosFolder, ".hidden.jpg", jpegPhoto(20, 20));
  // A folder the library has not seen before; after the rescan it lists as an album group.
  dropIn(*store, "Trip", "a.png", encodePNG(Image::filled(8, 8, {1, 2, 3, 255})));
  dropIn(*store, kPhotoStreamFolder, "s.jpg", jpegPhoto(20, 20));

  // rescan() reports whether it found anything new. All six drop-ins together still cause a single
  // change notice.
  EXPECT_TRUE(library->rescan());
  EXPECT_FALSE(library->rescan());  // nothing new the second time
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(notices, 1);

  auto assets = savedPhotos()->assets();
  ASSERT_EQ(assets.size(), 3u);
  // Index 0 is the photo this program wrote; the two adopted files follow and are not editable.
  EXPECT_TRUE(assets[0]->isEditable());
  EXPECT_FALSE(assets[1]->isEditable());
  EXPECT_FALSE(assets[2]->isEditable());
  if (GetParam() == Backend::Memory) {  // disk files carry the real time they were made
    EXPECT_EQ(assets[1]->url().substr(assets[1]->url().size() - 3), "jpg");
    // Two dropped-in files with identical bytes still get different persistent IDs.
    EXPECT_NE(assets[1]->persistentID(), assets[2]->persistentID());
  }

  auto groups = groupsOf(*library);
  // Three groups: saved photos first, then the photo-stream folder with its own type, then the
  // dropped-in album. The type mask passed to groupsOf filters this list to the one album.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->type(), kPhotoGroupSavedPhotos);
  EXPECT_EQ(groups[1]->name(), kPhotoStreamFolder);
  EXPECT_EQ(groups[1]->type(), kPhotoGroupPhotoStream);
  EXPECT_EQ(groups[2]->name(), "Trip");
  EXPECT_EQ(groups[2]->type(), kPhotoGroupAlbum);
  // A PNG photo's urls() map holds its own URL under the "public.png" key.
  EXPECT_EQ(groups[2]->assets().front()->urls()["public.png"].toString(),
            groups[2]->assets().front()->url());
  EXPECT_EQ(groupsOf(*library, kPhotoGroupAlbum).size(), 1u);
}

TEST_P(PhotoBackendTest, DeletesOnlyThePhotosItWrote) {
  ASSERT_FALSE(writeData(*library, jpegPhoto(40, 30)).error);
  // The photo dropped in is adopted by the rescan as not editable. The list then holds the
  // program's photo at index 0 and the foreign one at index 1.
  dropIn(*store, kSavedPhotosFolder, "foreign.jpg", jpegPhoto(20, 20));
  library->rescan();
  RunLoop::main().runUntilIdle();
  auto assets = savedPhotos()->assets();
  ASSERT_EQ(assets.size(), 2u);
  int notices = 0;
  auto observation = countNotices(library, &notices);

  // Deleting a photo the program did not write is refused with kPhotoErrorNotEditable. No notice
  // is posted and the count stays at 2.
  auto refused = deleteAsset(*library, assets[1]);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, kPhotoErrorNotEditable);
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(savedPhotos()->numberOfAssets(), 2);

  // An empty result from deleteAsset means success. The group shrinks to 1, a notice is posted,
  // and the URL no longer resolves.
  EXPECT_FALSE(deleteAsset(*library, assets[0]));
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(savedPhotos()->numberOfAssets(), 1);
  EXPECT_FALSE(lookup(assets[0]->url()));
  EXPECT_TRUE(assets[0]->thumbnail().isEmpty());  // a deleted photo reads as nothing

  // Deleting the same asset a second time fails with kPhotoErrorDataUnavailable instead of
  // succeeding quietly.
  auto again = deleteAsset(*library, assets[0]);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->code, kPhotoErrorDataUnavailable);
}

// A photo removed from outside, not yet noticed, keeps its name in the index: a new
// photo must not take that name, or the next rescan would give it the old identity.
TEST_P(PhotoBackendTest, ANewPhotoNeverTakesTheNameOfAPhotoStillInTheIndex) {
  ASSERT_FALSE(writeData(*library, jpegPhoto(20, 20)).error);  // IMG_0001
  // The next name in sequence is taken by a foreign file that the rescan puts into the index.
  dropIn(*store, kSavedPhotosFolder, "IMG_0002.jpg", jpegPhoto(20, 20));
  library->rescan();
  // Removing the file behind the library's back leaves its entry in the index until the next
  // rescan.
  ASSERT_TRUE(store->files().remove(kSavedPhotosFolder, "IMG_0002.jpg"));

  // The new write has to pick a name other than IMG_0002. The check is that after the rescan the
  // newest asset carries this URL, is editable and is 30 wide. The count of 2 is the first write
  // plus this one, with the removed file gone.
  auto url = writeData(*library, jpegPhoto(30, 20)).url;
  ASSERT_FALSE(url.empty());
  library->rescan();
  auto newest = savedPhotos()->assets().back();
  EXPECT_EQ(newest->url(), url);
  EXPECT_TRUE(newest->isEditable());
  EXPECT_EQ(newest->dimensions().width, 30);
  EXPECT_EQ(savedPhotos()->numberOfAssets(), 2);
}

TEST_P(PhotoBackendTest, AssetURLsResolveOnlyByTheirIDInTheIndex) {
  auto url = writeData(*library, jpegPhoto(40, 30)).url;
  // A URL returned by a write resolves back to an asset with the same URL. That asset's persistent
  // ID is used to build the bad variants below.
  auto asset = lookup(url);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->url(), url);
  std::string id = asset->persistentID();

  // Each of these must resolve to nothing. They put path pieces into the id or the extension,
  // repeat the id, add unknown keys, use a path instead of a query, or name a file directly.
  const std::string bad[] = {
      "qvphoto://asset?id=../Camera Roll/IMG_0001.jpg",
      "qvphoto://asset?id=" + id + "/../../etc/passwd",
      "qvphoto://asset?id=..&ext=jpg",
      "qvphoto://asset/../Camera Roll/IMG_0001.jpg",
      "qvphoto://asset?file=IMG_0001.jpg",
      "qvphoto://asset?id=" + id + "&id=" + id,
      "qvphoto://asset?id=" + id + "&ext=../x",
      "qvphoto://asset?id=" + id + "&path=/tmp",
      "file://" + Paths::photos() + "/Camera Roll/IMG_0001.jpg",
      Paths::photos() + "/Camera Roll/IMG_0001.jpg",
      "qvphoto://asset?id=00000000-0000-0000-0000-000000000000&ext=jpg",
      "",
  };
  // The URL is streamed into the failure message, so a failing case names itself.
  for (auto& u : bad) EXPECT_FALSE(lookup(u)) << u;
}

TEST_P(PhotoBackendTest, TestHooksFailTheNextOperationOnly) {
  // failNext arms a failure for one operation only. The write after it succeeds, and the failed
  // write returns an empty URL.
  store->failNext(PhotoStore::Operation::Write, kPhotoErrorWriteFailed);
  auto failed = writeData(*library, jpegPhoto(10, 10));
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->code, kPhotoErrorWriteFailed);
  EXPECT_TRUE(failed.url.empty());
  EXPECT_FALSE(writeData(*library, jpegPhoto(10, 10)).error);

  // An armed enumeration failure passes its code to the failure block. With access already
  // granted, both blocks run before the call returns, which is why the count is checked right
  // after.
  store->failNext(PhotoStore::Operation::Enumeration, -1);
  int failures = 0;
  library->enumerateGroupsWithTypes(
      kPhotoGroupAll, [](const std::shared_ptr<PhotoGroup>&, bool*) { ADD_FAILURE(); },
      [&](const PhotoError& e) { failures += e.code == -1; });
  EXPECT_EQ(failures, 1);

  auto asset = savedPhotos()->assets().back();
  // The delete fails with the armed code. A second delete of the same asset then succeeds, which
  // shows the failed attempt left the photo in place.
  store->failNext(PhotoStore::Operation::Delete, -7);
  auto error = deleteAsset(*library, asset);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, -7);
  EXPECT_FALSE(deleteAsset(*library, asset));

  // Bytes that do not decode as an image are rejected with kPhotoErrorInvalidData, whether or not
  // any failure is armed.
  auto invalid = writeData(*library, Data{1, 2, 3});
  ASSERT_TRUE(invalid.error);
  EXPECT_EQ(invalid.error->code, kPhotoErrorInvalidData);
}

// Each parameterised test runs once per backend. The name generator adds Folder or Memory to the
// test names.
INSTANTIATE_TEST_SUITE_P(Backends, PhotoBackendTest, ::testing::Values(Backend::Folder, Backend::Memory),
                         [](const auto& info) {
                           return info.param == Backend::Folder ? std::string("Folder")
                                                                : std::string("Memory");
                         });

// ---------------------------------------------------------------- images

struct SizeCase {
  // Stored pixel size, and the orientation the photo is tagged and written with.
  int width, height;
  ImageOrientation orientation;
  // The expected sizes come from turning the image upright and scaling it so its long side is at
  // most 960 (full screen) or 256 (aspect thumbnail), never enlarging. For example, 3264x2448
  // tagged Right is 2448x3264 upright, which becomes 720x960 and 192x256.
  int screenW, screenH;  // full-screen image
  int aspectW, aspectH;  // aspect thumbnail
};

// A big album folder is listed again only when it changed; files that come or go from
// outside are still found, also after a scan that trusted the folder's stamp.
TEST_F(PhotoLibraryTest, AnUnchangedFolderIsTrustedAndOutsideChangesAreStillFound) {
  // Only the folder backend is used here, because the test relies on the folder's modification
  // time.
  dropIn(*store, kSavedPhotosFolder, "a.jpg", jpegPhoto(20, 20));
  std::string dir = joinPath(Paths::photos(), kSavedPhotosFolder);
  // Far enough in the past that the stamp is trusted.
  auto backdate = [&] {
    // Sets both the access and the modification time of the album folder to 1e9 seconds after the
    // epoch.
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), old, 0), 0);
  };
  backdate();
  library->rescan();
  // After one listing of an old, unchanged folder, a second rescan finds nothing.
  EXPECT_FALSE(library->rescan());
  EXPECT_EQ(savedPhotos()->numberOfAssets(), 1);

  // Adding a file updates the folder's time, so the trusted stamp no longer matches and the folder
  // is listed again.
  dropIn(*store, kSavedPhotosFolder, "b.jpg", jpegPhoto(20, 20));
  EXPECT_TRUE(library->rescan());
  EXPECT_EQ(savedPhotos()->numberOfAssets(), 2);

  backdate();
  library->rescan();
  EXPECT_FALSE(library->rescan());
  // A removal also changes the folder's time. The count drops to 1, leaving only b.jpg.
  ASSERT_TRUE(removeFile(joinPath(dir, "a.jpg")));
  EXPECT_TRUE(library->rescan());
  EXPECT_EQ(savedPhotos()->numberOfAssets(), 1);

  // A change made within the same clock tick as a listing is not missed either: a
  // fresh folder's stamp is never trusted.
  dropIn(*store, kSavedPhotosFolder, "c.jpg", jpegPhoto(20, 20));
  // Here the folder is not backdated, so its fresh stamp is never trusted. Both c.jpg and d.jpg
  // are found, which makes 3 with b.jpg.
  EXPECT_TRUE(library->rescan());
  dropIn(*store, kSavedPhotosFolder, "d.jpg", jpegPhoto(20, 20));
  EXPECT_TRUE(library->rescan());
  EXPECT_EQ(savedPhotos()->numberOfAssets(), 3);
}

// The square thumbnail is always kThumbnailSide on each side. dimensions() reports the stored
// size, not the turned one, and the orientation comes back as written.
TEST_F(PhotoLibraryTest, ImageSizesAreUprightAndBoundedWithoutUpscaling) {
  const SizeCase cases[] = {
      {2448, 3264, ImageOrientation::Up, 720, 960, 192, 256},
      {3264, 2448, ImageOrientation::Right, 720, 960, 192, 256},  // EXIF 6
      {3264, 2448, ImageOrientation::Up, 960, 720, 256, 192},
      {640, 480, ImageOrientation::Up, 640, 480, 256, 192},
      {200, 100, ImageOrientation::Left, 100, 200, 100, 200},  // smaller than every bound
      {4000, 500, ImageOrientation::Up, 960, 120, 256, 32},
  };
  for (auto& c : cases) {
    // The orientation is given twice: in the JPEG's tag and as the writer's explicit argument.
    ASSERT_FALSE(writeData(*library, jpegPhoto(c.width, c.height), c.orientation).error);
    auto asset = savedPhotos()->assets().back();
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Image screen = asset->fullScreenImage();
    EXPECT_EQ(screen.pixelWidth(), c.screenW);
    EXPECT_EQ(screen.pixelHeight(), c.screenH);
    EXPECT_EQ(screen.orientation(), ImageOrientation::Up);
    Image aspect = asset->aspectRatioThumbnail();
    EXPECT_EQ(aspect.pixelWidth(), c.aspectW);
    EXPECT_EQ(aspect.pixelHeight(), c.aspectH);
    Image square = asset->thumbnail();
    EXPECT_EQ(square.pixelWidth(), PhotoAsset::kThumbnailSide);
    EXPECT_EQ(square.pixelHeight(), PhotoAsset::kThumbnailSide);
    EXPECT_EQ(asset->dimensions().width, c.width);
    EXPECT_EQ(asset->dimensions().height, c.height);
    EXPECT_EQ(asset->orientation(), c.orientation);
  }
}

TEST_F(PhotoLibraryTest, AnExifSixPhotoIsTurnedEverywhereButInItsFullResolutionImage) {
  // Stored landscape, left half red; EXIF 6 shows it turned clockwise: red on top.
  dropIn(*store, kSavedPhotosFolder, "side.jpg", jpegPhoto(64, 48, ImageOrientation::Right));
  library->rescan();
  auto asset = savedPhotos()->assets().back();
  // A file dropped in is adopted, so it is not editable, and its EXIF orientation is read as
  // Right.
  EXPECT_FALSE(asset->isEditable());
  EXPECT_EQ(asset->orientation(), ImageOrientation::Right);

  // The full-resolution image keeps the stored pixels, 64x48, and is tagged Up, so it is not
  // turned.
  Image full = asset->fullResolutionImage();
  EXPECT_EQ(full.pixelWidth(), 64);
  EXPECT_EQ(full.pixelHeight(), 48);
  EXPECT_EQ(full.orientation(), ImageOrientation::Up);
  // Pixel (2, 24) is at the middle of the stored image's left edge.
  EXPECT_GT(full.pixelAt(2, 24).r, 150);  // stored: red on the left

  // Every other derived image is turned upright: portrait or square, with the red half at the top
  // and the blue half at the bottom.
  for (const Image& upright : {asset->fullScreenImage(), asset->thumbnail(), asset->aspectRatioThumbnail()}) {
    EXPECT_LE(upright.pixelWidth(), upright.pixelHeight());
    int w = upright.pixelWidth(), h = upright.pixelHeight();
    EXPECT_GT(upright.pixelAt(w / 2, 2).r, 150) << w << "x" << h;      // top red
    EXPECT_GT(upright.pixelAt(w / 2, h - 3).b, 150) << w << "x" << h;  // bottom blue
  }
}

// The image writer keeps the image's orientation: the stored bitmap is written as it is
// and shown turned, as for a JPEG written with an EXIF orientation.
TEST_F(PhotoLibraryTest, AnImageIsWrittenWithItsOrientation) {
  auto stored = decodeImage(jpegPhoto(64, 48));  // left half red
  std::optional<WriteResult> result;
  // The image carries Right and the orientation argument is Right as well. The stored bitmap stays
  // 64 wide and only its display is turned.
  library->writeImageToSavedPhotosAlbum(
      stored.withOrientation(ImageOrientation::Right), ImageOrientation::Right,
      [&](const std::string& url, const std::optional<PhotoError>& error) {
        result = WriteResult{url, error};
      });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }));
  ASSERT_FALSE(result->error);

  auto asset = lookup(result->url);
  ASSERT_TRUE(asset);
  EXPECT_TRUE(asset->isEditable());
  EXPECT_EQ(asset->orientation(), ImageOrientation::Right);
  EXPECT_EQ(asset->dimensions().width, 64);
  Image screen = asset->fullScreenImage();
  // Upright, the 64x48 bitmap is shown at 48x64, so the red left half ends up at the top.
  EXPECT_EQ(screen.pixelWidth(), 48);
  EXPECT_EQ(screen.pixelHeight(), 64);
  EXPECT_GT(screen.pixelAt(24, 2).r, 150);  // red on top

  result.reset();
  // An empty Image cannot be encoded. The error code is kPhotoErrorInvalidData, and the message is
  // passed through from the encoder.
  library->writeImageToSavedPhotosAlbum(Image(), ImageOrientation::Up,
                                        [&](const std::string& url, const std::optional<PhotoError>& error) {
                                          result = WriteResult{url, error};
                                        });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(result->error);
  EXPECT_EQ(result->error->code, kPhotoErrorInvalidData);
  EXPECT_EQ(result->error->message, "JPEG: empty image");  // the encoder's own words
}

// ---------------------------------------------------------------- index and cache

TEST_F(PhotoLibraryTest, IdsAndWritersSurviveARestartAndAnUnreadableIndexLosesNoPhoto) {
  // The write records its orientation and the writer in the index. The album's group IDs are
  // collected so they can be compared after a restart.
  auto url = writeData(*library, jpegPhoto(40, 30), ImageOrientation::Left).url;
  dropIn(*store, "Trip", "t.jpg", jpegPhoto(20, 20));
  library->rescan();
  std::vector<std::string> groupIDs;
  for (auto& g : groupsOf(*library)) groupIDs.push_back(g->persistentID());

  open(Backend::Folder);  // a new process: a fresh store on the same folder
  std::vector<std::string> again;
  for (auto& g : groupsOf(*library)) again.push_back(g->persistentID());
  EXPECT_EQ(again, groupIDs);
  // After the restart the photo is still the program's own and keeps Left, both of which come only
  // from the index.
  auto mine = lookup(url);
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->isEditable());
  EXPECT_EQ(mine->orientation(), ImageOrientation::Left);

  // Both objects are dropped first, so nothing writes the index again before it is replaced with
  // text that is not JSON.
  library.reset();
  store.reset();
  ASSERT_TRUE(writeFileAtomic(Paths::photos() + "/.library.json", std::string("{not json")));
  open(Backend::Folder);
  // The photo is found again by listing the folder, but whether the program wrote it is lost along
  // with the index.
  auto assets = savedPhotos()->assets();
  EXPECT_TRUE(logContains("index is unreadable"));
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_FALSE(assets[0]->isEditable());  // writer unknown now, but the photo is there
  bool keptAside = false;
  for (auto& e : fs::directory_iterator(Paths::photos()))
    keptAside |= e.path().filename().string().rfind(".library.json.unreadable", 0) == 0;
  EXPECT_TRUE(keptAside);
}

TEST_F(PhotoLibraryTest, ThumbnailsAreMadeOnceAndKeptAcrossRestarts) {
  ASSERT_FALSE(writeData(*library, jpegPhoto(400, 300)).error);
  auto asset = savedPhotos()->assets().back();
  Image first = asset->thumbnail();
  // A second call returns an image that shares pixels with the first, so the thumbnail was made
  // once.
  EXPECT_TRUE(asset->thumbnail().sharesPixelsWith(first));
  savedPhotos()->posterImage();
  // Asking for the group's poster image makes no further derived image; the counter is still 1.
  EXPECT_EQ(store->derivedImagesMade(), 1);
  // The preview of the photo's shape: a look at the caches never reads the photo; the
  // full-screen image makes it on its way, and is itself kept for the next ask.
  EXPECT_TRUE(asset->cachedAspectRatioThumbnail().isEmpty());
  Image screen = asset->fullScreenImage();
  EXPECT_TRUE(asset->fullScreenImage().sharesPixelsWith(screen));
  // The aspect thumbnail is a by-product of the full-screen image. 400x300 scaled to a long side
  // of 256 gives 256x192.
  EXPECT_EQ(asset->cachedAspectRatioThumbnail().size(), (Size{256, 192}));
  // The count of 2 is the square thumbnail plus the full-screen image. The second full-screen
  // request came from memory.
  EXPECT_EQ(store->derivedImagesMade(), 2);

  settleLibrary();  // the cache files are written on the library's thread
  // The reopened store's counter reads 0 below, so both images now come from the cache files
  // written before the restart.
  open(Backend::Folder);
  Image cached = savedPhotos()->assets().back()->thumbnail();
  EXPECT_EQ(cached.pixelWidth(), PhotoAsset::kThumbnailSide);
  EXPECT_FALSE(savedPhotos()->assets().back()->cachedAspectRatioThumbnail().isEmpty());
  EXPECT_EQ(store->derivedImagesMade(), 0);  // read from the cache folder
}

// Nothing outside the root is read, written or removed through a link or a crafted
// index entry. Every way in is laid out before the library first looks.
TEST_F(PhotoLibraryTest, LinksAndCraftedIndexEntriesNeverReachOutsideTheRoot) {
  // Only the folder backend is used. Everything outside the root lives under Paths::home().
  const std::string root = Paths::photos(), outside = joinPath(Paths::home(), "outside");
  const Data secret = jpegPhoto(20, 20);
  ASSERT_TRUE(writeFileAtomic(joinPath(outside, "secret.jpg"), secret));
  ASSERT_TRUE(makeDirectories(joinPath(root, "Real")));
  // The saved-photos folder, an album and the thumbnail cache folder are links to the outside
  // directory. A file link sits inside the real album Real.
  fs::create_directory_symlink(outside, joinPath(root, kSavedPhotosFolder));
  fs::create_directory_symlink(outside, joinPath(root, "Trip"));
  fs::create_directory_symlink(outside, joinPath(root, ".thumbnails"));
  fs::create_symlink(joinPath(outside, "secret.jpg"), joinPath(root, "Real/link.jpg"));
  ASSERT_TRUE(writeFileAtomic(joinPath(root, "Real/mine.jpg"), jpegPhoto(20, 20)));
  const std::string id1 = newPhotoPersistentID(), id2 = newPhotoPersistentID(),
                    id3 = newPhotoPersistentID(), id4 = newPhotoPersistentID(),
                    id5 = newPhotoPersistentID();
  // A crafted index lists an album folder and an asset file whose paths climb out of the root,
  // each marked as the program's own.
  std::string index = R"({"albums":[
      {"id":")" + id1 + R"(","folder":"../home/outside","assets":[{"id":")" + id2 +
                      R"(","file":"secret.jpg","own":true}]},
      {"id":")" + id3 + R"(","folder":"Real","assets":[
        {"id":")" + id4 + R"(","file":"../../home/outside/secret.jpg","own":true},
        {"id":")" + id5 + R"(","file":"mine.jpg","own":true}]}]})";
  ASSERT_TRUE(writeFileAtomic(joinPath(root, ".library.json"), index));
  open(Backend::Folder);

  auto groups = groupsOf(*library);
  std::vector<std::string> names;
  for (auto& g : groups) names.push_back(g->name());
  // Only the saved-photos group and Real are listed. The linked album and the crafted album do not
  // appear.
  EXPECT_EQ(names, (std::vector<std::string>{kSavedPhotosFolder, "Real"}));
  EXPECT_EQ(groups[0]->numberOfAssets(), 0);  // the linked saved-photos folder is not read
  auto real = groups[1]->assets();
  // Real holds only mine.jpg under id5. Both the linked file and the crafted entry are dropped.
  ASSERT_EQ(real.size(), 1u);
  EXPECT_EQ(real[0]->persistentID(), id5);
  // The IDs of the dropped entries do not resolve.
  for (auto& id : {id2, id4}) EXPECT_FALSE(lookup("qvphoto://asset?id=" + id + "&ext=jpg"));

  // A write fails with kPhotoErrorWriteFailed because the saved-photos folder is a link.
  auto write = writeData(*library, jpegPhoto(10, 10));
  ASSERT_TRUE(write.error);
  EXPECT_EQ(write.error->code, kPhotoErrorWriteFailed);
  // Makes a thumbnail while the cache folder is a link. settleLibrary waits for the cache write,
  // so the check of the outside directory at the end sees its result.
  real[0]->thumbnail();
  settleLibrary();

  // A listed photo swapped for a link afterwards reads as nothing; deleting it removes
  // the link only.
  fs::remove(joinPath(root, "Real/mine.jpg"));
  fs::create_symlink(joinPath(outside, "secret.jpg"), joinPath(root, "Real/mine.jpg"));
  // Once the file is a link, reading it yields an empty image, both at full resolution and at
  // full-screen size.
  EXPECT_TRUE(real[0]->fullResolutionImage().isEmpty());
  EXPECT_TRUE(real[0]->fullScreenImage().isEmpty());
  fs::rename(joinPath(root, "Real/mine.jpg"), joinPath(root, "Real/link"));
  // A named pipe now has the photo's name. It is removed again afterwards and the link put back,
  // so the delete below acts on the link.
  ASSERT_EQ(::mkfifo(joinPath(root, "Real/mine.jpg").c_str(), 0600), 0);
  EXPECT_TRUE(real[0]->fullResolutionImage().isEmpty());  // a pipe: no hang, nothing read
  fs::remove(joinPath(root, "Real/mine.jpg"));
  fs::rename(joinPath(root, "Real/link"), joinPath(root, "Real/mine.jpg"));
  // The delete succeeds, and the link itself is gone; symlink_status inspects the link rather than
  // its target.
  EXPECT_FALSE(deleteAsset(*library, real[0]));
  EXPECT_FALSE(fs::exists(fs::symlink_status(joinPath(root, "Real/mine.jpg"))));

  std::vector<std::string> left;
  // The outside directory still holds only secret.jpg with unchanged bytes, so nothing was written
  // into it or removed from it.
  for (auto& e : fs::directory_iterator(outside)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"secret.jpg"});
  EXPECT_EQ(readFile(joinPath(outside, "secret.jpg")), std::optional<Data>(secret));
}

// An index whose entries carry the wrong kinds of values is read like an unreadable one
// entry by entry: the good entries stay, the program goes on.
TEST_F(PhotoLibraryTest, AnIndexWithWrongValueTypesKeepsItsGoodEntries) {
  const std::string root = Paths::photos();
  ASSERT_TRUE(writeFileAtomic(joinPath(root, "Camera Roll/a.jpg"), jpegPhoto(20, 20)));
  ASSERT_TRUE(writeFileAtomic(joinPath(root, "Camera Roll/b.jpg"), jpegPhoto(20, 20)));
  const std::string album = newPhotoPersistentID(), a = newPhotoPersistentID(),
                    b = newPhotoPersistentID();
  // nextNumber is a string, a has a text orientation and an oversized width, and b's own flag is a
  // string. Of the last two entries, one has a numeric id and the other reuses the album's id with
  // an array as its file. The second album's folder is a number.
  std::string index = R"({"nextNumber":"7","albums":[{"id":")" + album +
                      R"(","folder":"Camera Roll","assets":[
        {"id":")" + a + R"(","file":"a.jpg","own":true,"orientation":"six","width":1e40},
        {"id":")" + b + R"(","file":"b.jpg","own":"yes"},
        {"id":5,"file":"c.jpg"}, {"id":")" + album + R"(","file":["x"]}]},
      {"id":")" + newPhotoPersistentID() + R"(","folder":7}]})";
  ASSERT_TRUE(writeFileAtomic(joinPath(root, ".library.json"), index));
  open(Backend::Folder);

  auto saved = savedPhotos();
  ASSERT_TRUE(saved);
  // The album keeps its ID from the index, although the index has wrong values elsewhere.
  EXPECT_EQ(saved->persistentID(), album);
  auto assets = saved->assets();
  ASSERT_EQ(assets.size(), 2u);
  EXPECT_EQ(assets[0]->persistentID(), a);
  EXPECT_TRUE(assets[0]->isEditable());
  // a keeps its ID and its own flag. Its unusable width is ignored and taken from the 20-pixel
  // file instead.
  EXPECT_EQ(assets[0]->dimensions().width, 20);  // learnt from the file again
  EXPECT_EQ(assets[1]->persistentID(), b);
  // b keeps its ID but is not editable, since its own flag is not a boolean. The two malformed
  // entries are dropped.
  EXPECT_FALSE(assets[1]->isEditable());
}

// Names are bytes: a photo and an album folder whose names are not UTF-8 (an old disk,
// a camera) are listed, shown with U+FFFD, keep their identity across restarts through
// the index, and the program's own such photo can be deleted.
TEST_F(PhotoLibraryTest, NamesThatAreNotUtf8AreKeptShownAndDeletedWithoutStoppingTheProgram) {
  // The names contain raw bytes. They are written straight to disk through the folder backend.
  const std::string root = Paths::photos(), bad = "bad\xFF\xFE.jpg", album = "Alb\xE9";
  ASSERT_TRUE(writeFileAtomic(joinPath(root, "Camera Roll/" + bad), jpegPhoto(40, 30)));
  ASSERT_TRUE(writeFileAtomic(joinPath(root, album + "/caf\xE9.png"),
                              encodePNG(Image::filled(8, 8, {1, 2, 3, 255}))));
  open(Backend::Folder);
  // Each group contributes a line of its name and ID, followed by the IDs of its assets.
  auto ids = [&] {
    std::vector<std::string> out;
    for (auto& g : groupsOf(*library)) {
      out.push_back(g->name() + " " + g->persistentID());
      for (auto& a : g->assets()) out.push_back(a->persistentID());
    }
    return out;
  };
  auto first = ids();
  // Four lines: two groups, each with one asset. first[2] is the album's line, and its name shows
  // U+FFFD.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[2].substr(0, first[2].find(' ')), "Alb\uFFFD");
  // The PNG in the album still gives a thumbnail of full size, and its URL appears under the
  // "public.png" key.
  auto shown = groupsOf(*library)[1]->assets()[0];
  EXPECT_EQ(shown->thumbnail().pixelWidth(), PhotoAsset::kThumbnailSide);
  EXPECT_EQ(shown->urls()["public.png"].toString(), shown->url());
  auto index = readFile(joinPath(root, ".library.json"));
  ASSERT_TRUE(index);
  // The index written with these names still parses as JSON.
  ASSERT_TRUE(valueFromJson(std::string(index->begin(), index->end())));

  open(Backend::Folder);  // a restart reads the escaped names back to the same files
  EXPECT_EQ(ids(), first);

  // Had the program written it, the photo could be deleted through its escaped name.
  library.reset();
  store.reset();
  std::string text(index->begin(), index->end());
  auto own = text.find(R"("own":false)");
  ASSERT_NE(own, std::string::npos);
  // 11 is the length of "own":false. Only its first occurrence is replaced, and the assertions
  // below expect it to belong to the saved-photos photo.
  text.replace(own, 11, R"("own":true)");
  ASSERT_TRUE(writeFileAtomic(joinPath(root, ".library.json"), text));
  open(Backend::Folder);
  auto photo = savedPhotos()->assets().at(0);
  EXPECT_FALSE(photo->fullScreenImage().isEmpty());
  ASSERT_TRUE(photo->isEditable());
  EXPECT_FALSE(deleteAsset(*library, photo));
  // The delete removes the file with the original raw-byte name, and the group is left empty.
  EXPECT_FALSE(fs::exists(joinPath(root, "Camera Roll/" + bad)));
  EXPECT_EQ(savedPhotos()->numberOfAssets(), 0);
}

// ---------------------------------------------------------------- access

TEST_F(PhotoLibraryTest, WithoutAccessTheFailureBlockRunsAndWritesAreRefused) {
  // With access denied, the enumeration calls its failure block once with kPhotoErrorAccessDenied
  // and lists no group.
  Permission::setStatus(Permission::Kind::PhotoLibrary, AuthorizationStatus::Denied);
  int groups = 0, failures = 0;
  library->enumerateGroupsWithTypes(
      kPhotoGroupAll, [&](const std::shared_ptr<PhotoGroup>&, bool*) { ++groups; },
      [&](const PhotoError& e) { failures += e.code == kPhotoErrorAccessDenied; });
  EXPECT_EQ(groups, 0);
  EXPECT_EQ(failures, 1);
  // Writes are refused with the same code.
  auto write = writeData(*library, jpegPhoto(10, 10));
  ASSERT_TRUE(write.error);
  EXPECT_EQ(write.error->code, kPhotoErrorAccessDenied);

  // A change of access is a change of the library.
  int notices = 0;
  auto observation = countNotices(library, &notices);
  // Switching to Authorized produces exactly one notice from the library.
  Permission::setStatus(Permission::Kind::PhotoLibrary, AuthorizationStatus::Authorized);
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(notices, 1);
}

TEST_F(PhotoLibraryTest, AnUnansweredQuestionIsAskedAndTheEnumerationWaitsForTheAnswer) {
  struct Case {
    AuthorizationStatus answer;
    int groups, failures;
  };
  for (auto c : {Case{AuthorizationStatus::Authorized, 1, 0}, Case{AuthorizationStatus::Denied, 0, 1}}) {
    // Removing the stored answers and resetting leaves the question unanswered. setRequestAnswer
    // sets what the request will answer.
    removeFile(joinPath(Paths::home(), "permissions.plist"));  // never answered
    Permission::reset();
    Permission::setRequestAnswer(Permission::Kind::PhotoLibrary, c.answer);
    std::atomic<int> groups{0}, ends{0}, failures{0};
    library->enumerateGroupsWithTypes(
        kPhotoGroupAll,
        [&](const std::shared_ptr<PhotoGroup>& g, bool*) { g ? ++groups : ++ends; },
        [&](const PhotoError&) { ++failures; });
    // Checked right after the call: neither block has run before the answer arrives.
    EXPECT_EQ(groups + failures, 0);  // nothing before the answer
    // The loop runs until the end marker, a null group, or a failure arrives. Authorized yields
    // the one saved-photos group and no failure; Denied yields a single failure and no group.
    RunLoop::main().runUntil([&] { return ends + failures > 0; });
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(failures, c.failures);
  }
}

}  // namespace

namespace {

// Folder files whose second photo write is cut by a crash at a chosen step: nothing
// written after that point reaches the disk.
class DyingPhotoFiles : public DiskPhotoFiles {
 public:
  // Where the second photo write dies: before anything is written, halfway with a leftover
  // temporary file, or after the photo file is complete.
  enum class Death { BeforePhoto, InsidePhoto, AfterPhoto };
  DyingPhotoFiles(std::string root, Death death) : DiskPhotoFiles(std::move(root)), death_(death) {}
  // The first write call passes through. The second sets dead_ and fails unless death is
  // AfterPhoto. Every write after that fails.
  bool write(const std::string& folder, const std::string& name, const Data& bytes) override {
    if (dead_) return false;
    if (photos_++ == 0) return DiskPhotoFiles::write(folder, name, bytes);
    dead_ = true;
    if (death_ == Death::InsidePhoto) {
      // The temporary file of a writer killed halfway (its lock died with it).
      std::ofstream(joinPath(joinPath(root(), folder), name + ".tmp4711")) << "half a photo";
      return false;
    }
    return death_ == Death::AfterPhoto && DiskPhotoFiles::write(folder, name, bytes);
  }
  // Once dead, index writes fail as well, so the index never records the second photo.
  bool writeIndex(const Data& bytes) override { return !dead_ && DiskPhotoFiles::writeIndex(bytes); }

 private:
  Death death_;
  // Counts write calls. Only the first one reaches the disk without being cut.
  int photos_ = 0;
  bool dead_ = false;
};

TEST_F(PhotoLibraryTest, ACrashWhileSavingNeitherDisownsThePhotoNorListsAMissingOneNorLeavesTemporaries) {
  using Death = DyingPhotoFiles::Death;
  for (Death death : {Death::BeforePhoto, Death::InsidePhoto, Death::AfterPhoto}) {
    SCOPED_TRACE(int(death));
    library.reset();
    store.reset();
    // Each death case starts from an empty folder.
    fs::remove_all(Paths::photos());
    {
      // The store is built directly over the dying files. The enclosing braces destroy it before
      // the folder is reopened.
      auto dying = std::make_shared<PhotoStore>(std::make_shared<DyingPhotoFiles>(Paths::photos(), death));
      auto photo = photoFromData(jpegPhoto(40, 30), ImageOrientation::Up);
      ASSERT_TRUE(photo);
      // The first photo is saved in full. The second addPhoto is cut at the chosen step.
      ASSERT_FALSE(dying->addPhoto(*photo, nullptr));
      dying->addPhoto(*photo, nullptr);  // dies in it
    }
    open(Backend::Folder);  // the next start
    auto assets = savedPhotos()->assets();
    // Only with AfterPhoto does the second file exist. It is found even though the index missed
    // it, and it still counts as the program's own.
    ASSERT_EQ(assets.size(), death == Death::AfterPhoto ? 2u : 1u);
    for (auto& asset : assets) {
      EXPECT_TRUE(asset->isEditable());
      // Every listed asset resolves through the store, so no listed photo lacks its file.
      EXPECT_TRUE(store->assetForURL(asset->url()));  // found only when its file is there
    }
    for (auto& e : fs::recursive_directory_iterator(Paths::photos()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // The newest listed photo can be deleted in each case.
    EXPECT_FALSE(deleteAsset(*library, assets.back()));
  }
}

}  // namespace
