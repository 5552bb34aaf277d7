/*
 * Builds the factory filter catalogue from two fixed tables and keeps it in the documents folder.
 * generateFactorySettingDict turns each filter row into an item and each group row into a group,
 * writing each group's number and positions back into its member items. getFilterGroupConfig
 * returns the saved file when it carries the current app version and passes the shape checks.
 * Otherwise it builds the factory state, counts its new filters, stamps the version and writes it.
 * The restore and flush calls write changes back to the same file.
 */
#include "app/filters/QVFilterFactorySettings.h"

#include "app/base/QVDevice.h"
#include "app/base/Statistics.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace {

constexpr const char* kConfigFileName = "FilterGroupConfig.plist";

struct FilterRow {
  const char* name;
  const char* icon;
  // Preview id for device model codes below threshold. With a threshold of 0 no unsigned code is
  // below it, so the regular preview is always taken.
  int lowEndPreview;
  unsigned threshold;  // device model codes below it take the low-end preview
  int preview;
  int final;
  // QVFilterAttribute bits. restoreFactoryFilterGroupWithOption reads the kHidden bit back from
  // here: 0x90001 has it set, 0x10001 does not.
  int attribute;
};

// Position = filter index. Index 0 stands for the unfiltered photo.
const FilterRow kFilterRows[QVFilterCatalogue::kFilterCount] = {
    {"", "", 0, 0, 0, 0, 0x10001},
    {"清新美白", "自拍_清新美白.png", 0, 0, 9, 9, 0x10001},
    {"阳光物语", "自拍_阳光物语.png", 0, 0, 15, 15, 0x10001},
    {"高清自拍", "自拍_高清自拍.png", 0, 0, 0, 14, 0x20001},
    {"时尚", "写真_时尚.png", 0, 0, 72, 72, 0x10001},
    {"清逸", "写真_清逸.png", 0, 0, 20, 20, 0x10001},
    {"淡雅", "写真_淡雅.png", 0, 0, 51, 51, 0x10001},
    {"幻想", "写真_幻想.png", 0, 0, 69, 69, 0x10001},
    {"古典", "写真_古典.png", 0, 0, 68, 68, 0x10001},
    {"银装", "写真_银装.png", 0, 0, 64, 64, 0x10001},
    {"素描", "艺术_素描.png", 3, 12, 81, 81, 0x10001},
    {"蜡笔", "艺术_蜡笔.png", 0, 0, 2, 2, 0x10001},
    {"版画", "艺术_版画.png", 0, 0, 36, 36, 0x10001},
    {"浪漫卡通", "艺术_浪漫卡通.png", 0, 12, 76, 34, 0x10001},
    {"抽象卡通", "艺术_抽象卡通.png", 0, 12, 75, 33, 0x90001},
    {"水彩", "艺术_水彩.png", 0, 0, 0, 7, 0x90001},
    {"油画", "艺术_油画.png", 0, 0, 0, 8, 0x10001},
    {"明亮", "风景_明亮.png", 0, 0, 61, 61, 0x10001},
    {"浓郁", "风景_浓郁.png", 0, 0, 11, 11, 0x10001},
    {"绚丽", "风景_绚丽.png", 0, 0, 0, 12, 0x20001},
    {"绚丽", "风景_绚丽.png", 0, 0, 0, 74, 0x30001},
    {"夜景", "风景_夜景.png", 0, 0, 0, 13, 0x20001},
    {"秋日私语", "经典_秋日私语.png", 0, 0, 18, 18, 0x10001},
    {"深沉", "经典_深沉.png", 0, 0, 63, 63, 0x10001},
    {"咖啡", "经典_咖啡.png", 0, 0, 16, 16, 0x10001},
    {"戴安娜", "经典_戴安娜.png", 0, 0, 25, 25, 0x10001},
    {"紫罗兰", "经典_紫罗兰.png", 0, 0, 54, 54, 0x10001},
    {"曾经", "怀旧_曾经.png", 0, 0, 47, 47, 0x10001},
    {"往事", "怀旧_往事.png", 0, 0, 65, 65, 0x10001},
    {"青涩年代", "怀旧_青涩年代.png", 0, 0, 24, 24, 0x10001},
    {"纪录片", "怀旧_纪录片.png", 0, 0, 23, 23, 0x10001},
    {"经典黑白", "黑白_经典黑白.png", 0, 0, 53, 53, 0x10001},
    {"清晰黑白", "黑白_清晰黑白.png", 0, 0, 67, 67, 0x10001},
    {"干墨", "黑白_干墨.png", 0, 0, 5, 5, 0x10001},
    {"美肤", "自拍_美肤.png", 0, 0, 0, 77, 0x10001},
    {"美型", "自拍_清新美白.png", 0, 0, 0, 78, 0x10001},
    {"法国油画", "艺术_法国油画.png", 0, 0, 0, 80, 0x10002},
    {"水粉", "艺术_水粉.png", 0, 0, 0, 6, 0x90001},
    {"彩铅", "艺术_彩铅.png", 92, 12, 93, 93, 0x10001},
    {"自动", "", 0, 0, 0, 96, 0x10001},
    {"水墨", "艺术_水墨.png", 0, 0, 0, 104, 0x210001},
    {"彩墨", "艺术_彩墨.png", 0, 0, 0, 105, 0x210001},
    {"Manga", "艺术_彩铅.png", 106, 12, 107, 107, 0x10001},
    {"抽象漫画", "艺术_抽象漫画.png", 0, 12, 0, 109, 0x290001},
    {"浪漫漫画", "艺术_浪漫漫画.png", 0, 12, 0, 110, 0x210001},
    {"黑白漫画", "艺术_黑白漫画.png", 0, 12, 0, 108, 0x210001},
    {"Mirror", "艺术_彩铅.png", 82, 12, 82, 82, 0x10001},
    {"TWIRL", "艺术_彩铅.png", 84, 12, 84, 84, 0x10001},
};

// One factory group: its name, its icon stem and its member filter indexes in display order.
struct GroupRow {
  const char* name;
  const char* icon;
  std::vector<int> members;
};

// Position = group index; group 0 is the user's favourites.
const GroupRow kGroupRows[QVFilterCatalogue::kGroupCount] = {
    {"最爱", "最爱", {}},
    {"艺术", "艺术", {11, 38, 10, 41, 40, 45, 44, 43, 13, 14, 16, 12, 15, 37}},
    {"自拍", "自拍", {1, 2, 34, 35, 3}},
    {"写真", "写真", {4, 5, 6, 7, 8, 9}},
    {"风景", "风景", {17, 18, 20, 21}},
    {"经典", "经典", {22, 23, 24, 25, 26}},
    {"怀旧", "怀旧", {27, 28, 29, 30}},
    {"黑白", "黑白", {31, 32, 33}},
};

}  // namespace

// Expects row in 0..kFilterCount-1. For example, a row with threshold 12, low-end preview 3 and
// preview 81 gives 3 on device code 5 and 81 on code 12 or above. The group stays -1 until a group
// row claims the item.
QVFilterItem QVFilterFactorySettings::generateFilter(int row) {
  const FilterRow& r = kFilterRows[row];
  QVFilterItem item;
  item.name = r.name;
  item.icon = r.icon;
  // An unrecognised model (code 0) counts as an old one.
  item.preview = unsigned(QVDevice::deviceType()) < r.threshold ? r.lowEndPreview : r.preview;
  item.final = r.final;
  item.attribute = r.attribute;
  item.group = -1;
  return item;
}

std::vector<QVFilterItem> QVFilterFactorySettings::generateFilterArray() {
  std::vector<QVFilterItem> filters;
  for (int i = 0; i < QVFilterCatalogue::kFilterCount; ++i) filters.push_back(generateFilter(i));
  return filters;
}

// Writes each member's group and position back into `filters`, so it must be the full array. In
// group 4, with members {17, 18, 20, 21}, filter 20 gets group 4 and index 2. Group 0 lists no
// members and writes nothing, and an index listed by two groups keeps the later group's values.
QVFilterGroup QVFilterFactorySettings::generateGroupWithFiltersAtIndex(std::vector<QVFilterItem>& filters,
                                                                      int group) {
  const GroupRow& r = kGroupRows[group];
  QVFilterGroup g{r.name, r.icon, r.members};
  for (size_t i = 0; i < r.members.size(); ++i) {
    filters[r.members[i]].group = group;
    filters[r.members[i]].index = int(i);
  }
  return g;
}

std::vector<QVFilterGroup> QVFilterFactorySettings::generateFilterArrayWithFilters(
    std::vector<QVFilterItem>& filters) {
  std::vector<QVFilterGroup> groups;
  for (int g = 0; g < QVFilterCatalogue::kGroupCount; ++g) {
    groups.push_back(generateGroupWithFiltersAtIndex(filters, g));
  }
  return groups;
}

QVFilterCatalogue QVFilterFactorySettings::generateFactorySettingDict() {
  QVFilterCatalogue c;
  // Items are built first because building the groups writes group and index into them.
  c.filters = generateFilterArray();
  c.groups = generateFilterArrayWithFilters(c.filters);
  return c;
}

// Only grouped new items count. In the factory table the kNew rows 40, 41, 43, 44 and 45 all sit
// in group 1, giving 5.
int QVFilterFactorySettings::getNewFilterCount(const std::vector<QVFilterItem>& filters) {
  int count = 0;
  for (const QVFilterItem& f : filters) {
    if (f.group != -1 && f.has(QVFilterAttribute::kNew)) ++count;
  }
  return count;
}

std::string QVFilterFactorySettings::currentVersion() { return Statistics::getLargeAppVersion(); }

std::string QVFilterFactorySettings::filterGroupConfigPath() {
  return kit::joinPath(kit::Paths::documents(), kConfigFileName);
}

QVFilterCatalogue QVFilterFactorySettings::getFilterGroupConfig() {
  std::string path = filterGroupConfigPath();
  std::string version = currentVersion();
  if (kit::fileExists(path)) {
    std::optional<kit::Value> root = kit::Plist::readFile(path);
    // The version is compared before the shape is checked. A file from any other version is
    // therefore replaced by the factory state, and its favourites and hidden choices are lost.
    if (root && (*root)["version"].toString() == version) {
      std::string problem;
      if (auto catalogue = QVFilterCatalogue::fromValue(*root, &problem)) return *catalogue;
      KIT_LOGE("%s is damaged (%s); using the factory filters", kConfigFileName, problem.c_str());
    }
  }
  // Missing, unreadable, damaged or written by another version: the factory state.
  QVFilterCatalogue c = generateFactorySettingDict();
  c.newsCount = getNewFilterCount(c.filters);
  c.version = version;
  // The factory state is returned even when the write fails; the failure is only logged.
  flushFilterGroupConfig(c);
  return c;
}

bool QVFilterFactorySettings::flushFilterGroupConfig(const QVFilterCatalogue& catalogue) {
  std::string path = filterGroupConfigPath();
  if (kit::Plist::writeFile(path, catalogue.toValue())) return true;
  KIT_LOGE("%s could not be written", kConfigFileName);
  return false;
}

// Bit 1 of `option` also resets each hidden bit to its factory value. Other attribute bits, group
// membership and positions stay as they are.
void QVFilterFactorySettings::restoreFactoryFilterGroupWithOption(QVFilterCatalogue& catalogue, int option) {
  // Every favourite bit goes, so the favourites list goes with it.
  catalogue.groups[0].filters.clear();
  for (int i = 0; i < QVFilterCatalogue::kFilterCount; ++i) {
    QVFilterItem& f = catalogue.filters[i];
    if (option & 1) f.set(QVFilterAttribute::kHidden, (kFilterRows[i].attribute & QVFilterAttribute::kHidden) != 0);
    f.set(QVFilterAttribute::kFavorite, false);
  }
  flushFilterGroupConfig(catalogue);
}

// Once the file is removed, the next getFilterGroupConfig finds no file and writes the factory
// state again.
bool QVFilterFactorySettings::removeFilterConfigFile() { return kit::removeFile(filterGroupConfigPath()); }
