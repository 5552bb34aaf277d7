/*
 * Tests the shared RemoteImageLoader against a loopback server that answers for one host. A load
 * goes first to memory, then to a file in the disk cache named by a digest of the address, then to
 * the network. Undecodable, missing and oversized pictures end in the failure callback and are
 * never cached. Cancelling a delegate's loads drops them before any callback. Recorder collects
 * the addresses reported through both delegate callbacks.
 */
#include "platform/media/RemoteImageLoader.h"

#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/HttpClient.h"
#include "platform/media/ImageCodec.h"
#include "tests/fakes/LoopbackServer.h"
#include "tests/support/PngFixtures.h"
#include "tests/support/TestEnv.h"

namespace {

// Keeps the address of each callback, in arrival order, so the tests can count successes and
// failures.
struct Recorder : kit::RemoteImageLoaderDelegate {
  std::vector<std::string> loaded, failed;
  void imageLoaderDidLoad(const std::string& a, const kit::Image&) override { loaded.push_back(a); }
  void imageLoaderDidFail(const std::string& a) override { failed.push_back(a); }
};

class RemoteImageLoaderTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The loader is a process-wide singleton; resetting it here and in TearDown keeps one test's
    // memory cache and pending loads out of the next.
    loader().resetForTesting();
    server.takeOverHost("pics.qv.invalid");
    kit_test::Reply png;
    png.body = kit::encodePNG(kit::Image::filled(4, 3, {10, 200, 10, 255}));
    server.on("GET", "/a.png", png);
    server.on("GET", "/broken.png", kit_test::Reply::ok("not a picture"));
    // A small file declaring 25 megapixels: fine for a photo, too large for a download.
    kit_test::Reply huge;
    // The PNG is small in bytes but declares 5000 × 5000 pixels, so the loader rejects it by its
    // stated size.
    huge.body = kit_test::pngOfStripes(5000, 5000);
    server.on("GET", "/huge.png", huge);
  }
  void TearDown() override {
    loader().resetForTesting();
    KitTest::TearDown();
  }
  static kit::RemoteImageLoader& loader() { return kit::RemoteImageLoader::shared(); }
  kit_test::LoopbackServer server;
  Recorder recorder;
};

TEST_F(RemoteImageLoaderTest, MemoryThenDiskThenNetwork) {
  // The query and the "../" segments test that the disk name is derived from the address and
  // cannot climb out of the cache folder.
  const std::string address = "http://pics.qv.invalid/a.png?who=me&x=../../etc";
  EXPECT_FALSE(loader().cachedImage(address));
  loader().load(address, &recorder);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !recorder.loaded.empty(); }, 10));
  ASSERT_TRUE(loader().cachedImage(address));
  EXPECT_EQ(loader().cachedImage(address)->pixelWidth(), 4);

  // The disk file is named by a digest of the address and lies in the cache folder.
  const std::string file = kit::RemoteImageLoader::diskPath(address);
  EXPECT_EQ(file.rfind(kit::RemoteImageLoader::diskFolder() + "/", 0), 0u);
  // The digest hides the address, so the host name never appears in the path.
  EXPECT_EQ(file.find("pics"), std::string::npos);
  EXPECT_TRUE(kit::fileExists(file));
  // Clearing memory leaves the disk file, so the next lookup must be served from disk with the
  // request count unchanged.
  loader().resetForTesting();  // memory forgotten: the disk answers, without the network
  const size_t before = server.requestCount();
  ASSERT_TRUE(loader().cachedImage(address));
  EXPECT_EQ(server.requestCount(), before);
}

TEST_F(RemoteImageLoaderTest, FailuresAndCancelledLoads) {
  loader().load("http://pics.qv.invalid/broken.png", &recorder);
  loader().load("http://pics.qv.invalid/missing.png", &recorder);
  loader().load("http://pics.qv.invalid/huge.png", &recorder);
  // All three end in failure: the body is not a picture, the path has no reply, and the image is
  // too large.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return recorder.failed.size() == 3; }, 10));
  EXPECT_FALSE(loader().cachedImage("http://pics.qv.invalid/broken.png"));
  EXPECT_FALSE(loader().cachedImage("http://pics.qv.invalid/huge.png"));

  server.on("GET", "/slow.png", kit_test::Reply::delayed(0.3));
  loader().load("http://pics.qv.invalid/slow.png", &recorder);
  // Cancelling right after starting drops the pending load for this delegate at once.
  loader().cancelLoads(&recorder);
  EXPECT_EQ(loader().loadCount(&recorder), 0u);
  // Runs 0.6 s, well past the 0.3 s delay, so a reply that slipped through would have been
  // delivered by now.
  kit::RunLoop::main().runUntil([] { return false; }, 0.6);
  EXPECT_EQ(recorder.failed.size(), 3u);
  EXPECT_TRUE(recorder.loaded.empty());
}

}  // namespace
