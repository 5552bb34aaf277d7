/*
 * Wraps std::filesystem calls with error codes so that no call throws. Move and copy first check
 * that the source exists and treat one file named twice as already done. They then empty the
 * destination so the rename or recursive copy lands on a free path.
 */
#include "app/base/QVFileManage.h"

#include <filesystem>

#include "platform/foundation/Files.h"

namespace fs = std::filesystem;

namespace {
// Both paths name one file: replacing the destination would remove the source first.
bool samePlace(const std::string& from, const std::string& to) {
  // Paths that do not exist set ec and make equivalent false, so a missing destination never
  // counts as the same place.
  std::error_code ec;
  return fs::equivalent(from, to, ec) && !ec;
}
}  // namespace

std::string QVFileManage::docDirectory() { return kit::Paths::documents(); }

std::string QVFileManage::appendDocDirectory(const std::string& name) {
  return kit::joinPath(docDirectory(), name);
}

bool QVFileManage::isfileExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as existing and can be
  // removed.
  return fs::exists(fs::symlink_status(path, ec));
}

bool QVFileManage::createDocDirectory(const std::string& path) {
  if (isfileExists(path)) return true;
  std::error_code ec;
  return fs::create_directory(path, ec) && !ec;
}

bool QVFileManage::removeFile(const std::string& path) {
  if (!isfileExists(path)) return true;
  std::error_code ec;
  // remove_all also takes a directory with all its contents; success is judged by ec and by the
  // path being gone afterwards.
  fs::remove_all(path, ec);
  return !ec && !isfileExists(path);
}

bool QVFileManage::moveFile(const std::string& from, const std::string& to) {
  if (!isfileExists(from)) return false;
  if (samePlace(from, to)) return true;
  if (!removeFile(to)) return false;
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

bool QVFileManage::copyFile(const std::string& from, const std::string& to) {
  if (!isfileExists(from)) return false;
  if (samePlace(from, to)) return true;
  if (!removeFile(to)) return false;
  std::error_code ec;
  fs::copy(from, to, fs::copy_options::recursive, ec);
  return !ec;
}
