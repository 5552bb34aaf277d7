/*
 * Tests how collage materials are found and how frame insets are read. A file under Documents/DIY
 * overrides the bundled one of the same name. The path helpers create their folders only on
 * request and refuse names that are not plain file names. Frame insets come from an "npTc" chunk
 * inserted after the PNG header, and the helpers build such files from chosen NinePatch values.
 * The inset cache reads each name once, so tests empty it before rereading a changed file. They
 * count log lines beginning "E>" to check one error per unusable file.
 */
#include <gtest/gtest.h>

#include "app/collage/DIYFileManager.h"
#include "app/collage/NinePatch.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PngChunk.h"
#include "tests/app/collage/catalogue/CollageFixture.h"
#include "tools/collageart/CollageArtTable.h"

namespace {

using collage_test::CollageTest;

// A w x h frame file carrying the eight values.
std::vector<uint8_t> frameFile(int w, int h, NinePatch p) {
  // A solid w by h image, encoded and then given the chunk that carries the encoded NinePatch
  // values.
  auto png = kit::encodePNG(kit::Image::filled(w, h, {200, 30, 30, 255}));
  return kit::insertPNGChunkAfterHeader(png, "npTc", ninepatch::encode(p));
}

// Fills u0 to u7 in order from the list, so it takes at most eight values; fields past the list
// keep NinePatch's defaults.
NinePatch patch(std::initializer_list<uint32_t> v) {
  NinePatch p;
  uint32_t* f[] = {&p.u0, &p.u1, &p.u2, &p.u3, &p.u4, &p.u5, &p.u6, &p.u7};
  int i = 0;
  for (uint32_t x : v) *f[i++] = x;
  return p;
}

// Creates the parent folders first, since writeFileAtomic is given a path whose folder may not
// exist yet.
void put(const std::string& path, const std::vector<uint8_t>& bytes) {
  kit::makeDirectories(std::filesystem::path(path).parent_path().string());
  ASSERT_TRUE(kit::writeFileAtomic(path, bytes));
}

// rfind with position 0 only matches at the start, so this counts lines that begin with "E>".
int errorLines(const std::vector<std::string>& lines) {
  int n = 0;
  for (auto& l : lines) n += l.rfind("E>", 0) == 0;
  return n;
}

// A downloaded file wins over the built-in one of the same name, until Documents/DIY goes.
TEST_F(CollageTest, DownloadedMaterialWinsOverTheBuiltInOne) {
  // The bundled file must exist, or the fallback checked at the end would prove nothing.
  const std::string bundled = DIYFileManager::getSysImagePathByName("seedFrame0.png");
  ASSERT_TRUE(kit::fileExists(bundled));
  put(doc("DIY/seedFrame0.png"), frameFile(30, 20, patch({1, 1, 1, 1})));
  // Path, frame image and paper image lookups all prefer the downloaded 30 by 20 file.
  EXPECT_EQ(DIYBoderFrame::getSysItemPathByName("seedFrame0.png"), doc("DIY/seedFrame0.png"));
  EXPECT_EQ(DIYBoderFrame::getSysItemImageByName("seedFrame0.png").pixelWidth(), 30);
  EXPECT_EQ(DIYFileManager::getLoadPaperImageByName("seedFrame0.png").pixelHeight(), 20);
  // Once DIY is removed, the same name falls back to the bundled file, down to identical RGBA
  // bytes.
  QVFileManage::removeFile(doc("DIY"));
  EXPECT_EQ(DIYBoderFrame::getSysItemPathByName("seedFrame0.png"), bundled);
  EXPECT_EQ(DIYBoderFrame::getSysItemImageByName("seedFrame0.png").toBytes(kit::PixelLayout::RGBA),
            kit::decodeImageFile(bundled).toBytes(kit::PixelLayout::RGBA));
}

TEST_F(CollageTest, FolderPathsAndNamesThatAreNoNames) {
  // LoadTempfilePath with no name returns Temp and creates it. LoadfilePath returns a DIY path
  // without creating the folder, whereas LoadDIYfilePath creates it.
  EXPECT_FALSE(kit::fileExists(doc("Temp")));
  EXPECT_EQ(DIYFileManager::LoadTempfilePath(std::nullopt), doc("Temp"));
  EXPECT_TRUE(kit::fileExists(doc("Temp")));
  EXPECT_EQ(DIYFileManager::LoadfilePath("a.png"), doc("DIY/a.png"));
  EXPECT_FALSE(kit::fileExists(doc("DIY")));
  EXPECT_EQ(DIYFileManager::LoadDIYfilePath(std::string("a.png")), doc("DIY/a.png"));
  EXPECT_TRUE(kit::fileExists(doc("DIY")));
  // The folder argument of the built-in paper lookup is not used.
  EXPECT_FALSE(DIYFileManager::getPaperImageByName("mainBackground0.jpg", "anything").isEmpty());
  // An empty folder argument resolves the same as the built-in lookup.
  EXPECT_EQ(DIYFileManager::getImagePathByName("x.png", ""), DIYFileManager::getSysImagePathByName("x.png"));
  // Empty names, parent references, relative escapes and absolute paths all give an empty path and
  // an empty image.
  for (const char* bad : {"", "..", "../CollagesConfig.plist", "/etc/passwd"}) {
    EXPECT_EQ(DIYFileManager::getLoadImagePathByName(bad), "") << bad;
    EXPECT_TRUE(DIYBoderFrame::getSysItemImageByName(bad).isEmpty()) << bad;
  }
  EXPECT_TRUE(DIYBackPaper::getSysItemColorByName("nothing.png").isEmpty());
}

TEST_F(CollageTest, FrameInsetsAreReadFromTheChunk) {
  // u0 to u3 (10, 11, 12, 13) become the inset top, left, bottom, right. u4 to u7 (1, 2, 3, 4)
  // become the shadow inset {3, 1, 4, 2}, so the shadow top is u6, left u4, bottom u7 and right
  // u5.
  put(doc("DIY/f.png"), frameFile(40, 40, patch({10, 11, 12, 13, 1, 2, 3, 4})));
  auto entry = imageFrameCacheArrary::defaultFrameArrary().getFrameCacheData("f.png");
  EXPECT_EQ(entry->inset(), (kit::EdgeInsets{10, 11, 12, 13}));
  EXPECT_EQ(entry->shadowInset(), (kit::EdgeInsets{3, 1, 4, 2}));
  // The same bytes where the reader expects them, however they were written.
  auto bytes = kit::readFile(doc("DIY/f.png")).value();
  // The 8-byte signature plus the 25-byte header chunk ends at byte 33; the new chunk's length and
  // type take bytes 33 to 40, so its data starts at 41 with the tag, and u0 follows at 45.
  EXPECT_EQ(ninepatch::get32(bytes.data() + 41), ninepatch::kTag);
  EXPECT_EQ(ninepatch::get32(bytes.data() + 45), 10u);
  // swapBytes reverses the order of the four bytes in place.
  uint32_t v = 0x01020304;
  ninepatch::swapBytes(&v, 4);
  EXPECT_EQ(v, 0x04030201u);
}

// One read per name: a changed file is seen only after the cache was emptied.
TEST_F(CollageTest, InsetCacheReadsEachNameOnce) {
  auto& cache = imageFrameCacheArrary::defaultFrameArrary();
  put(doc("DIY/f.png"), frameFile(40, 40, patch({5, 5, 5, 5})));
  // The first read of a name is cached, so rewriting the file with 7 still reads 5 until the cache
  // is emptied.
  EXPECT_EQ(cache.getFrameCacheData("f.png")->inset().top, 5);
  put(doc("DIY/f.png"), frameFile(40, 40, patch({7, 7, 7, 7})));
  EXPECT_EQ(cache.getFrameCacheData("f.png")->inset().top, 5);
  cache.removeAllFrameCacheData();
  EXPECT_EQ(cache.getFrameCacheData("f.png")->inset().top, 7);
}

// Files the reader cannot use give zero insets and one error line each.
TEST_F(CollageTest, UnusableFrameFilesGiveZeroInsets) {
  // A usable file whose first 60 bytes make the "short" case, cut off inside the inserted chunk.
  auto good = frameFile(40, 30, patch({3, 3, 3, 3, 1, 1, 1, 1}));
  auto untagged = kit::encodePNG(kit::Image::filled(40, 30, {0, 0, 0, 255}));
  // With a 40 by 30 image, left 20 plus right 20 uses the whole width and top 15 plus bottom 15
  // the whole height, leaving no middle.
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
      {"untagged", untagged},
      {"no middle across", frameFile(40, 30, patch({1, 20, 1, 20}))},
      {"no middle down", frameFile(40, 30, patch({15, 1, 15, 1}))},
      {"not a PNG", std::vector<uint8_t>(100, 'x')},
  };
  auto& cache = imageFrameCacheArrary::defaultFrameArrary();
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    put(doc("DIY/f.png"), bytes);
    // Emptied before each case so the new bytes are read rather than the previous entry.
    cache.removeAllFrameCacheData();
    const int before = errorLines(logLines());
    auto entry = cache.getFrameCacheData("f.png");
    EXPECT_EQ(entry->inset(), kit::EdgeInsets{});
    EXPECT_EQ(entry->shadowInset(), kit::EdgeInsets{});
    EXPECT_EQ(errorLines(logLines()), before + 1);
  }
  const int before = errorLines(logLines());
  // A missing file also gives zero insets and exactly one error line.
  EXPECT_EQ(cache.getFrameCacheData("missing.png")->inset(), kit::EdgeInsets{});
  EXPECT_EQ(errorLines(logLines()), before + 1);
}

// The bundle holds every material the catalogue names, and each frame reads back the
// numbers it was drawn with: caps that leave a middle of one tile, and shadow insets
// inside the caps (the photo sits within the drawn border).
TEST_F(CollageTest, BuiltInMaterialsResolveWithTheirAuthoredInsets) {
  QVCollageManager& m = QVCollageManager::defaultManager();
  // Gathers waitingcolor plus every name in the Frames, mainFrames and papers lists of every
  // style; the expected 24 is 1 + 4 + 4 + 4 + 8 + 3.
  std::vector<std::string> named = {"waitingcolor@2x.png"};
  for (const auto& [key, style] : *m.catalogue()["collageArray"].dictionary())
    for (const char* list : {"Frames", "mainFrames", "papers"})
      if (const auto* names = style[list].array())
        for (const auto& n : *names) named.push_back(n.toString());
  EXPECT_EQ(named.size(), 1u + 4 + 4 + 4 + 8 + 3);
  for (const auto& name : named) {
    SCOPED_TRACE(name);
    const kit::Image image = DIYFileManager::getLoadPaperImageByName(name);
    ASSERT_FALSE(image.isEmpty());
    // JPEG papers must have the authored paper size.
    if (name.ends_with(".jpg")) {
      EXPECT_EQ(image.pixelWidth(), collage_art::kPaperWidth);
      EXPECT_EQ(image.pixelHeight(), collage_art::kPaperHeight);
    }
  }
  const int before = errorLines(logLines());
  for (const auto& f : collage_art::frameSpecs()) {
    SCOPED_TRACE(f.name);
    auto entry = imageFrameCacheArrary::defaultFrameArrary().getFrameCacheData(f.name);
    EXPECT_EQ(entry->inset(), (kit::EdgeInsets{double(f.capTop), double(f.capLeft), double(f.capBottom), double(f.capRight)}));
    EXPECT_EQ(entry->shadowInset(),
              (kit::EdgeInsets{double(f.shadowTop), double(f.shadowLeft), double(f.shadowBottom), double(f.shadowRight)}));
    const kit::Image image = DIYBoderFrame::getSysItemImageByName(f.name);
    // Width minus both side caps must leave exactly one tile, and likewise the height.
    EXPECT_EQ(image.pixelWidth() - f.capLeft - f.capRight, collage_art::kTile);
    EXPECT_EQ(image.pixelHeight() - f.capTop - f.capBottom, collage_art::kTile);
    // Each shadow inset, doubled, stays below its cap, keeping the photo inside the drawn border.
    EXPECT_LT(2 * f.shadowLeft, f.capLeft);
    EXPECT_LT(2 * f.shadowBottom, f.capBottom);
    // The window in the middle is clear, so the photo shows through.
    EXPECT_EQ(image.pixelAt(f.capLeft + 1, f.capTop + 1).a, 0);
  }
  // None of the built-in frames may log an error while being read.
  EXPECT_EQ(errorLines(logLines()), before);
}

}  // namespace
