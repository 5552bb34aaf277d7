// Named pasteboards: item states, persistence across processes, names that cannot reach
// outside the root, locked read-modify-write, and boards that hold garbage.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/services/Pasteboard.h"
#include "tests/platform/services/pasteboard/PeerProcess.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using kit::Data;
using kit::Pasteboard;

namespace {

// Each test points QV_PASTEBOARDS at a "boards" path inside its own test directory, so boards
// never mix between tests; TearDown removes the variable.
class PasteboardTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    root = dirs().file("boards");
    ::setenv("QV_PASTEBOARDS", root.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("QV_PASTEBOARDS");
    KitTest::TearDown();
  }
  std::string root;
};

TEST_F(PasteboardTest, NoDataAndEmptyDataAreDistinctAndEveryCallReadsAfresh) {
  // No board exists before the first withName creates one.
  EXPECT_FALSE(Pasteboard::withNameIfExists("notes"));
  auto a = Pasteboard::withName("notes");
  ASSERT_TRUE(a);
  // b is a second object on the same name; reads go to the shared file, so changes made through a
  // show up through b.
  auto b = Pasteboard::withNameIfExists("notes");
  ASSERT_TRUE(b);
  EXPECT_FALSE(a->isPersistent());

  // An absent type reads as nullopt, while a type set to empty data reads as an empty Data.
  EXPECT_EQ(b->dataForType("content"), std::nullopt);
  ASSERT_TRUE(a->setData(Data{}, "content"));
  EXPECT_EQ(b->dataForType("content"), Data{});
  ASSERT_TRUE(a->setData(Data{1, 2}, "other"));
  EXPECT_EQ(b->types(), (std::vector<std::string>{"content", "other"}));
  // Setting nullopt removes just that type; the other type stays.
  ASSERT_TRUE(b->setData(std::nullopt, "content"));
  EXPECT_EQ(a->dataForType("content"), std::nullopt);
  EXPECT_EQ(a->dataForType("other"), (Data{1, 2}));

  ASSERT_TRUE(a->setPersistent(true));
  EXPECT_TRUE(b->isPersistent());
  EXPECT_TRUE(Pasteboard::removeWithName("notes"));
  EXPECT_FALSE(b->exists());
  // A board object outlives its file: writing makes the board again.
  ASSERT_TRUE(b->setData(Data{3}, "content"));
  EXPECT_EQ(Pasteboard::withNameIfExists("notes")->dataForType("content"), Data{3});
  EXPECT_FALSE(Pasteboard::withName(""));
}

TEST_F(PasteboardTest, PersistentBoardsOutliveTheirWriterAndOthersDoNot) {
  // Each run of the peer program must exit 0 before its board is checked.
  ASSERT_EQ(services_test::runPeer({"write", "kept", "content", "hello", "persistent"}), 0);
  ASSERT_EQ(services_test::runPeer({"write", "passing", "content", "bye", "transient"}), 0);
  ASSERT_EQ(services_test::runPeer({"write", "crashed", "content", "oops", "transient-crash"}), 0);

  auto kept = Pasteboard::withNameIfExists("kept");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->isPersistent());
  EXPECT_EQ(kept->dataForType("content"), (Data{'h', 'e', 'l', 'l', 'o'}));
  // One removed its board as it exited; the other's board went with its process.
  EXPECT_FALSE(Pasteboard::withNameIfExists("passing"));
  // The crash skipped the exit steps, yet its transient board is gone all the same.
  EXPECT_FALSE(Pasteboard::withNameIfExists("crashed"));
  auto again = Pasteboard::withName("crashed");
  ASSERT_TRUE(again);
  // withName makes a fresh empty board; none of the crashed writer's data remains.
  EXPECT_EQ(again->dataForType("content"), std::nullopt);
}

TEST_F(PasteboardTest, NamesStayInsideTheRoot) {
  // Traversal, encoded dots, whitespace, non-ASCII text and overlong names must each map to a bare
  // file name directly inside root. This includes two 1000-character names that differ only in a
  // final x.
  const std::vector<std::string> names = {
      "../escape", "a/b", ".", "..", "/etc/passwd", "%2e%2e", "..%2f", "sp ace\n",
      "名字", std::string(1000, 'n'), std::string(1000, 'n') + "x", "pallowin_data"};
  for (auto& name : names) {
    SCOPED_TRACE(name);
    std::string path = Pasteboard::filePathForName(name);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(root));
    EXPECT_TRUE(kit::isBareName(fs::path(path).filename().string()));
    auto board = Pasteboard::withName(name);
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->setData(Data(name.begin(), name.end()), "content"));
  }
  // Every name has a board of its own, and nothing was written elsewhere.
  for (auto& name : names)
    EXPECT_EQ(Pasteboard::withNameIfExists(name)->dataForType("content"),
              Data(name.begin(), name.end()));
  // Every regular file anywhere in the test directory must sit directly in root, so no name wrote
  // outside it.
  for (auto& entry : fs::recursive_directory_iterator(dirs().path()))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().parent_path(), fs::path(root));
    }
}

TEST_F(PasteboardTest, UpdatesFromManyWritersAreNotLost) {
  auto board = Pasteboard::withName("counter");
  ASSERT_TRUE(board);
  // Each thread uses its own board object, so only the board's locking keeps increments from being
  // lost.
  auto bump = [] {
    auto mine = Pasteboard::withName("counter");
    for (int i = 0; i < 25; ++i) {
      mine->updateData("n", [](const std::optional<Data>& current) {
        // A missing value starts at {0}, so the first update stores 1.
        Data next = current.value_or(Data{0});
        next[0]++;
        return std::optional<Data>(next);
      });
    }
  };
  std::vector<std::thread> writers;
  // Four threads of 25 updates each make 100; any lost update leaves a smaller byte.
  for (int t = 0; t < 4; ++t) writers.emplace_back(bump);
  for (auto& w : writers) w.join();
  EXPECT_EQ(board->dataForType("n"), Data{100});
}

TEST_F(PasteboardTest, ABoardFileOfGarbageReadsAsNoData) {
  auto board = Pasteboard::withName("spoiled");
  ASSERT_TRUE(board);
  // A cut-off binary plist header, an empty file and the start of an XML file: none of them parses
  // as a board.
  for (const Data& garbage : {Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xFF}, Data{},
                              Data{'<', '?', 'x', 'm', 'l'}}) {
    ASSERT_TRUE(kit::writeFileAtomic(Pasteboard::filePathForName("spoiled"), garbage));
    // The file still exists, but its contents read as no data and no types.
    EXPECT_TRUE(board->exists());
    EXPECT_EQ(board->dataForType("content"), std::nullopt);
    EXPECT_TRUE(board->types().empty());
  }
  ASSERT_TRUE(board->setData(Data{7}, "content"));
  EXPECT_EQ(board->dataForType("content"), Data{7});
}

}  // namespace

namespace {

TEST_F(PasteboardTest, TheRootMustBeTheUsersOwnFolderClosedToOthers) {
  ASSERT_TRUE(kit::makeDirectories(root));
  ::chmod(root.c_str(), 0777);
  // Opening a board in a root left at 0777 narrows it to owner-only access.
  ASSERT_TRUE(Pasteboard::withName("notes"));
  EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);

  // A link, even to a folder of ours, is refused.
  const std::string link = dirs().file("linked");
  fs::create_directory_symlink(root, link);
  ::setenv("QV_PASTEBOARDS", link.c_str(), 1);
  // Pointing the variable at a symlink to the same folder makes withName fail.
  EXPECT_FALSE(Pasteboard::withName("notes"));

  // Someone else's folder is refused (only a test run by root can make one).
  const std::string foreign = dirs().file("foreign");
  ASSERT_TRUE(kit::makeDirectories(foreign));
  // Only a run as root can give the folder to another user id; otherwise this check is skipped.
  if (::getuid() == 0 && ::chown(foreign.c_str(), 4242, 4242) == 0) {
    ::setenv("QV_PASTEBOARDS", foreign.c_str(), 1);
    EXPECT_FALSE(Pasteboard::withName("notes"));
  }
}

}  // namespace
