// The compiled-in factory catalogue of filters and groups, and the one file that keeps
// the user's catalogue (Documents/FilterGroupConfig.plist): reading with version and
// shape checks, writing, and restoring the factory state. Class operations only.
#pragma once

#include <string>
#include <vector>

#include "app/filters/QVFilterCatalogue.h"

class QVFilterFactorySettings {
 public:
  QVFilterFactorySettings() = delete;

  // The catalogue to use: the file when it was written by the running version and has
  // a sound shape; otherwise the factory catalogue, which is written to the file.
  static QVFilterCatalogue getFilterGroupConfig();

  // A new factory catalogue (filters and groups; no version, no count).
  static QVFilterCatalogue generateFactorySettingDict();
  static std::vector<QVFilterItem> generateFilterArray();
  // One filter item of the factory table (row = filter index). The live preview id
  // depends on the device model: older models get the cheaper variant.
  static QVFilterItem generateFilter(int row);
  // The 8 groups; stamps each member's factory group and position into `filters`.
  static std::vector<QVFilterGroup> generateFilterArrayWithFilters(std::vector<QVFilterItem>& filters);
  static QVFilterGroup generateGroupWithFiltersAtIndex(std::vector<QVFilterItem>& filters, int group);
  // Items of a factory group that carry the new bit.
  static int getNewFilterCount(const std::vector<QVFilterItem>& filters);

  // "v" followed by the bundle version.
  static std::string currentVersion();
  static std::string filterGroupConfigPath();
  // Writes the catalogue atomically; false (with an error line) when it could not.
  static bool flushFilterGroupConfig(const QVFilterCatalogue& catalogue);
  // Option bit 0: empty the favourites and put the factory hidden flags back. Favourite
  // bits are always cleared, and with them the favourites group, so the two never
  // disagree. New marks and the order of groups 1..7 stay. Writes the file.
  static void restoreFactoryFilterGroupWithOption(QVFilterCatalogue& catalogue, int option);
  static bool removeFilterConfigFile();
};
