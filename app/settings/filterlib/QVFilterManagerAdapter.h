// The filter library's only road to the camera's filter model: names a filter by its
// place (group index, position in that group's list), builds the small records the
// library's boxes show, and forwards every edit to the model, which writes its file
// after each one. Nothing is cached; several adapters see the same model.
//
// Places are checked: a group outside the model's groups or a position outside the list
// it indexes logs an error, and an edit at such a place changes and writes nothing.
#pragma once

#include <string>
#include <vector>

class QVFilterManager;

// What a filter icon shows, read from the model when asked.
struct QVFilterInfo {
  std::string name;   // display-name key (localised by the views)
  std::string image;  // icon image file name
  bool isNew = false;
  bool active = true;     // not hidden
  bool favorite = false;
  int originalGroup = -1;  // factory group and position: the filter's place there
  int originalIndex = 0;
  bool operator==(const QVFilterInfo&) const = default;
};

// What a group header shows.
struct QVGroupInfo {
  std::string name;      // display-name key
  std::string normal;    // picture while folded: icon + "_setting_off.png"
  std::string selected;  // picture while open: icon + "_on.png"
};

class QVFilterManagerAdapter {
 public:
  // The phase is handed to the model unchanged; one configuration serves every phase.
  explicit QVFilterManagerAdapter(int phase = 0);

  int phase() const { return phase_; }

  // --- Reading
  // The filter index at `index` of the group's list; -1 (logged) for a bad place.
  int filterIndexFromIndexAtGroup(int index, int group) const;
  QVFilterInfo filterInfoAtFilterIndex(int filterIndex) const;
  int getNewFilterCount() const;
  int getGroupCount() const;
  int getVisiableGroupCount() const;
  // Group 0: its members; another group: its members that are not favourites.
  int getFilterCountOfGroup(int group) const;
  QVGroupInfo groupInfoAtIndex(int group) const;
  // One record per member in display order; favourites are left out of groups 1..7, so
  // a filter shown among the favourites is not shown in its own group as well.
  std::vector<QVFilterInfo> filtersInGroup(int group) const;
  std::string formatFilterMgrStat() const;

  // --- Editing: each changes the model and writes the file at once.
  // The filter at the place goes to the end of the favourites (group 0).
  void addFilterToFavoriteAtGroup(int index, int group);
  // The favourite at `position` of group 0 leaves it and shows in its own group again.
  void removeFilterFromFavorite(int position);
  void moveIndex1ToIndex2InGroup(int from, int to, int group);
  // Not active = hidden from the camera's filter strip.
  void setActiveOfFilterAtGroup(bool active, int index, int group);
  void setNewOfFilterAtGroup(bool isNew, int index, int group);
  void flushAllModifications();
  // Favourites emptied, factory hidden flags back; new marks and group order stay.
  void resetFactorySettings();

 private:
  bool isGroup(int group) const;

  int phase_;
  QVFilterManager& manager_;
};
