#include "platform/foundation/Files.h"
#include "platform/foundation/FolderSwap.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public kit_test::KitTest {};

// A crash between the write of a temporary file and its rename leaves the file behind;
// the next start removes it, but never the temporary file of a writer still at work.
TEST_F(FilesTest, StaleTemporaryFilesAreRemovedAndALiveWritersFileIsKept) {
  // Documents is cleaned the first time a run asks for it.
  const std::string docs = kit::Paths::home() + "/Documents";
  ASSERT_TRUE(kit::makeDirectories(docs));
  std::ofstream(docs + "/Settings.plist.tmp42") << "x";
  EXPECT_EQ(kit::Paths::documents(), docs);
  EXPECT_FALSE(kit::fileExists(docs + "/Settings.plist.tmp42"));

  const std::string dir = dirs().file("store");
  ASSERT_TRUE(kit::makeDirectories(dir));
  for (const char* name : {"a.plist.tmp123", "b.tmp9", "notes.tmp", "c.tmpx1", "live.plist.tmp77"})
    std::ofstream(dir + "/" + name) << "x";
  int live = ::open((dir + "/live.plist.tmp77").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  EXPECT_EQ(kit::removeStaleTemporaryFiles(dir), 2);
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"notes.tmp", "c.tmpx1", "live.plist.tmp77"}));
  ::close(live);
}

int modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The home holds settings, statistics and secrets: a new one is the user's alone, and
// one an earlier version left open (0755 folders, 0644 files) is closed on first use.
TEST_F(FilesTest, TheHomeAndWhatIsWrittenInItAreTheUsersAlone) {
  const std::string fresh = dirs().file("new/qvcamera");
  ::setenv("QV_HOME", fresh.c_str(), 1);
  kit::Paths::reload();
  EXPECT_EQ(kit::Paths::home(), fresh);
  EXPECT_EQ(modeOf(fresh), 0700);
  EXPECT_EQ(modeOf(kit::Paths::documents()), 0700);
  ASSERT_TRUE(kit::writeFileAtomic(fresh + "/settings", std::string("x")));
  ASSERT_TRUE(kit::writeFileAtomic(fresh + "/photo.jpg", std::string("x"), 0644));
  EXPECT_EQ(modeOf(fresh + "/settings"), 0600);
  EXPECT_EQ(modeOf(fresh + "/photo.jpg"), 0644);  // asked for

  const std::string old = dirs().file("old"), outside = dirs().file("outside.txt");
  for (const char* folder : {"", "/Documents", "/Caches/images"}) {
    ASSERT_TRUE(kit::makeDirectories(old + folder));
    ::chmod((old + folder).c_str(), 0755);
  }
  for (const std::string& file : {old + "/Settings.plist", old + "/Documents/Statistics.plist",
                                  old + "/Caches/images/a", outside}) {
    std::ofstream(file) << "x";
    ::chmod(file.c_str(), 0644);
  }
  ::chmod((old + "/Caches/images/a").c_str(), 0755);
  ASSERT_EQ(::symlink(outside.c_str(), (old + "/link").c_str()), 0);
  ::setenv("QV_HOME", old.c_str(), 1);
  kit::Paths::reload();
  EXPECT_EQ(kit::Paths::home(), old);
  for (const char* folder : {"", "/Documents", "/Caches", "/Caches/images"})
    EXPECT_EQ(modeOf(old + folder), 0700) << folder;
  EXPECT_EQ(modeOf(old + "/Settings.plist"), 0600);
  EXPECT_EQ(modeOf(old + "/Documents/Statistics.plist"), 0600);
  EXPECT_EQ(modeOf(old + "/Caches/images/a"), 0700);  // the owner's bits stay
  EXPECT_EQ(modeOf(outside), 0644);  // a link is not followed
}

}  // namespace

namespace {

// A folder takes the place of another in one step, whether or not one was there; the
// old content goes, and a source that is no folder changes nothing.
TEST_F(FilesTest, ReplaceDirectorySwapsInTheNewFolder) {
  const std::string home = kit::Paths::home();
  const std::string target = home + "/DIY", fresh = home + "/DIY.new";
  ASSERT_TRUE(kit::makeDirectories(fresh));
  std::ofstream(fresh + "/a") << "new";
  EXPECT_TRUE(kit::replaceDirectory(fresh, target));
  EXPECT_TRUE(kit::fileExists(target + "/a"));
  EXPECT_FALSE(kit::fileExists(fresh));

  ASSERT_TRUE(kit::makeDirectories(fresh));
  std::ofstream(fresh + "/b") << "newer";
  EXPECT_TRUE(kit::replaceDirectory(fresh, target));
  EXPECT_TRUE(kit::fileExists(target + "/b"));
  EXPECT_FALSE(kit::fileExists(target + "/a"));
  EXPECT_FALSE(kit::fileExists(fresh));

  EXPECT_FALSE(kit::replaceDirectory(home + "/nothing", target));
  EXPECT_TRUE(kit::fileExists(target + "/b"));
}

}  // namespace
