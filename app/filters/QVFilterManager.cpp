/*
 * Holds the app's single in-memory filter catalogue, which is loaded through
 * QVFilterFactorySettings the first time the manager is asked for. Queries by filter or group
 * index return an empty placeholder when the index is out of range, and edits with a bad index do
 * nothing. Edits change only memory: flushFilterGroupConfig writes them, undoFilterGroupConfig
 * reloads the file, and restoreFilterGroupConfig resets to the factory state. Phase arguments are
 * accepted but ignored, so every phase sees the same groups.
 */
#include "app/filters/QVFilterManager.h"

#include <memory>

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/filters/QVFilterFactorySettings.h"

namespace {

using namespace QVFilterAttribute;

// Created on the first defaultManager call; resetForTesting destroys it so that the next call
// reloads the catalogue.
std::unique_ptr<QVFilterManager>& instanceSlot() {
  static std::unique_ptr<QVFilterManager> instance;
  return instance;
}

// Static placeholders, so the references handed out for bad indices stay valid.
const QVFilterItem kNoItem{};
const QVFilterGroup kNoGroup{};

// Filter-change statuses of the statistics record.
enum ChangeStatus { kAddedToFavorites = 0, kRemovedFromFavorites = 1, kMoved = 2, kShown = 3, kHiddenStatus = 4 };

}  // namespace

QVFilterManager& QVFilterManager::defaultManager() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new QVFilterManager());
  return *slot;
}

void QVFilterManager::resetForTesting() { instanceSlot().reset(); }

// Reads the file, or the factory catalogue when the file is stale or malformed.
QVFilterManager::QVFilterManager() : catalogue_(QVFilterFactorySettings::getFilterGroupConfig()) {}

// A writable pointer, or nullptr for an out-of-range index; edits use this to skip bad indices.
QVFilterItem* QVFilterManager::item(int index) {
  return QVFilterCatalogue::isFilterIndex(index) ? &catalogue_.filters[index] : nullptr;
}

void QVFilterManager::recordChange(int index, int status) {
  Statistics::instance().addActionRecorder(SettingFilterChangeRecord(index, status));
}

// --- Groups

const std::vector<QVFilterGroup>& QVFilterManager::groupsAtPhase(int) const { return catalogue_.groups; }

const QVFilterGroup& QVFilterManager::groupAtIndexAtPhase(int group, int) const {
  return QVFilterCatalogue::isGroupIndex(group) ? catalogue_.groups[group] : kNoGroup;
}

int QVFilterManager::getGroupCountAtPhase(int) const { return int(catalogue_.groups.size()); }

int QVFilterManager::getVisiableItemInGroupAtPhase(int group, int phase) const {
  const QVFilterGroup& g = groupAtIndexAtPhase(group, phase);
  // Group 0, the favourites, counts all its members. Other groups count only members that are
  // neither favourite nor hidden, because favourites are listed in group 0. A group of 5 with one
  // favourite and one hidden member gives 3.
  if (group == 0) return int(g.filters.size());
  int count = 0;
  for (int member : g.filters) {
    const QVFilterItem& f = filterAtIndex(member);
    if (!f.has(kFavorite) && !f.has(kHidden)) ++count;
  }
  return count;
}

bool QVFilterManager::isVisiableGroupWithIndexAtPhase(int group, int phase) const {
  // A group with no countable members is treated as invisible.
  return getVisiableItemInGroupAtPhase(group, phase) > 0;
}

int QVFilterManager::getVisiableGroupCountAtPhase(int phase) const {
  int count = 0;
  for (int g = 0; g < getGroupCountAtPhase(phase); ++g) count += isVisiableGroupWithIndexAtPhase(g, phase);
  return count;
}

std::string QVFilterManager::nameOfGroupAtIndexAtPhase(int group, int phase) const {
  return groupAtIndexAtPhase(group, phase).name;
}
std::string QVFilterManager::imageOfGroupAtIndexAtPhase(int group, int phase) const {
  // The file name is the group's icon stem plus a suffix: a stem "x" gives "x_off.png" here and
  // "x_on.png" or "x_setting_off.png" below.
  return groupAtIndexAtPhase(group, phase).icon + "_off.png";
}
std::string QVFilterManager::imageSelectedOfGroupAtIndexAtPhase(int group, int phase) const {
  return groupAtIndexAtPhase(group, phase).icon + "_on.png";
}
std::string QVFilterManager::settingImageOfGroupAtIndexAtPhase(int group, int phase) const {
  return groupAtIndexAtPhase(group, phase).icon + "_setting_off.png";
}
const std::vector<int>& QVFilterManager::filtersOfGroupAtIndexWithPhase(int group, int phase) const {
  return groupAtIndexAtPhase(group, phase).filters;
}

// --- Filters

const QVFilterItem& QVFilterManager::filterAtIndex(int index) const {
  return QVFilterCatalogue::isFilterIndex(index) ? catalogue_.filters[index] : kNoItem;
}

int QVFilterManager::newFiltersCount() const { return catalogue_.newsCount; }
std::string QVFilterManager::nameOfFilterAtIndex(int index) const { return filterAtIndex(index).name; }
std::string QVFilterManager::imageOfFilterAtIndex(int index) const { return filterAtIndex(index).icon; }
int QVFilterManager::previewOfFilterAtIndex(int index) const { return filterAtIndex(index).preview; }

int QVFilterManager::finalOfFilterAtIndexAndUseForFront(int index, bool front) const {
  // The crayon look's front-camera variant.
  constexpr int kCrayon = 2, kCrayonForFront = 95;
  int id = filterAtIndex(index).final;
  // Only id 2 with front set becomes 95; every other id is returned unchanged.
  return front && id == kCrayon ? kCrayonForFront : id;
}

// A non-zero preview id means a live preview. Filters with preview 0 are the ones
// QVFilterGroupView offers tips for.
bool QVFilterManager::isRealTimeFilterAtIndex(int index) const { return filterAtIndex(index).preview != 0; }
bool QVFilterManager::isSingleInputFilterAtIndex(int index) const { return filterAtIndex(index).has(kSingleInput); }
bool QVFilterManager::isMultiInputFilterAtIndex(int index) const { return filterAtIndex(index).has(kMultiInput); }
bool QVFilterManager::isHiddenFilterAtIndex(int index) const { return filterAtIndex(index).has(kHidden); }
bool QVFilterManager::isFavoriteFilterAtIndex(int index) const { return filterAtIndex(index).has(kFavorite); }
bool QVFilterManager::isNewFilterAtIndex(int index) const { return filterAtIndex(index).has(kNew); }

bool QVFilterManager::isFilterAtIndexSupportLanguage(int index, int language) const {
  const QVFilterItem& f = filterAtIndex(index);
  // True when the filter has the all-languages bit, or when it shares any bit with `language`
  // inside kLanguageMask.
  return f.has(kAllLanguages) || (language & f.attribute & kLanguageMask) != 0;
}

int QVFilterManager::groupOfFilterFromFilterIndex(int index) const { return filterAtIndex(index).group; }
int QVFilterManager::indexOfFilterFromFilterIndex(int index) const { return filterAtIndex(index).index; }

// --- Edits

void QVFilterManager::setHiddenOfFilterAtIndex(bool hidden, int index) {
  QVFilterItem* f = item(index);
  if (!f) return;
  f->set(kHidden, hidden);
  // Recorded even when the flag already had the requested value.
  recordChange(index, hidden ? kHiddenStatus : kShown);
}

void QVFilterManager::setFavoriteOfFilterAtIndex(bool favorite, int index) {
  // Only the bit changes: the favourites list stays the same and nothing is recorded. The add and
  // remove methods below keep the list and the bit in step.
  if (QVFilterItem* f = item(index)) f->set(kFavorite, favorite);
}

void QVFilterManager::setNewOfFilterAtIndex(bool isNew, int index) {
  QVFilterItem* f = item(index);
  // newsCount changes only when the bit actually flips, so repeated calls cannot make it drift.
  if (!f || f->has(kNew) == isNew) return;
  f->set(kNew, isNew);
  catalogue_.newsCount += isNew ? 1 : -1;
}

void QVFilterManager::addFilterToFavoriteAtPhase(int index, int) {
  QVFilterItem* f = item(index);
  if (!f || f->has(kFavorite)) return;  // listed once at most
  // New favourites go to the end of the list.
  catalogue_.groups[0].filters.push_back(index);
  f->set(kFavorite, true);
  recordChange(index, kAddedToFavorites);
}

// Takes a position in the favourites list, not a filter index. The entry is erased and recorded
// even when the stored index is no longer a valid filter.
void QVFilterManager::removeFilterFromFavoriteAtPhase(int position, int) {
  std::vector<int>& favorites = catalogue_.groups[0].filters;
  if (position < 0 || size_t(position) >= favorites.size()) return;
  int index = favorites[position];
  if (QVFilterItem* f = item(index)) f->set(kFavorite, false);
  favorites.erase(favorites.begin() + position);
  recordChange(index, kRemovedFromFavorites);
}

void QVFilterManager::moveIndex1ToIndex2InGroupAtPhase(int from, int to, int group, int) {
  if (!QVFilterCatalogue::isGroupIndex(group)) return;
  std::vector<int>& members = catalogue_.groups[group].filters;
  // Both positions must lie inside the current list. Erasing and then inserting moves one entry:
  // in [a,b,c,d], moving from 0 to 2 gives [b,c,a,d].
  if (unsigned(from) >= members.size() || unsigned(to) >= members.size()) return;
  int moved = members[from];
  members.erase(members.begin() + from);
  members.insert(members.begin() + to, moved);
  recordChange(moved, kMoved);
}

// --- The file

void QVFilterManager::undoFilterGroupConfig() { catalogue_ = QVFilterFactorySettings::getFilterGroupConfig(); }

void QVFilterManager::flushFilterGroupConfig() { QVFilterFactorySettings::flushFilterGroupConfig(catalogue_); }

// Changes the catalogue in place and writes the file.
void QVFilterManager::restoreFilterGroupConfig(int option) {
  QVFilterFactorySettings::restoreFactoryFilterGroupWithOption(catalogue_, option);
}

std::string QVFilterManager::formatFilterMgrStat() const {
  std::string text = "{";
  for (size_t i = 0; i < catalogue_.filters.size(); ++i) {
    const QVFilterItem& f = catalogue_.filters[i];
    // Favourite takes precedence over hidden; a catalogue with a favourite, a hidden filter and a
    // plain one gives "{0=0#1=1#2=2}".
    int state = f.has(kFavorite) ? 0 : f.has(kHidden) ? 1 : 2;
    if (i) text += "#";
    text += std::to_string(i) + "=" + std::to_string(state);
  }
  return text + "}";
}
