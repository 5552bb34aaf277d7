// What the filter strip shows, taken from the filter model: the visible groups of a
// photo phase (0 camera, 1 the editor's filter tool), the filters of the open group,
// and the picked filter index (0: the unfiltered photo).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class QVFilterControlDelegate {
 public:
  virtual ~QVFilterControlDelegate() = default;
  // A filter was picked: its index, its name key, and whether it has a live preview.
  virtual void switchFilterWithNameWithType(int index, const std::string& name, bool live) = 0;
  virtual void selectingGroup(bool dragging) = 0;
  // The visible groups changed: the strip must rebuild.
  virtual void notifyViewDataChanged() = 0;
};

class QVFilterControl {
 public:
  static constexpr int kComicFilterIndex = 42;
  static constexpr const char* kLibraryChanged = "FilterLibraryChanged";

  explicit QVFilterControl(int photoPhase);
  ~QVFilterControl();
  QVFilterControl(const QVFilterControl&) = delete;
  QVFilterControl& operator=(const QVFilterControl&) = delete;

  void setDelegate(QVFilterControlDelegate* delegate) { delegate_ = delegate; }
  QVFilterControlDelegate* delegate() const { return delegate_; }

  void collectDataSource();
  void dataSourceChanged();
  bool isHiddenGroupAtIndex(int group) const;
  void refreshCurFilterArray(int group);
  kit::Value getFilterElement(int index) const;

  // The strip's data.
  int numberOfElementsInGroupPickerView() const { return int(groups_.size()) + 1; }
  kit::Value paramOfElementAtIndex(int element) const;
  void didSelectElementAtIndex(int element);
  kit::Value elementsInGroupPickerView() const;
  bool filterSelectdid(int position);
  void filterSelecting(bool dragging);

  int getCurrentFilterID() const { return finalOfFilter(picked_); }
  int getCurrentFilterIndex() const { return picked_; }
  bool hasFilter() const { return picked_ != 0; }
  int photoPhase() const { return phase_; }
  int previewOfFilter(int index) const;
  int finalOfFilter(int index) const;
  int currentGroup() const { return currentGroup_; }
  const std::vector<int>& visibleGroups() const { return groups_; }
  const std::vector<int>& currentFilters() const { return filters_; }

  void randomFilterSelect();
  int getRandomFilter() const;

 private:
  bool passesPhase(int index) const;

  int phase_;
  std::vector<int> groups_;
  std::vector<int> filters_;
  int currentGroup_ = -1;
  int picked_ = 0;
  QVFilterControlDelegate* delegate_ = nullptr;
};
