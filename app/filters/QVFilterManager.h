// The process-wide filter model: the catalogue of pickable filters (48 items by filter
// index, 8 groups of filter indexes) with every query and edit the picker, the camera
// and the filter library make. Edits stay in memory until flushFilterGroupConfig().
//
// One catalogue serves every photo phase: the phase arguments are accepted and ignored.
// A filter index outside 0..47 or a group index outside 0..7 reads as an empty item or
// group and is ignored by the edits.
#pragma once

#include <string>
#include <vector>

#include "app/filters/QVFilterCatalogue.h"

class QVFilterManager {
 public:
  // The singleton; the first call loads the catalogue (building the file when needed).
  static QVFilterManager& defaultManager();
  // Tests: drops the singleton so the next call loads the catalogue again.
  static void resetForTesting();

  // --- Groups
  const std::vector<QVFilterGroup>& groupsAtPhase(int phase) const;
  const QVFilterGroup& groupAtIndexAtPhase(int group, int phase) const;
  int getGroupCountAtPhase(int phase) const;
  // Group 0: it has a member; other groups: a member is neither favourite nor hidden.
  bool isVisiableGroupWithIndexAtPhase(int group, int phase) const;
  int getVisiableGroupCountAtPhase(int phase) const;
  // Members neither favourite nor hidden (group 0: every member).
  int getVisiableItemInGroupAtPhase(int group, int phase) const;
  std::string nameOfGroupAtIndexAtPhase(int group, int phase) const;
  std::string imageOfGroupAtIndexAtPhase(int group, int phase) const;          // icon + "_off.png"
  std::string imageSelectedOfGroupAtIndexAtPhase(int group, int phase) const;  // icon + "_on.png"
  std::string settingImageOfGroupAtIndexAtPhase(int group, int phase) const;   // icon + "_setting_off.png"
  // The group's own member list in display order (it follows later edits).
  const std::vector<int>& filtersOfGroupAtIndexWithPhase(int group, int phase) const;

  // --- Filters
  const QVFilterItem& filterAtIndex(int index) const;
  int newFiltersCount() const;
  std::string nameOfFilterAtIndex(int index) const;
  std::string imageOfFilterAtIndex(int index) const;
  int previewOfFilterAtIndex(int index) const;
  // The final filter id; the crayon look (id 2) has its own variant for the front camera.
  int finalOfFilterAtIndexAndUseForFront(int index, bool front) const;
  bool isRealTimeFilterAtIndex(int index) const;  // it has a live preview
  bool isSingleInputFilterAtIndex(int index) const;
  bool isMultiInputFilterAtIndex(int index) const;
  bool isHiddenFilterAtIndex(int index) const;
  bool isFavoriteFilterAtIndex(int index) const;
  bool isNewFilterAtIndex(int index) const;
  // Language bit 0 (every language), or the language code shares a bit with the item.
  bool isFilterAtIndexSupportLanguage(int index, int language) const;
  int groupOfFilterFromFilterIndex(int index) const;  // factory group, -1 for none
  int indexOfFilterFromFilterIndex(int index) const;  // position in the factory group

  // --- Edits (each change of the user is recorded in the statistics)
  // Sets or clears the hidden bit (recorded as 4 hidden or 3 shown, changed or not).
  void setHiddenOfFilterAtIndex(bool hidden, int index);
  // The favourite bit alone; the favourites list is edited by the two operations below.
  void setFavoriteOfFilterAtIndex(bool favorite, int index);
  // Changes the new bit and the new-filter count when the value differs.
  void setNewOfFilterAtIndex(bool isNew, int index);
  // Appends to the favourites (recorded as 0); nothing when it is a favourite already.
  void addFilterToFavoriteAtPhase(int index, int phase);
  // Removes the favourite at `position` of group 0 (recorded as 1 with its filter index).
  void removeFilterFromFavoriteAtPhase(int position, int phase);
  // Moves one member inside a group (recorded as 2); nothing when a position is outside.
  void moveIndex1ToIndex2InGroupAtPhase(int from, int to, int group, int phase);

  // --- The file
  // Forgets unwritten edits: loads the catalogue again.
  void undoFilterGroupConfig();
  void flushFilterGroupConfig();
  // See QVFilterFactorySettings::restoreFactoryFilterGroupWithOption.
  void restoreFilterGroupConfig(int option);

  // "{0=2#1=2#...#47=2}": per filter index 0 favourite, 1 hidden, 2 neither.
  std::string formatFilterMgrStat() const;

  const QVFilterCatalogue& catalogue() const { return catalogue_; }

 private:
  QVFilterManager();
  QVFilterItem* item(int index);
  void recordChange(int index, int status);

  QVFilterCatalogue catalogue_;
};
