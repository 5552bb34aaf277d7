/*
 * Builds the built-in collage catalogue and keeps it as a plist in the documents folder. Constant
 * tables of rows, one table per style kind, become style dictionaries keyed COLLAGE_<id> under
 * "collageArray", and the group limits become the "collages" dictionary. getCollageGroupConfig
 * reads the stored catalogue, rebuilds it when it is missing, unusable or written by another app
 * version, stamps the version and writes it back.
 */
#include "app/collage/QVCollageFactorySettings.h"

#include <vector>

#include "app/base/QVDevice.h"
#include "app/base/QVFileManage.h"
#include "app/base/Statistics.h"
#include "app/collage/DIYFileManager.h"
#include "app/collage/PuzzlePaperColor.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace {

using Ints = std::vector<int>;
using Names = std::vector<const char*>;

// Fields every row starts with.
struct CommonRow {
  const char* chName;
  const char* ch2Name;
  const char* enName;
  int styleId;
  // multiChooser and singleChooser go to FiltersStyle and singelFiltersStyle; the waterfall row's
  // -1 makes no chooser.
  int multiChooser;
  Ints multiFilters;
  bool multiUseFilter;
  int singleChooser;
  Ints singleFilters;
  bool singleUseFilter;
  // generator goes to RectStyle, corner to Rectcorner and gap to RectPage.
  int generator;
  int corner;
  int gap;
};

struct ColourRow {
  CommonRow common;
  // Paper colour codes as puzzlePaperColor reads them: -1 white, 1 dark grey, anything else black,
  // so the Natural row's {0} gives black paper only.
  Ints paperColours;
};

struct FrameRow {
  CommonRow common;
  Names cellFrames;
  int paperFilterId;
  Names mainFrames;
};

struct ResourceRow {
  CommonRow common;
  Names cellFrames;
  Names papers;
  Names mainFrames;
};

// Filter number lists shared by several rows; kWhiteGrey gives white and dark grey paper.
const Ints kF = {20, 51, 69, 68, 63, 16, 65};
const Ints kS = {72, 20, 68, 18, 25, 65};
const Ints kRainbow = {97, 98, 99, 100, 101, 102, 103};
const Ints kWhiteGrey = {-1, 1};

// Each row's styleId becomes its key, so ids must differ across all five tables or two rows share
// one key.
const std::vector<ColourRow> _qvBaseCollage = {
    {{"圆角", "圆角", "Roundrect", 0, 1, kF, false, 2, kS, true, -1, 7, 6}, kWhiteGrey},
    {{"自然", "自然", "Natural", 7, 1, kF, false, 2, kS, true, -1, 0, 0}, {0}},
    {{"经典", "经典", "Classic", 1, 1, kF, false, 2, kS, true, -1, 0, 6}, kWhiteGrey},
    {{"Quadrata", "Quadrata", "Quadrata", 2, 1, kF, false, 2, kS, true, 0, 0, 2}, kWhiteGrey},
};
const std::vector<ColourRow> _qvSegmentCollage = {
    {{"七色", "七色", "Rainbow", 8, 3, kRainbow, true, 3, kRainbow, true, 3, 0, 2}, kWhiteGrey},
};
const std::vector<ColourRow> _qvSpilteCollage = {
    {{"拼接", "拼接", "Waterfall", 4, -1, {}, false, -1, {}, false, 2, 0, 4}, kWhiteGrey},
};
const std::vector<FrameRow> _qvDIYBaseCollage = {
    {{"随意的优雅", "随意的优雅", "Casual Elegant", 3, 1, kF, false, 2, kS, true, 1, 7, 0},
     {"frameretro1a.220px.png", "frameretro1b.220px.png", "frameretro1c.220px.png", "frameretro1d.220px.png"},
     91,
     {}},
    {{"散落的曾经", "散落的曾经", "Memory Pieces", 6, 0, {47, 65}, true, 0, {47, 65}, true, 1, 7, 0},
     {"frameretro2a.220px.png", "frameretro2b.220px.png", "frameretro2c.220px.png", "frameretro2d.220px.png"},
     94,
     {}},
};
const std::vector<ResourceRow> _qvDIYResourceCollage = {
    {{"元旦", "元旦", "Happy New Year", 5, 1, kF, false, 2, kS, true, 1, 7, 0},
     {"seedFrame0.png", "seedFrame1.png", "seedFrame2.png", "seedFrame3.png"},
     {"mainBackground0.jpg", "mainBackground1.jpg", "mainBackground2.jpg"},
     {"mainFrame0.png", "mainFrame1.png", "mainFrame2.png", "mainFrame3.png", "mainFrame4.png", "mainFrame5.png",
      "mainFrame6.png", "mainFrame7.png"}},
};

// The limits record.
struct GroupLimits {
  // defaultMaxPhotos or maxPhotosAtThreshold becomes photoNumMax, chosen by comparing the device
  // type with deviceTypeThreshold.
  int defaultMaxPhotos;
  int deviceTypeThreshold;
  int maxPhotosAtThreshold;
  // The style ids listed under Collages and singelCollages; the single list starts with 8, the
  // Rainbow segment style.
  Ints multiOrder;
  int singleCells;
  Ints singleOrder;
};
const GroupLimits _group = {8, 11, 12, {0, 1, 2, 3, 4, 7, 5, 6}, 5, {8, 0, 1, 2, 3, 7, 5}};

constexpr const char* kConfigName = "CollagesConfig.plist";
// Stored as the "hashcode" of a newly built catalogue.
constexpr const char* kInitialHashcode = "1123456789ABCDEF";

kit::Value intArray(const Ints& values) {
  kit::Value::Array a;
  for (int v : values) a.emplace_back(v);
  return kit::Value(std::move(a));
}

kit::Value nameArray(const Names& names) {
  kit::Value::Array a;
  for (const char* n : names) a.emplace_back(n);
  return kit::Value(std::move(a));
}

// Writes the keys every style has; mode goes to ModeStyle.
kit::Value generateBaseCollageAndCOllage(const CommonRow& row, int mode) {
  kit::Value d(kit::Value::Dictionary{});
  d.set("CHname", row.chName);
  d.set("CH2name", row.ch2Name);
  d.set("ENname", row.enName);
  d.set("CollageId", row.styleId);
  d.set("FiltersStyle", row.multiChooser);
  d.set("Filters", intArray(row.multiFilters));
  d.set("useFilter", row.multiUseFilter);
  d.set("singelFiltersStyle", row.singleChooser);
  d.set("singelFilters", intArray(row.singleFilters));
  d.set("usesingelFilter", row.singleUseFilter);
  d.set("RectStyle", row.generator);
  d.set("Rectcorner", row.corner);
  d.set("RectPage", row.gap);
  d.set("ModeStyle", mode);
  return d;
}

kit::Value colourStyle(const ColourRow& row, int mode) {
  kit::Value d = generateBaseCollageAndCOllage(row.common, mode);
  d.set("paperColor", intArray(row.paperColours));
  return d;
}

// A catalogue as it must look to be used: the two dictionaries at the top.
bool isUsable(const kit::Value& v) {
  return v.isDictionary() && v["collageArray"].isDictionary() && v["collages"].isDictionary();
}

}  // namespace

// Id 7 gives "COLLAGE_7".
std::string QVCollageFactorySettings::getKeyByID(int styleId) { return "COLLAGE_" + std::to_string(styleId); }

kit::Value QVCollageFactorySettings::generateBaseCollage(int row) {
  // Rows are taken with at(), so an index past the table throws std::out_of_range.
  return colourStyle(_qvBaseCollage.at(size_t(row)), kModeBase);
}

kit::Value QVCollageFactorySettings::generateSegMentCollage(int row) {
  return colourStyle(_qvSegmentCollage.at(size_t(row)), kModeSegment);
}

kit::Value QVCollageFactorySettings::generateSpilteCollage(int row) {
  return colourStyle(_qvSpilteCollage.at(size_t(row)), kModeWaterfall);
}

kit::Value QVCollageFactorySettings::generateDIYBaseCollage(int row) {
  const FrameRow& r = _qvDIYBaseCollage.at(size_t(row));
  kit::Value d = generateBaseCollageAndCOllage(r.common, kModeFrame);
  d.set("Frames", nameArray(r.cellFrames));
  d.set("paperFilterId", r.paperFilterId);
  d.set("mainFrames", nameArray(r.mainFrames));
  return d;
}

kit::Value QVCollageFactorySettings::generateDIYResourceCollage(int row) {
  const ResourceRow& r = _qvDIYResourceCollage.at(size_t(row));
  kit::Value d = generateBaseCollageAndCOllage(r.common, kModeResource);
  d.set("Frames", nameArray(r.cellFrames));
  d.set("papers", nameArray(r.papers));
  d.set("mainFrames", nameArray(r.mainFrames));
  return d;
}

kit::Value QVCollageFactorySettings::generateCollageArray() {
  kit::Value all(kit::Value::Dictionary{});
  auto put = [&](kit::Value style) {
    // The key comes from the built dictionary's own CollageId.
    const std::string key = getKeyByID(int(style["CollageId"].toInt()));
    all.set(key, std::move(style));
  };
  for (size_t i = 0; i < _qvBaseCollage.size(); i++) put(generateBaseCollage(int(i)));
  // The segment, waterfall and resource tables each have one row, so only index 0 is used.
  put(generateSegMentCollage(0));
  put(generateSpilteCollage(0));
  for (size_t i = 0; i < _qvDIYBaseCollage.size(); i++) put(generateDIYBaseCollage(int(i)));
  put(generateDIYResourceCollage(0));
  return all;
}

kit::Value QVCollageFactorySettings::generateCollages() {
  // The device code counts as unsigned, as the tables always compared it.
  const unsigned type = unsigned(QVDevice::deviceType());
  // Compared as unsigned: type 12 gives 12 photos, type 5 gives 8, and a negative code such as -1
  // turns into 4294967295 and counts as large.
  const bool large = type >= unsigned(_group.deviceTypeThreshold);
  kit::Value h(kit::Value::Dictionary{});
  h.set("photoNumMax", large ? _group.maxPhotosAtThreshold : _group.defaultMaxPhotos);
  h.set("singelNumMax", _group.singleCells);
  h.set("hashcode", kInitialHashcode);
  h.set("Collages", intArray(_group.multiOrder));
  h.set("singelCollages", intArray(_group.singleOrder));
  h.set("stuffStatus", true);
  h.set("HashInServer", "");
  return h;
}

std::string QVCollageFactorySettings::collageGroupConfigPath() { return QVFileManage::appendDocDirectory(kConfigName); }

bool QVCollageFactorySettings::userCollageGroupSettingsExist() { return kit::fileExists(collageGroupConfigPath()); }

bool QVCollageFactorySettings::flushCollageGroupConfig(const kit::Value& catalogue) {
  // A failed write is logged and returned; getCollageGroupConfig ignores the result and still
  // returns the catalogue.
  bool ok = kit::Plist::writeFile(collageGroupConfigPath(), catalogue);
  if (!ok) KIT_LOGE("collage catalogue could not be written");
  return ok;
}

kit::Value QVCollageFactorySettings::getCollageGroupConfig() {
  // An install cut short leaves its folder behind; it holds nothing in use.
  QVFileManage::removeFile(DIYFileManager::installingFolderPath());
  const std::string version = Statistics::getAppVersion();
  std::optional<kit::Value> stored;
  if (userCollageGroupSettingsExist()) stored = kit::Plist::readFile(collageGroupConfigPath());
  kit::Value catalogue;
  // A stored catalogue is kept only when it reads, has both dictionaries and carries this app
  // version; otherwise the file or folder at LoadfilePathStatic is removed and everything is
  // rebuilt. Only an unusable catalogue is logged, not a missing one or another version's.
  if (stored && isUsable(*stored) && (*stored)["app_version"].toString() == version) {
    catalogue = std::move(*stored);
  } else {
    if (stored && !isUsable(*stored)) KIT_LOGE("collage catalogue unusable, rebuilt");
    QVFileManage::removeFile(DIYFileManager::LoadfilePathStatic());
    catalogue = kit::Value(kit::Value::Dictionary{});
    catalogue.set("collageArray", generateCollageArray());
    catalogue.set("collages", generateCollages());
  }
  // The version is stamped and the catalogue written on every call, kept or rebuilt.
  catalogue.set("app_version", version);
  flushCollageGroupConfig(catalogue);
  return catalogue;
}

kit::Color QVCollageFactorySettings::getColor(int code) { return puzzlePaperColor(code); }
