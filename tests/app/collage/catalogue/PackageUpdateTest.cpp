/*
 * Tests the online package update against a loopback server that takes over the backend test host.
 * The server answers /hashcode with the current tag field and /collage with the package body. A
 * check asks for the tag, downloads only when it differs from the installed one, then applies the
 * zip's manifest and files. The tests cover resuming by Range after an interrupted download,
 * waiting while the editor is open, filtering of orders and names, refusal of unsafe or oversized
 * packages, and unusable tag replies. check() runs one full check on the main run loop until no
 * QVCollageCheckNet is live.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/collage/DIYFileManager.h"
#include "app/collage/NinePatch.h"
#include "app/collage/QVCollageCheckNet.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Zip.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PngChunk.h"
#include "tests/app/collage/catalogue/CollageFixture.h"
#include "tests/fakes/LoopbackServer.h"

namespace {

using kit_test::Reply;

// The tag of the built-in catalogue, as the first load in CatalogueTest shows.
const char* const kInstalled = "1123456789ABCDEF";

kit::Data bytesOf(const std::string& s) { return kit::Data(s.begin(), s.end()); }

// A 40 by 40 frame whose top, left, bottom and right insets are all set to the value; the shadow
// fields keep their defaults.
kit::Data frameFile(uint32_t inset) {
  auto png = kit::encodePNG(kit::Image::filled(40, 40, {10, 120, 30, 255}));
  NinePatch p;
  p.u0 = p.u1 = p.u2 = p.u3 = inset;
  return kit::insertPNGChunkAfterHeader(png, "npTc", ninepatch::encode(p));
}

kit::Value ints(std::initializer_list<int> v) {
  kit::Value::Array a;
  for (int x : v) a.emplace_back(x);
  return kit::Value(std::move(a));
}

// Sets a tag, new orders for both lists and names that the tests find on style 5. The third listed
// file is not in the zip, yet NewPackageIsApplied still installs the package.
kit::Value newYearManifest(const std::string& tag) {
  kit::Value m(kit::Value::Dictionary{});
  m.set("hashcode", tag);
  m.set("CollagesNew", ints({0, 5}));
  m.set("singelCollagesNew", ints({5, 8}));
  m.set("CHname", "新春");
  m.set("CH2name", "新春");
  m.set("ENname", "Spring Festival");
  m.set("files", kit::Value(kit::Value::Array{kit::Value("seedFrame0.png"), kit::Value("mainBackground0.jpg"),
                                              kit::Value("notInPackage.png")}));
  return m;
}

// A zip of the manifest and the files it names, plus any extra entries.
kit::Data package(const kit::Value& manifest,
                  std::vector<std::pair<std::string, kit::Data>> extra = {}) {
  kit::ZipWriter w;
  w.add("Menifest.xml", *kit::Plist::write(manifest, kit::Plist::Format::Xml));
  w.add("seedFrame0.png", frameFile(9), {.deflate = false});
  w.add("mainBackground0.jpg", bytesOf(std::string(3000, 'j')));
  for (auto& [name, bytes] : extra) w.add(name, bytes);
  return w.finish();
}

class PackageUpdateTest : public collage_test::CollageTest {
 protected:
  void SetUp() override {
    CollageTest::SetUp();
    server = std::make_unique<kit_test::LoopbackServer>();
    server->takeOverHost("apitest.qv.invalid");
    // Any path other than /hashcode and /collage gets a 404; collageReply, when set, takes over
    // /collage ahead of serve.
    server->setHandler([this](const kit_test::RecordedRequest& r) -> std::optional<Reply> {
      if (r.path == "/hashcode") return Reply::ok(tag);
      if (r.path != "/collage") return Reply::withStatus(404);
      if (collageReply) return collageReply(r);
      return serve(r);
    });
  }
  void TearDown() override {
    // Held replies are released first so a stalled download can end, then up to 10 is spent
    // waiting for every check to finish before the server goes.
    server->releaseHeld();
    kit::RunLoop::main().runUntil([] { return QVCollageCheckNet::liveCount() == 0; }, 10);
    server.reset();
    CollageTest::TearDown();
  }

  // The package, from the requested byte when ranges are honoured.
  Reply serve(const kit_test::RecordedRequest& r) {
    // A "bytes=N-" header is parsed into from. With no header, ranges off, or N of 0, the whole
    // body comes back as a 200. For example, a 900-byte body from 300 gives a 206 with
    // Content-Range "bytes 300-899/900".
    long from = 0;
    auto range = r.header("Range");
    if (honourRange && range) std::sscanf(range->c_str(), "bytes=%ld-", &from);
    if (from <= 0) return Reply::ok(std::string(body.begin(), body.end()), "application/zip");
    Reply reply = Reply::withStatus(206, std::string(body.begin() + from, body.end()));
    reply.header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                                      std::to_string(body.size()));
    return reply;
  }

  // One check, as the deferred launch checks start it, run to its end.
  void check() {
    // Flags set the way a launch check starts: download allowed, materials marked incomplete; the
    // download flag must be cleared once the check ends.
    QVCollageManager::defaultManager().setDownLoadStatus(true);
    QVCollageManager::defaultManager().setStuffsCompleteStatus(false);
    QVCollageManager::checkUpdatePuzzle();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return QVCollageCheckNet::liveCount() == 0; }, 20));
    EXPECT_FALSE(QVCollageManager::defaultManager().checkDownLoadStatus());
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (auto& r : server->requests()) out.push_back(r.path);
    return out;
  }
  std::string lastRange() {
    auto all = server->requests();
    return all.empty() ? "" : all.back().header("Range").value_or("<none>");
  }

  std::unique_ptr<kit_test::LoopbackServer> server;
  // Defaults to the installed tag, so a check with nothing changed downloads nothing.
  std::string tag = kInstalled;
  kit::Data body;
  bool honourRange = true;
  std::function<std::optional<Reply>(const kit_test::RecordedRequest&)> collageReply;
};

// The installed tag fetches nothing; the same tag with a line feed is another tag.
TEST_F(PackageUpdateTest, OnlyAnotherTagDownloads) {
  // The first check sends only /hashcode, with no Range, and leaves the materials complete.
  check();
  EXPECT_EQ(paths(), std::vector<std::string>{"/hashcode"});
  EXPECT_FALSE(server->requests()[0].header("Range"));
  EXPECT_TRUE(QVCollageManager::defaultManager().stuffHasComplete());

  server->clearRequests();
  // Tags compare as exact strings, so the added line feed makes this a new tag; the package
  // downloads from byte 0 and the stored tag keeps the line feed.
  tag = std::string(kInstalled) + "\n";
  body = package(newYearManifest(tag));
  check();
  EXPECT_EQ(paths(), (std::vector<std::string>{"/hashcode", "/collage"}));
  EXPECT_EQ(lastRange(), "bytes=0-");
  EXPECT_EQ(QVCollageManager::defaultManager().gethashcode(), tag);
}

// A new package re-dresses the resource style: tag, orders, names, materials, and the
// frames are measured again from the new files.
TEST_F(PackageUpdateTest, NewPackageIsApplied) {
  QVCollageManager& m = QVCollageManager::defaultManager();
  writeFile(doc("DIY/old.png"), "old");
  // The built-in inset is read before the update to show that the cache is refreshed afterwards.
  const kit::EdgeInsets builtIn = imageFrameCacheArrary::defaultFrameArrary().getFrameCacheData("seedFrame0.png")->inset();
  tag = "NY2014";
  body = package(newYearManifest(tag));
  check();
  EXPECT_EQ(m.gethashcode(), "NY2014");
  EXPECT_EQ(storedCatalogue()["collages"]["hashcode"].toString(), "NY2014");
  EXPECT_EQ(m.getStyleIDArrayBySingel(false), (std::vector<int>{0, 5}));
  EXPECT_EQ(m.getStyleIDArrayBySingel(true), (std::vector<int>{5, 8}));
  EXPECT_EQ((*m.collageAtID(5))["CHname"].toString(), "新春");
  EXPECT_EQ((*m.collageAtID(5))["ENname"].toString(), "Spring Festival");
  EXPECT_TRUE(m.stuffHasComplete());
  EXPECT_TRUE(kit::fileExists(doc("DIY/seedFrame0.png")));
  EXPECT_TRUE(kit::fileExists(doc("DIY/mainBackground0.jpg")));
  // The old DIY file is gone, so the update replaces DIY as a whole; the manifest is not copied
  // and Temp is removed.
  EXPECT_FALSE(kit::fileExists(doc("DIY/old.png")));
  EXPECT_FALSE(kit::fileExists(doc("DIY/Menifest.xml")));
  EXPECT_FALSE(kit::fileExists(doc("Temp")));
  auto inset = imageFrameCacheArrary::defaultFrameArrary().getFrameCacheData("seedFrame0.png")->inset();
  EXPECT_NE(inset, builtIn);
  // 9 on every side comes from frameFile(9) in the package.
  EXPECT_EQ(inset, (kit::EdgeInsets{9, 9, 9, 9}));
}

// A package without a manifest unpacks (the check succeeds) but applying it changes
// nothing: the installed tag stays, so a later check downloads again.
TEST_F(PackageUpdateTest, APackageWithoutAManifestChangesNothing) {
  QVCollageManager& m = QVCollageManager::defaultManager();
  writeFile(doc("DIY/seedFrame0.png"), "installed");
  // Orders and style 5 are captured before the download so they can be compared unchanged
  // afterwards.
  const auto orders = m.getStyleIDArrayBySingel(false), singleOrders = m.getStyleIDArrayBySingel(true);
  const kit::Value style = *m.collageAtID(5);
  tag = "NOMANIFEST";
  kit::ZipWriter w;
  w.add("seedFrame0.png", frameFile(9));
  body = w.finish();
  bool result = false;
  m.setDownLoadStatus(true);
  // The downloader is called directly instead of through check(), applying the file only on
  // success; a true result shows that a zip without a manifest still unpacks.
  QVCollageCheckNet::DownLoadPuzzleStuffWhenFinish([&](bool ok) {
    result = ok;
    if (ok) QVCollageManager::defaultManager().updateDataFromFile();
  });
  ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return QVCollageCheckNet::liveCount() == 0; }, 20));
  EXPECT_TRUE(result);
  EXPECT_TRUE(m.stuffHasComplete());
  EXPECT_EQ(m.gethashcode(), kInstalled);
  EXPECT_EQ(storedCatalogue()["collages"]["hashcode"].toString(), kInstalled);
  EXPECT_EQ(m.getStyleIDArrayBySingel(false), orders);
  EXPECT_EQ(m.getStyleIDArrayBySingel(true), singleOrders);
  EXPECT_EQ(*m.collageAtID(5), style);
  // The installed DIY file keeps its bytes, so nothing from the package was copied in.
  EXPECT_EQ(kit::readTextFile(doc("DIY/seedFrame0.png")).value_or(""), "installed");
  EXPECT_FALSE(kit::fileExists(doc("Temp")));
}

// Going to the background mid-download keeps the bytes so far; after the connection
// drops, the next check asks for the rest and completes from a 206.
TEST_F(PackageUpdateTest, InterruptedDownloadResumes) {
  tag = "NY2014";
  body = package(newYearManifest(tag));
  // The first /collage request is held after a third of the body. collageReply clears itself, so
  // later requests go to serve.
  const size_t k = body.size() / 3;
  collageReply = [&](const kit_test::RecordedRequest&) -> std::optional<Reply> {
    collageReply = nullptr;
    return Reply::heldAfter(Reply::ok(std::string(body.begin(), body.end())), k);
  };
  QVCollageManager::defaultManager().setDownLoadStatus(true);
  QVCollageManager::checkUpdatePuzzle();
  // Waits until exactly k bytes have arrived and are held.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return QVCollageCheckNet::heldBytesForTesting() == int64_t(k); }));
  // Entering the background saves the partial bytes to Temp/PUZZLESTUFFTEMP and writes the
  // catalogue with stuffStatus false and HashInServer set to the server tag.
  kit::NotificationCenter::defaultCenter().post(kit::kAppDidEnterBackground);
  advance(0.1);
  EXPECT_EQ(kit::readFile(doc("Temp/PUZZLESTUFFTEMP"))->size(), k);
  EXPECT_FALSE(storedCatalogue()["collages"]["stuffStatus"].toBool());
  EXPECT_EQ(storedCatalogue()["collages"]["HashInServer"].toString(), "NY2014");
  // Releasing the held reply ends the connection early, so the installed tag stays.
  server->releaseHeld();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return QVCollageCheckNet::liveCount() == 0; }));
  EXPECT_EQ(QVCollageManager::defaultManager().gethashcode(), kInstalled);

  check();
  // The next check asks only for the rest, starting at k, and completes from the 206.
  EXPECT_EQ(lastRange(), "bytes=" + std::to_string(k) + "-");
  EXPECT_EQ(QVCollageManager::defaultManager().gethashcode(), "NY2014");
  EXPECT_FALSE(kit::fileExists(doc("Temp")));
}

// Held bytes of another tag are dropped; a 200 to a ranged request replaces them.
TEST_F(PackageUpdateTest, ResumeDataIsUsedOnlyWhereItFits) {
  struct Case {
    const char* what;
    const char* downloading;  // "HashInServer" before the check
    bool honourRange;
    const char* range;
  };
  // For "new tag", HashInServer OLD differs from the server tag, so the 50 held bytes are dropped
  // and the request starts at 0. For "server ignores range", it asks from 50 and gets a whole-body
  // 200, which replaces the held bytes.
  const Case cases[] = {{"new tag", "OLD", true, "bytes=0-"}, {"server ignores range", "NY2014", false, "bytes=50-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVFileManage::removeFile(doc("CollagesConfig.plist"));
    QVCollageManager::resetForTesting();
    QVCollageManager::defaultManager().setServerHashCode(c.downloading);
    writeFile(doc("Temp/PUZZLESTUFFTEMP"), std::string(50, '#'));
    honourRange = c.honourRange;
    tag = "NY2014";
    body = package(newYearManifest(tag));
    check();
    EXPECT_EQ(lastRange(), c.range);
    EXPECT_EQ(QVCollageManager::defaultManager().gethashcode(), "NY2014");
  }
}

// With the editor open the package waits, across launches, until the picker starts a
// collage after the editor closed.
TEST_F(PackageUpdateTest, PackageWaitsWhileTheEditorIsOpen) {
  // With the editor marked open, the check downloads but leaves needUpdate set, the tag unchanged
  // and the unpacked manifest waiting in Temp.
  QVCollageManager::defaultManager().updateStatus(true);
  tag = "NY2014";
  body = package(newYearManifest(tag));
  check();
  EXPECT_TRUE(storedCatalogue()["collages"]["needUpdate"].toBool());
  EXPECT_EQ(QVCollageManager::defaultManager().gethashcode(), kInstalled);
  EXPECT_TRUE(kit::fileExists(doc("Temp/Menifest.xml")));

  QVCollageManager::resetForTesting();  // the next launch
  server->clearRequests();
  // On the next launch the pending package sends no request, and the download flag stays set.
  QVCollageManager::checkUpdatePuzzle();
  advance(1);
  EXPECT_TRUE(server->requests().empty());
  EXPECT_TRUE(QVCollageManager::defaultManager().checkDownLoadStatus());

  QVCollageManager& m = QVCollageManager::defaultManager();
  // The temp data is applied only once updateStatus is false; then needUpdate clears and
  // checkDataFromTempFile reports nothing left.
  m.updateStatus(true);
  m.getDataFromTempFile();
  EXPECT_EQ(m.gethashcode(), kInstalled);
  m.updateStatus(false);
  m.getDataFromTempFile();
  EXPECT_EQ(m.gethashcode(), "NY2014");
  EXPECT_FALSE(m.checkDataFromTempFile());
  EXPECT_FALSE(storedCatalogue()["collages"]["needUpdate"].toBool());
  EXPECT_TRUE(kit::fileExists(doc("DIY/seedFrame0.png")));
}

// Orders keep only known styles; an order left empty keeps the stored one, and values
// of the wrong type change nothing.
TEST_F(PackageUpdateTest, OrdersAndNamesTakeOnlyWhatFits) {
  struct Case {
    const char* what;
    kit::Value order;
    std::vector<int> expected;
  };
  const std::vector<int> stored = {0, 1, 2, 3, 4, 7, 5, 6};
  const Case cases[] = {
      {"empty", kit::Value(kit::Value::Array{}), stored},
      {"unknown ids only", ints({42, -1}), stored},
      {"mixed", kit::Value(kit::Value::Array{kit::Value("5"), kit::Value(7), kit::Value(99)}), {7}},
      {"not an array", kit::Value("0,5"), stored},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVFileManage::removeFile(doc("CollagesConfig.plist"));
    QVCollageManager::resetForTesting();
    // A distinct tag per case, so each case downloads again.
    kit::Value manifest = newYearManifest("T" + std::to_string(n++));
    manifest.set("CollagesNew", c.order);
    // An integer ENname has the wrong type, so style 5 keeps "Happy New Year".
    manifest.set("ENname", kit::Value(5));
    tag = manifest["hashcode"].toString();
    body = package(manifest);
    check();
    QVCollageManager& m = QVCollageManager::defaultManager();
    EXPECT_EQ(m.gethashcode(), tag);
    EXPECT_EQ(m.getStyleIDArrayBySingel(false), c.expected);
    EXPECT_EQ((*m.collageAtID(5))["ENname"].toString(), "Happy New Year");
  }
}

// Every refusal leaves the catalogue, Documents/DIY and everything outside Documents/Temp
// as it was, and the next check starts again from byte 0.
TEST_F(PackageUpdateTest, BadPackagesAreRefusedWhole) {
  auto with = [](std::function<void(kit::Value&)> change) {
    kit::Value m = newYearManifest("BAD");
    change(m);
    return package(m);
  };
  // Adds one extra entry with the given name to an otherwise valid package.
  auto entry = [](const char* name) { return package(newYearManifest("BAD"), {{name, bytesOf("evil")}}); };
  kit::ZipWriter crc;
  crc.add("Menifest.xml", *kit::Plist::write(newYearManifest("BAD"), kit::Plist::Format::Xml));
  // A stored entry whose header CRC is given by hand, so it does not match the data.
  crc.addStoredWithHeader("seedFrame0.png", frameFile(3), 0x1234, frameFile(3).size());
  kit::ZipWriter big;
  big.add("Menifest.xml", *kit::Plist::write(newYearManifest("BAD"), kit::Plist::Format::Xml));
  // 150000 stored bytes exceed the 100000 cap set below, so the download itself is over the cap.
  big.add("huge.jpg", bytesOf(std::string(150000, 'h')), {.deflate = false});
  struct Case {
    const char* what;
    kit::Data body;
    Reply reply = Reply::withStatus(0);
  };
  const std::vector<Case> cases = {
      {"entry ../x", entry("../x")},
      {"entry /abs", entry("/abs")},
      {"entry a/b", entry("a/b")},
      {"entry a\\b", entry("a\\b")},
      {"entry ..", entry("..")},
      {"entry temp.zip", entry("temp.zip")},
      {"entry PUZZLESTUFFTEMP", entry("PUZZLESTUFFTEMP")},
      {"duplicate entry", entry("seedFrame0.png")},
      {"CRC error", crc.finish()},
      {"download over the cap", big.finish()},
      {"unpacked over the cap", package(newYearManifest("BAD"), {{"huge.jpg", bytesOf(std::string(200000, 'h'))}})},
      {"files names the settings", with([](kit::Value& m) {
         m.set("files", kit::Value(kit::Value::Array{kit::Value("../settingNew.dat")}));
       })},
      {"no hashcode", with([](kit::Value& m) { m.set("hashcode", kit::Value()); })},
      {"hashcode not text", with([](kit::Value& m) { m.set("hashcode", kit::Value(7)); })},
      {"manifest not a dictionary", package(kit::Value(kit::Value::Array{}))},
      {"not a zip", bytesOf("<html>busy</html>")},
      {"error page", {}, Reply::withStatus(500, "<html>server error</html>")},
  };
  // The cap that both size cases are measured against.
  kit::Bundle::setInfoValueForTesting("CollagePackageMaxBytes", kit::Value(int64_t(100000)));
  // A file outside DIY that a manifest path tries to reach; it must stay as it is.
  writeFile(doc("settingNew.dat"), "settings");
  writeFile(doc("DIY/seedFrame0.png"), "installed");
  // Loads once so the catalogue file exists before the snapshots are taken.
  QVCollageManager::defaultManager();
  tag = "BAD";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVCollageManager::resetForTesting();
    // Each case starts with a fresh manager and no Temp, and snapshots everything outside Temp.
    QVFileManage::removeFile(doc("Temp"));
    const auto before = homeOutsideTemp();
    body = c.body;
    collageReply = nullptr;
    // Only the error-page case sets a reply status, so only it overrides /collage.
    if (c.reply.status) collageReply = [&](const kit_test::RecordedRequest&) { return std::optional<Reply>(c.reply); };
    server->clearRequests();
    check();
    // Each case makes one tag request and one download, and the next check starts from byte 0
    // again.
    EXPECT_EQ(paths(), (std::vector<std::string>{"/hashcode", "/collage"}));
    EXPECT_EQ(homeOutsideTemp(), before);
    // The "../x" entry must not have been written beside the program home.
    EXPECT_FALSE(kit::fileExists(kit::Paths::home() + "/x"));
    EXPECT_FALSE(QVCollageManager::defaultManager().stuffHasComplete());
    EXPECT_FALSE(kit::fileExists(doc("Temp/Menifest.xml")));
    EXPECT_FALSE(kit::fileExists(doc("Temp/PUZZLESTUFFTEMP")));
  }
}

// The tag reply must be short UTF-8 text from a 200; anything else is a failed check.
TEST_F(PackageUpdateTest, UnusableTagRepliesFailTheCheck) {
  // Each reply is queued for the tag request, so no /collage request follows and the check fails.
  const std::pair<const char*, Reply> cases[] = {
      {"not UTF-8", Reply::ok("\xff\xfe")},
      {"too long", Reply::ok(std::string(1000, 'a'))},
      {"server error", Reply::withStatus(500, kInstalled)},
  };
  for (const auto& [what, reply] : cases) {
    SCOPED_TRACE(what);
    server->clearRequests();
    server->enqueue(reply);
    check();
    EXPECT_EQ(paths(), std::vector<std::string>{"/hashcode"});
    EXPECT_FALSE(QVCollageManager::defaultManager().stuffHasComplete());
  }
}

}  // namespace
