/*
 * Builds material paths from the Documents and bundle folders and loads images from them. Every
 * name passes through inFolder, so a name that is not bare yields an empty path, which imageAtPath
 * turns into an empty image. The downloaded-first lookups try Documents/DIY and fall back to the
 * bundle's DIY folder, while the Sys lookups use the bundle only.
 */
#include "app/collage/DIYFileManager.h"

#include "app/base/QVFileManage.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"

namespace {

constexpr const char* kDownloadedFolder = "DIY";
constexpr const char* kStagingFolder = "Temp";

// The folder joined with a bare name; empty for anything else.
std::string inFolder(const std::string& folder, const std::string& name) {
  return kit::isBareName(name) ? kit::joinPath(folder, name) : std::string();
}

// The folder is created even when the name is then refused: LoadDIYfilePath("../x") makes
// Documents/DIY and answers an empty path.
std::string madeFolderWith(const std::string& folder, const std::optional<std::string>& name) {
  QVFileManage::createDocDirectory(folder);
  return name ? inFolder(folder, *name) : folder;
}

}  // namespace

std::string DIYFileManager::LoadfilePathStatic() { return QVFileManage::appendDocDirectory(kDownloadedFolder); }

std::string DIYFileManager::LoadfilePath(const std::string& name) { return inFolder(LoadfilePathStatic(), name); }

std::string DIYFileManager::LoadTempfilePath(const std::optional<std::string>& name) {
  return madeFolderWith(QVFileManage::appendDocDirectory(kStagingFolder), name);
}

std::string DIYFileManager::LoadDIYfilePath(const std::optional<std::string>& name) {
  return madeFolderWith(LoadfilePathStatic(), name);
}

std::string DIYFileManager::installingFolderPath() {
  return QVFileManage::appendDocDirectory("DIY.installing");
}

std::string DIYFileManager::bundleFolder() { return kit::joinPath(kit::Paths::resources(), "DIY"); }

kit::Image DIYFileManager::imageAtPath(const std::string& path) {
  if (path.empty() || !kit::fileExists(path)) return {};
  const double scale = path.find("@2x.") != std::string::npos ? 2.0 : 1.0;
  return kit::decodeImageFile(path, scale);
}

std::string DIYFileManager::getLoadImagePathByName(const std::string& name) {
  std::string downloaded = LoadfilePath(name);
  // An empty downloaded path, from a refused name, skips the disk check and falls through to the
  // bundle, where the same name is refused again.
  if (!downloaded.empty() && kit::fileExists(downloaded)) return downloaded;
  return getSysImagePathByName(name);
}

kit::Image DIYFileManager::getLoadBorderImageByName(const std::string& name) {
  return imageAtPath(getLoadImagePathByName(name));
}

kit::Image DIYFileManager::getLoadPaperImageByName(const std::string& name) {
  return imageAtPath(getLoadImagePathByName(name));
}

std::string DIYFileManager::getSysImagePathByName(const std::string& name) { return inFolder(bundleFolder(), name); }

kit::Image DIYFileManager::getSysBorderImageByName(const std::string& name) {
  return imageAtPath(getSysImagePathByName(name));
}

kit::Image DIYFileManager::getSysPaperImageByName(const std::string& name) {
  return imageAtPath(getSysImagePathByName(name));
}

kit::Image DIYFileManager::getBorderImageByName(const std::string& name, const std::string&) {
  return getSysBorderImageByName(name);
}

kit::Image DIYFileManager::getPaperImageByName(const std::string& name, const std::string&) {
  return getSysPaperImageByName(name);
}

std::string DIYFileManager::getImagePathByName(const std::string& name, const std::string& folder) {
  if (folder.empty()) return getSysImagePathByName(name);
  // A folder that is not bare names nothing: "a/b" answers empty, while "cards" gives the bundle's
  // DIY/cards joined with the name.
  if (!kit::isBareName(folder)) return {};
  return inFolder(kit::joinPath(bundleFolder(), folder), name);
}

// These go through the downloaded-first lookups, so a downloaded file of the same name wins here
// too.
kit::Image DIYBoderFrame::getSysItemImageByName(const std::string& name) {
  return DIYFileManager::getLoadBorderImageByName(name);
}

std::string DIYBoderFrame::getSysItemPathByName(const std::string& name) {
  return DIYFileManager::getLoadImagePathByName(name);
}

kit::Image DIYBackPaper::getSysItemColorByName(const std::string& name) {
  return DIYFileManager::getLoadPaperImageByName(name);
}
