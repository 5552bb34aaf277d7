/*
 * Keeps one process-wide catalogue loaded from the factory settings, answers style lookups and
 * header fields from it, and applies a downloaded resource package. A finished download calls
 * updateDataFromFile, which applies the package at once through loadXmlData or, while the editor
 * is open, sets needUpdate and writes; getDataFromTempFile and checkUpdatePuzzle later act on that
 * waiting mark. loadXmlData checks the manifest in Documents/Temp, swaps the materials in through
 * installFiles, then updates the header and the resource style's names. Every write goes through
 * flush, which the background and terminate notices also call.
 */
#include "app/collage/QVCollageManager.h"

#include <filesystem>

#include "app/base/QVFileManage.h"
#include "app/collage/DIYFileManager.h"
#include "app/collage/PuzzlePackage.h"
#include "app/collage/QVCollageCheckNet.h"
#include "app/collage/QVCollageFactorySettings.h"
#include "app/collage/imageFrameCacheArrary.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/FolderSwap.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/SystemNotifications.h"

namespace fs = std::filesystem;

namespace {

constexpr int kResourceStyleId = 5;

// A function-local static, so it is built on first use; resetForTesting empties it, and the next
// defaultManager call loads the catalogue file again.
std::unique_ptr<QVCollageManager>& instanceSlot() {
  static std::unique_ptr<QVCollageManager> manager;
  return manager;
}

std::string tempFolder() { return QVFileManage::appendDocDirectory("Temp"); }

// Puts a file of Documents/Temp into the installing folder. A hard link keeps the
// unpacked file in place, so an install cut short can run again from the same files.
bool gather(const std::string& from, const std::string& to) {
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link or a missing file is refused rather
  // than gathered.
  if (!fs::is_regular_file(fs::symlink_status(from, ec))) return false;
  fs::create_hard_link(from, to, ec);
  if (!ec) return true;
  // Reached when the hard link fails, for example across volumes or when the target already
  // exists; the copy then overwrites the target.
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace

QVCollageManager& QVCollageManager::defaultManager() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new QVCollageManager());
  return *slot;
}

void QVCollageManager::flushCollagesConfig() {
  // Does nothing before the manager exists, so a notice never causes a catalogue load.
  if (instanceSlot()) instanceSlot()->flush();
}

void QVCollageManager::resetForTesting() { instanceSlot().reset(); }

QVCollageManager::QVCollageManager() : catalogue_(QVCollageFactorySettings::getCollageGroupConfig()) {
  // Both maxima are read once here; a later change to the header, such as an applied package, does
  // not update them.
  photoNumMax_ = int(header()["photoNumMax"].toInt());
  singelNumMax_ = int(header()["singelNumMax"].toInt());
  // A desktop quit skips the background notice, so the terminate notice writes too.
  auto& centre = kit::NotificationCenter::defaultCenter();
  // The handlers capture nothing and reach the manager through flushCollagesConfig, so they write
  // whichever manager the slot holds at that moment.
  background_ = centre.observe(kit::kAppDidEnterBackground, [](const kit::Notification&) { flushCollagesConfig(); },
                               nullptr, true);
  terminate_ = centre.observe(kit::kAppWillTerminate, [](const kit::Notification&) { flushCollagesConfig(); },
                              nullptr, true);
}

kit::Value& QVCollageManager::header() {
  // Gives callers a dictionary they can set keys on. The const getters read "collages" without
  // creating it.
  if (!catalogue_["collages"].isDictionary()) catalogue_.set("collages", kit::Value(kit::Value::Dictionary{}));
  return (*catalogue_.dictionary())["collages"];
}

bool QVCollageManager::flush() const { return QVCollageFactorySettings::flushCollageGroupConfig(catalogue_); }

const kit::Value* QVCollageManager::collageAtID(int styleId) const {
  // Styles are keyed by getKeyByID, so id 5 is found under "COLLAGE_5"; an entry that is not a
  // dictionary counts as absent.
  const auto* all = catalogue_["collageArray"].dictionary();
  if (!all) return nullptr;
  auto found = all->find(QVCollageFactorySettings::getKeyByID(styleId));
  return found != all->end() && found->second.isDictionary() ? &found->second : nullptr;
}

std::vector<int> QVCollageManager::getStyleIDArrayBySingel(bool single) const {
  std::vector<int> ids;
  // Non-integer entries are skipped; a missing list gives an empty vector.
  if (const auto* list = catalogue_["collages"][single ? "singelCollages" : "Collages"].array())
    for (const auto& v : *list)
      if (v.isInt()) ids.push_back(int(v.toInt()));
  return ids;
}

kit::Color QVCollageManager::getColor(int code) const { return QVCollageFactorySettings::getColor(code); }

bool QVCollageManager::needLongPressGuideWith(int styleId) {
  // Ids 3, 5, 6, 8 and 9 get no long-press guide; every other id, unknown ones included, gets one.
  return !(styleId == 3 || styleId == 5 || styleId == 6 || styleId == 8 || styleId == 9);
}

bool QVCollageManager::needDoubleClickGuideWith(int styleId) {
  return styleId == 3 || styleId == 5 || styleId == 6;
}

bool QVCollageManager::stuffHasComplete() const { return catalogue_["collages"]["stuffStatus"].toBool(); }
void QVCollageManager::setStuffsCompleteStatus(bool complete) { header().set("stuffStatus", complete); }
std::string QVCollageManager::gethashcode() const { return catalogue_["collages"]["hashcode"].toString(); }
std::string QVCollageManager::getServerHashCode() const { return catalogue_["collages"]["HashInServer"].toString(); }
void QVCollageManager::setServerHashCode(const std::string& tag) { header().set("HashInServer", tag); }
bool QVCollageManager::checkDataFromTempFile() const { return catalogue_["collages"]["needUpdate"].toBool(); }

void QVCollageManager::getDataFromTempFile() {
  // While the editor is open the package stays marked and is applied on a later call.
  if (checkDataFromTempFile() && !isUseing_) loadXmlData();
}

void QVCollageManager::updateDataFromFile() {
  if (!isUseing_) {
    loadXmlData();
    return;
  }
  // Written at once so the waiting mark outlives a quit before the editor closes.
  header().set("needUpdate", true);
  flush();
}

// Keeps the list's order: [5, 42, "x"] with only style 5 in the catalogue gives [5]. An empty
// result gives nothing, so the caller keeps its current order instead of an empty one.
std::optional<kit::Value> QVCollageManager::knownStyleIds(const kit::Value& list) const {
  const auto* items = list.array();
  if (!items) return std::nullopt;
  kit::Value::Array known;
  for (const auto& v : *items)
    if (v.isInt() && collageAtID(int(v.toInt()))) known.push_back(v);
  if (known.empty()) return std::nullopt;
  return kit::Value(std::move(known));
}

bool QVCollageManager::installFiles(const kit::Value& files) {
  const std::string installing = DIYFileManager::installingFolderPath();
  // Leftovers of an install cut short are removed first, so only this package's files are swapped
  // in.
  QVFileManage::removeFile(installing);
  if (!kit::makeDirectories(installing)) return false;
  if (const auto* names = files.array()) {
    for (const auto& item : *names) {
      const std::string* name = item.string();
      if (!name || !PuzzlePackage::isPlaceableName(*name) || *name == PuzzlePackage::kManifestName) continue;
      // A name the package lacks is left out; lookups then find the built-in file.
      gather(kit::joinPath(tempFolder(), *name), kit::joinPath(installing, *name));
    }
  }
  // On a failed swap the gathered folder is removed.
  if (kit::replaceDirectory(installing, DIYFileManager::LoadfilePathStatic())) return true;
  QVFileManage::removeFile(installing);
  return false;
}

// The materials go in first, then the catalogue with the new tag, then the unpacked
// package goes: a tag in the catalogue never stands over the materials of another one.
void QVCollageManager::loadXmlData() {
  const std::string manifestPath = kit::joinPath(tempFolder(), PuzzlePackage::kManifestName);
  std::optional<kit::Value> manifest;
  if (kit::fileExists(manifestPath)) manifest = kit::Plist::readFile(manifestPath);
  std::string error;
  if (!manifest || !PuzzlePackage::isAcceptableManifest(*manifest, &error)) {
    // Nothing can be applied; a waiting mark would hold off every later download.
    if (manifest) KIT_LOGE("collage package refused: %s", error.c_str());
    else KIT_LOGE("collage package has no manifest: nothing applied");
    // Only writes when the mark was set, so a refused package that was never marked costs no
    // write.
    if (checkDataFromTempFile()) {
      header().set("needUpdate", false);
      flush();
    }
    QVFileManage::removeFile(tempFolder());
    return;
  }
  if (!installFiles((*manifest)["files"])) {
    KIT_LOGE("collage materials could not be installed; the package waits");
    // The Temp files stay and needUpdate is set, so a later getDataFromTempFile or
    // checkUpdatePuzzle tries the install again.
    header().set("needUpdate", true);
    flush();
    return;
  }
  kit::Value& h = header();
  h.set("needUpdate", false);
  h.set("hashcode", (*manifest)["hashcode"]);
  if (auto order = knownStyleIds((*manifest)["CollagesNew"])) h.set("Collages", std::move(*order));
  if (auto order = knownStyleIds((*manifest)["singelCollagesNew"])) h.set("singelCollages", std::move(*order));
  auto& top = *catalogue_.dictionary();
  if (auto* all = top["collageArray"].dictionary()) {
    // Only the resource style takes names from the manifest, and each of its three names only when
    // the manifest holds a string for it.
    auto style = all->find(QVCollageFactorySettings::getKeyByID(kResourceStyleId));
    if (style != all->end() && style->second.isDictionary())
      for (const char* key : {"CHname", "CH2name", "ENname"})
        if ((*manifest)[key].isString()) style->second.set(key, (*manifest)[key]);
  }
  flush();
  QVFileManage::removeFile(tempFolder());
  // Frame images cached from the old materials are dropped so later lookups read the new files.
  imageFrameCacheArrary::defaultFrameArrary().removeAllFrameCacheData();
}

void QVCollageManager::checkUpdatePuzzle() {
  QVCollageManager& manager = defaultManager();
  // A package already waiting is not downloaded again; the download status is marked busy instead.
  if (manager.checkDataFromTempFile()) {
    manager.setDownLoadStatus(true);
    return;
  }
  checkUpdatePuzzleFromNet();
}

void QVCollageManager::checkUpdatePuzzleFromNet() {
  // Only a successful download leads to updateDataFromFile; a failure leaves the catalogue as it
  // is.
  QVCollageCheckNet::DownLoadPuzzleStuffWhenFinish([](bool ok) {
    if (ok) defaultManager().updateDataFromFile();
  });
}
