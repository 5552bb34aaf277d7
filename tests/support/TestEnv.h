// Test environment: every test gets fresh program folders in a temporary directory, the
// manual clock, an empty main loop and no leftover observers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit_test {

// Fresh QV_HOME / QV_PHOTOS under a temporary folder; removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Base fixture: temporary folders, manual clock, clean run loop and notification centre,
// captured log lines.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Lines logged since SetUp.
  const std::vector<std::string>& logLines() const;
  bool logContains(const std::string& needle) const;
  // Every bundle image asked for since SetUp was in the bundle: the image loader logs
  // each name it cannot find, in either skin ("pink_" names in the pink one).
  void expectEveryBundleImageFound() const;
  const TempDir& dirs() const { return *dir_; }
  // Runs the main loop for `seconds` of manual time.
  void advance(double seconds);

 private:
  std::unique_ptr<TempDir> dir_;
};

// Source tree root (for fixtures checked into tests/).
std::string sourceDir();

}  // namespace kit_test
