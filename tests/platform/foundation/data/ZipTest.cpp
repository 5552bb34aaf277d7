#include "platform/foundation/Zip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include "platform/foundation/Files.h"
#include "tests/support/TestEnv.h"

namespace {

kit::Data bytesOf(const std::string& s) { return kit::Data(s.begin(), s.end()); }

uint32_t crcOf(const kit::Data& d) { return uint32_t(crc32(0, d.data(), uInt(d.size()))); }

std::unique_ptr<kit::ZipReader> openBytes(const kit::Data& archive) {
  auto reader = kit::ZipReader::openMemory(archive);
  EXPECT_TRUE(reader);
  return reader;
}

class ZipTest : public kit_test::KitTest {};

// Names come back byte for byte, whatever they hold; stored and deflated entries extract
// to what went in, with the announced sizes and CRC of the central directory.
TEST_F(ZipTest, ListsEntriesAsStoredAndExtractsThem) {
  const kit::Data text = bytesOf(std::string(5000, 'a') + "tail");
  const kit::Data small = bytesOf("x");
  kit::ZipWriter w;
  ASSERT_TRUE(w.add("../x", text));
  ASSERT_TRUE(w.add("a\\b", small, {.deflate = false}));
  ASSERT_TRUE(w.add("\xe5\x85\x83\xe6\x97\xa6.png", {}));
  ASSERT_TRUE(w.add("dir/", {}, {.deflate = false, .unixMode = S_IFDIR | 0755}));
  ASSERT_TRUE(w.add("link", bytesOf("/etc/passwd"), {.deflate = false, .unixMode = S_IFLNK | 0777}));
  const kit::Data archive = w.finish();
  ASSERT_FALSE(archive.empty());

  auto reader = openBytes(archive);
  auto entries = reader->entries(10);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 5u);
  const auto& e = *entries;
  EXPECT_EQ(e[0].name, "../x");
  EXPECT_EQ(e[0].method, 8);
  EXPECT_EQ(e[0].uncompressedSize, text.size());
  EXPECT_LT(e[0].compressedSize, text.size());
  EXPECT_EQ(e[0].crc, crcOf(text));
  EXPECT_EQ(e[1].name, "a\\b");
  EXPECT_EQ(e[1].method, 0);
  EXPECT_EQ(e[2].name, "\xe5\x85\x83\xe6\x97\xa6.png");
  EXPECT_FALSE(e[0].isDirectory || e[0].isSymlink || e[2].isDirectory);
  EXPECT_TRUE(e[3].isDirectory);
  EXPECT_TRUE(e[4].isSymlink);
  EXPECT_FALSE(e[4].isDirectory);

  EXPECT_EQ(reader->extract(0, 1 << 20), text);
  EXPECT_EQ(reader->extract(1, 1 << 20), small);
  EXPECT_EQ(reader->extract(2, 0), kit::Data{});
  EXPECT_FALSE(reader->extract(9, 1 << 20));
}

// The same archive read back from a file.
TEST_F(ZipTest, OpensAnArchiveFile) {
  kit::ZipWriter w;
  ASSERT_TRUE(w.add("Menifest.xml", bytesOf("<plist/>")));
  const std::string path = dirs().file("p.zip");
  ASSERT_TRUE(kit::writeFileAtomic(path, w.finish()));
  auto reader = kit::ZipReader::open(path);
  ASSERT_TRUE(reader);
  auto entries = reader->entries(1);
  ASSERT_TRUE(entries);
  EXPECT_EQ(reader->extract(0, 100), bytesOf("<plist/>"));
  EXPECT_FALSE(kit::ZipReader::open(dirs().file("missing.zip")));
}

// What an archive announces is not believed: a lying CRC or length, output beyond the
// caller's bound (announced or only found while inflating), too many entries, and
// bytes that are no archive or a cut one all fail.
TEST_F(ZipTest, RefusesLiesBoundsAndBrokenArchives) {
  const kit::Data payload = bytesOf(std::string(100000, 'z'));
  kit::ZipWriter w;
  ASSERT_TRUE(w.add("big", payload));
  ASSERT_TRUE(w.addStoredWithHeader("badcrc", bytesOf("hello"), crcOf(bytesOf("hellp")), 5));
  ASSERT_TRUE(w.addStoredWithHeader("shortlen", bytesOf("hello"), crcOf(bytesOf("hello")), 3));
  ASSERT_TRUE(w.addStoredWithHeader("longlen", bytesOf("hello"), crcOf(bytesOf("hello")), 9));
  const kit::Data archive = w.finish();

  auto reader = openBytes(archive);
  EXPECT_FALSE(reader->entries(3)) << "more entries than allowed";
  ASSERT_TRUE(reader->entries(4));
  std::string error;
  EXPECT_FALSE(reader->extract(0, payload.size() - 1, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(reader->extract(0, payload.size()));
  for (size_t i : {1u, 2u, 3u}) EXPECT_FALSE(reader->extract(i, 1 << 20)) << i;

  EXPECT_FALSE(kit::ZipReader::openMemory(bytesOf("PK\x03\x04 not really")));
  EXPECT_FALSE(kit::ZipReader::openMemory({}));
  kit::Data cut(archive.begin(), archive.begin() + long(archive.size() / 2));
  EXPECT_FALSE(kit::ZipReader::openMemory(cut));
}

// An announced size within the bound that inflates to more is stopped at the bound.
TEST_F(ZipTest, InflationPastTheBoundStops) {
  const kit::Data payload = bytesOf(std::string(1 << 20, 'q'));
  kit::ZipWriter w;
  ASSERT_TRUE(w.add("bomb", payload));
  kit::Data archive = w.finish();
  // Patch the central directory's uncompressed size (offset 24 of its record) to 10.
  const uint8_t sig[4] = {'P', 'K', 1, 2};
  auto at = std::search(archive.begin(), archive.end(), sig, sig + 4);
  ASSERT_NE(at, archive.end());
  at[24] = 10, at[25] = at[26] = at[27] = 0;
  auto reader = openBytes(archive);
  auto entries = reader->entries(1);
  ASSERT_TRUE(entries);
  EXPECT_EQ((*entries)[0].uncompressedSize, 10u);
  EXPECT_FALSE(reader->extract(0, 1000));
}

}  // namespace
