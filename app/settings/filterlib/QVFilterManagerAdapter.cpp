/*
 * Maps places (a group index and a position in that group's member list) to the model's filter
 * indices, and builds QVFilterInfo and QVGroupInfo records from the shared QVFilterManager. Every
 * edit first checks its place through filterIndexFromIndexAtGroup, so a bad place only logs. A
 * good place changes the model and then calls flushAllModifications. Group 0 holds the favourites,
 * which are left out of the other groups' counts and lists.
 */
#include "app/settings/filterlib/QVFilterManagerAdapter.h"

#include "app/filters/QVFilterManager.h"
#include "platform/foundation/Log.h"

QVFilterManagerAdapter::QVFilterManagerAdapter(int phase)
    : phase_(phase), manager_(QVFilterManager::defaultManager()) {}

bool QVFilterManagerAdapter::isGroup(int group) const {
  return group >= 0 && group < manager_.getGroupCountAtPhase(phase_);
}

int QVFilterManagerAdapter::filterIndexFromIndexAtGroup(int index, int group) const {
  if (!isGroup(group)) {
    KIT_LOGE("no filter group %d", group);
    return -1;
  }
  const std::vector<int>& members = manager_.filtersOfGroupAtIndexWithPhase(group, phase_);
  // Positions index the model's full member list, favourites included; with 4 members, position 4
  // is rejected.
  if (index < 0 || size_t(index) >= members.size()) {
    KIT_LOGE("no filter at %d of group %d (%zu members)", index, group, members.size());
    return -1;
  }
  return members[size_t(index)];
}

QVFilterInfo QVFilterManagerAdapter::filterInfoAtFilterIndex(int f) const {
  QVFilterInfo info;
  info.name = manager_.nameOfFilterAtIndex(f);
  info.image = manager_.imageOfFilterAtIndex(f);
  info.isNew = manager_.isNewFilterAtIndex(f);
  info.active = !manager_.isHiddenFilterAtIndex(f);
  info.favorite = manager_.isFavoriteFilterAtIndex(f);
  info.originalGroup = manager_.groupOfFilterFromFilterIndex(f);
  info.originalIndex = manager_.indexOfFilterFromFilterIndex(f);
  return info;
}

int QVFilterManagerAdapter::getNewFilterCount() const { return manager_.newFiltersCount(); }
int QVFilterManagerAdapter::getGroupCount() const { return manager_.getGroupCountAtPhase(phase_); }
int QVFilterManagerAdapter::getVisiableGroupCount() const { return manager_.getVisiableGroupCountAtPhase(phase_); }

int QVFilterManagerAdapter::getFilterCountOfGroup(int group) const {
  if (!isGroup(group)) return 0;
  const std::vector<int>& members = manager_.filtersOfGroupAtIndexWithPhase(group, phase_);
  // Favourites count only in group 0: if group 2 has members [5, 9, 12] and 9 is a favourite, the
  // count is 2.
  if (group == 0) return int(members.size());
  int count = 0;
  for (int f : members) count += !manager_.isFavoriteFilterAtIndex(f);
  return count;
}

QVGroupInfo QVFilterManagerAdapter::groupInfoAtIndex(int group) const {
  // A bad group gives a record of empty strings.
  if (!isGroup(group)) return {};
  return {manager_.nameOfGroupAtIndexAtPhase(group, phase_),
          manager_.settingImageOfGroupAtIndexAtPhase(group, phase_),
          manager_.imageSelectedOfGroupAtIndexAtPhase(group, phase_)};
}

std::vector<QVFilterInfo> QVFilterManagerAdapter::filtersInGroup(int group) const {
  std::vector<QVFilterInfo> records;
  if (!isGroup(group)) return records;
  for (int f : manager_.filtersOfGroupAtIndexWithPhase(group, phase_))
    if (group == 0 || !manager_.isFavoriteFilterAtIndex(f)) records.push_back(filterInfoAtFilterIndex(f));
  return records;
}

std::string QVFilterManagerAdapter::formatFilterMgrStat() const { return manager_.formatFilterMgrStat(); }

void QVFilterManagerAdapter::addFilterToFavoriteAtGroup(int index, int group) {
  int f = filterIndexFromIndexAtGroup(index, group);
  if (f < 0) return;
  manager_.addFilterToFavoriteAtPhase(f, phase_);
  flushAllModifications();
}

void QVFilterManagerAdapter::removeFilterFromFavorite(int position) {
  // The check only confirms that the position exists in group 0; the model is then given the
  // position itself, not the filter index.
  if (filterIndexFromIndexAtGroup(position, 0) < 0) return;
  manager_.removeFilterFromFavoriteAtPhase(position, phase_);
  flushAllModifications();
}

void QVFilterManagerAdapter::moveIndex1ToIndex2InGroup(int from, int to, int group) {
  // Both ends must be valid positions in the group, or nothing moves and nothing is written.
  if (filterIndexFromIndexAtGroup(from, group) < 0 || filterIndexFromIndexAtGroup(to, group) < 0) return;
  manager_.moveIndex1ToIndex2InGroupAtPhase(from, to, group, phase_);
  flushAllModifications();
}

void QVFilterManagerAdapter::setActiveOfFilterAtGroup(bool active, int index, int group) {
  int f = filterIndexFromIndexAtGroup(index, group);
  if (f < 0) return;
  // Active is stored inverted, as the model's hidden flag.
  manager_.setHiddenOfFilterAtIndex(!active, f);
  flushAllModifications();
}

void QVFilterManagerAdapter::setNewOfFilterAtGroup(bool isNew, int index, int group) {
  int f = filterIndexFromIndexAtGroup(index, group);
  if (f < 0) return;
  manager_.setNewOfFilterAtIndex(isNew, f);
  flushAllModifications();
}

void QVFilterManagerAdapter::flushAllModifications() { manager_.flushFilterGroupConfig(); }

// Unlike the other edits, no flushAllModifications call follows here.
void QVFilterManagerAdapter::resetFactorySettings() { manager_.restoreFilterGroupConfig(1); }
