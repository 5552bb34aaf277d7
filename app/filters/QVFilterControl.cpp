/*
 * Builds the filter strip's data for one photo phase from the shared filter manager.
 * collectDataSource picks the visible groups. Strip element 0 is the unfiltered photo, and element
 * n maps to groups_[n-1]. Opening a group fills filters_ with the filter indexes it shows; picking
 * a position takes its index from filters_ and reports it to the delegate. A library-changed
 * notification rebuilds the groups and asks the delegate to rebuild the strip, and the destructor
 * removes that observer.
 */
#include "app/filters/QVFilterControl.h"

#include <cstdlib>

#include "app/base/QVDevice.h"
#include "app/engine/looks/Manga.h"
#include "app/filters/QVFilterManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

QVFilterManager& model() { return QVFilterManager::defaultManager(); }

}  // namespace

QVFilterControl::QVFilterControl(int photoPhase) : phase_(photoPhase) {
  collectDataSource();
  kit::NotificationCenter::defaultCenter().addObserver(this, kLibraryChanged,
                                                       [this](const auto&) { dataSourceChanged(); });
}

QVFilterControl::~QVFilterControl() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

bool QVFilterControl::passesPhase(int index) const {
  // Only the editor phase (1) narrows the choice: it keeps single-input filters and drops indexes
  // 34 and 35. Every other phase accepts all filters.
  if (phase_ != 1) return true;
  return model().isSingleInputFilterAtIndex(index) && index != 34 && index != 35;
}

// A group shows when some member passes the phase. Outside group 0 that member must also be
// neither hidden nor a favourite, since favourites are listed under group 0. So a group with no
// members, or whose only passing member is a favourite, counts as hidden.
bool QVFilterControl::isHiddenGroupAtIndex(int group) const {
  for (int index : model().filtersOfGroupAtIndexWithPhase(group, phase_)) {
    if (!passesPhase(index)) continue;
    if (group == 0) return false;
    if (!model().isHiddenFilterAtIndex(index) && !model().isFavoriteFilterAtIndex(index)) return false;
  }
  return true;
}

void QVFilterControl::collectDataSource() {
  // A rebuild closes the open group and resets the pick to the unfiltered photo.
  currentGroup_ = -1;
  picked_ = 0;
  groups_.clear();
  filters_.clear();
  for (int g = 0; g < QVFilterCatalogue::kGroupCount; ++g)
    if (!isHiddenGroupAtIndex(g)) groups_.push_back(g);
}

void QVFilterControl::dataSourceChanged() {
  collectDataSource();
  if (delegate_) delegate_->notifyViewDataChanged();
}

void QVFilterControl::refreshCurFilterArray(int group) {
  filters_.clear();
  int language = QVDevice::language();
  // Keeps the model's order. Group 0 keeps hidden and favourite members while the other groups
  // drop them, and every group drops filters not offered for the device language.
  for (int index : model().filtersOfGroupAtIndexWithPhase(group, phase_)) {
    if (!model().isFilterAtIndexSupportLanguage(index, language)) continue;
    if (group != 0 && model().isHiddenFilterAtIndex(index)) continue;
    if (!passesPhase(index)) continue;
    if (group != 0 && model().isFavoriteFilterAtIndex(index)) continue;
    filters_.push_back(index);
  }
}

kit::Value QVFilterControl::getFilterElement(int index) const {
  kit::Value::Dictionary d;
  d["name"] = kit::Value(model().nameOfFilterAtIndex(index));
  d["imageName"] = kit::Value(model().imageOfFilterAtIndex(index));
  d["isNeedTake"] = kit::Value(phase_ == 0 && !model().isRealTimeFilterAtIndex(index));
  return kit::Value(std::move(d));
}

kit::Value QVFilterControl::paramOfElementAtIndex(int element) const {
  kit::Value::Dictionary d;
  // Any element outside 1..size falls back to the unfiltered entry. For example, with groups_ {1,
  // 3}, element 2 gives group 3.
  if (element <= 0 || element > int(groups_.size())) {
    d["groupName"] = kit::Value(std::string("原图"));
    d["imageName"] = kit::Value(std::string("原图_off.png"));
    d["selectedName"] = kit::Value(std::string("原图_on.png"));
  } else {
    int g = groups_[element - 1];
    d["groupName"] = kit::Value(model().nameOfGroupAtIndexAtPhase(g, phase_));
    d["imageName"] = kit::Value(model().imageOfGroupAtIndexAtPhase(g, phase_));
    d["selectedName"] = kit::Value(model().imageSelectedOfGroupAtIndexAtPhase(g, phase_));
  }
  return kit::Value(std::move(d));
}

// Opening a group only loads its filters; the pick changes only when a filter position is chosen.
// Element 0 or an unknown element switches to index 0 at once and closes the group.
void QVFilterControl::didSelectElementAtIndex(int element) {
  if (element > 0 && element <= int(groups_.size())) {
    currentGroup_ = groups_[element - 1];
    refreshCurFilterArray(currentGroup_);
    return;
  }
  if (delegate_) delegate_->switchFilterWithNameWithType(0, "", true);
  currentGroup_ = -1;
  picked_ = 0;
}

kit::Value QVFilterControl::elementsInGroupPickerView() const {
  if (currentGroup_ < 0) return {};
  kit::Value::Array list;
  for (int index : filters_) list.push_back(getFilterElement(index));
  return kit::Value(std::move(list));
}

bool QVFilterControl::filterSelectdid(int position) {
  // A false result keeps the strip's highlight where it is, since the highlight moves only on
  // true.
  if (!delegate_ || position < 0 || position >= int(filters_.size())) return false;
  picked_ = filters_[position];
  // The comic look moves on to its next background before the new look is built.
  if (picked_ == kComicFilterIndex) {
    if (phase_ == 0) Manga::updateTakePhoto();
    else Manga::updateEditPhoto();
  }
  delegate_->switchFilterWithNameWithType(picked_, model().nameOfFilterAtIndex(picked_),
                                          model().isRealTimeFilterAtIndex(picked_));
  return true;
}

void QVFilterControl::filterSelecting(bool dragging) {
  if (delegate_) delegate_->selectingGroup(dragging);
}

int QVFilterControl::previewOfFilter(int index) const { return model().previewOfFilterAtIndex(index); }

int QVFilterControl::finalOfFilter(int index) const {
  return index == 0 ? 0 : model().finalOfFilterAtIndexAndUseForFront(index, false);
}

int QVFilterControl::getRandomFilter() const {
  if (groups_.empty()) return 0;
  // Draws a visible group, then a member from the model's full member list for that group, not
  // from the strip's narrowed list.
  int group = groups_[size_t(std::rand()) % groups_.size()];
  const auto& members = model().filtersOfGroupAtIndexWithPhase(group, phase_);
  if (members.empty()) return 0;
  // In the camera the loop redraws until it gets a live member. anyLive guarantees such a member
  // exists; otherwise the first draw is taken.
  bool anyLive = false;
  for (int m : members) anyLive |= model().isRealTimeFilterAtIndex(m);
  for (;;) {
    int m = members[size_t(std::rand()) % members.size()];
    // The camera wants a look it can show live (a group without one gives any member).
    if (phase_ != 0 || !anyLive || model().isRealTimeFilterAtIndex(m)) return m;
  }
}

void QVFilterControl::randomFilterSelect() {
  picked_ = getRandomFilter();
  if (delegate_)
    delegate_->switchFilterWithNameWithType(picked_, model().nameOfFilterAtIndex(picked_),
                                            model().isRealTimeFilterAtIndex(picked_));
}
