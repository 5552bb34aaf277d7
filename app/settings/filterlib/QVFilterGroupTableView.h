// One foldable group table of the filter library: a header per group of its data source
// and at most one open group, whose box lies under its header. Folding, unfolding and
// rebuilding the open box report to the table delegate 0.32 s later; the icons' taps,
// presses and reorders are passed on to it with the table they came from.
//
// Sections: 0 holds the top margin, k + 1 the header of group section k (and its box
// while open), the last one the tailer that closes the bottom edge.
#pragma once

#include <memory>
#include <vector>

#include "app/settings/filterlib/QVFilterGroupHeader.h"
#include "app/settings/filterlib/QVFilterSettingButton.h"
#include "platform/ui/TableView.h"

class QVFilterGroupCell;
class QVFilterGroupTableView;
class QVFilterGroupTableViewDataSourceProtocol;
class QVFilterGroupTableViewTailer;

class QVFilterGroupTableViewDelegate {
 public:
  virtual ~QVFilterGroupTableViewDelegate() = default;
  virtual void tableViewContentSizeChanged(QVFilterGroupTableView& table, kit::Size size) {}
  virtual void tableViewDidSectionTapped(QVFilterGroupTableView& table, QVFilterGroupHeader& header) {}
  virtual void tableViewOperationFinshed(QVFilterGroupTableView& table) {}
  virtual void tableViewReloadFinished(QVFilterGroupTableView& table) {}
  virtual void tableViewDidClickedIcon(QVFilterGroupTableView& table, QVFilterSettingButton& icon) {}
  virtual void tableViewIconLongPress(QVFilterGroupTableView& table, QVFilterSettingButton& icon,
                                      kit::GestureRecognizer& gesture) {}
  virtual void tableViewMoveIconToIndex(QVFilterGroupTableView& table, QVFilterSettingButton& icon, int index) {}
  virtual void tableViewContentChanged(QVFilterGroupTableView& table) {}
};

class QVFilterGroupTableView : public kit::TableView,
                               private kit::TableViewDataSource,
                               private kit::TableViewDelegate,
                               private QVFilterGroupHeaderDelegate,
                               private QVFilterSettingButtonDelegate {
 public:
  // The headers are made once here; every group starts folded.
  QVFilterGroupTableView(const kit::Rect& frame, QVFilterGroupTableViewDataSourceProtocol* data);
  ~QVFilterGroupTableView() override;
  using kit::TableView::cellForRowAtIndexPath;
  using kit::TableView::numberOfRowsInSection;

  void setTableDelegateOfGroups(QVFilterGroupTableViewDelegate* d) { groupDelegate_ = d; }  // not owned
  QVFilterGroupTableViewDataSourceProtocol* data() const { return data_; }

  void setTopMargin(double height);
  void setBottomMargin(double height);
  double topMargin() const;
  double bottomMargin() const;

  // The open group section, -1 when all are folded.
  int unfoldSection() const { return currentRow_; }
  void foldSection(int section);
  void unfoldSection(int section);
  // Rebuilds the open box after its content changed.
  void reloadSection(int section);

  // The open group's dot, from the data source again.
  void updateHeaderInfo();
  void bounceHeaderIconAtSection(int section);
  // The last header lights the tailer with it.
  void setHeaderAtSection(int section, bool highlight);

  QVFilterGroupHeader* headerAt(int section) const;
  int headerCount() const { return int(groupHeaderArray_.size()); }
  QVFilterGroupTableViewTailer* tailer() const { return tailer_.get(); }
  // The open box, null when none is shown.
  std::shared_ptr<QVFilterGroupCell> openCell() const;

 private:
  // Table data source and delegate.
  int numberOfSectionsInTableView(kit::TableView&) override;
  int numberOfRowsInSection(kit::TableView&, int section) override;
  kit::TableViewCellPtr cellForRowAtIndexPath(kit::TableView&, kit::IndexPath p) override;
  double heightForRowAtIndexPath(kit::TableView&, kit::IndexPath p) override;
  double heightForHeaderInSection(kit::TableView&, int section) override;
  double heightForFooterInSection(kit::TableView&, int) override { return 0.01; }
  kit::ViewPtr viewForHeaderInSection(kit::TableView&, int section) override;
  void scrollViewDidScroll(kit::ScrollView&) override;

  // Headers and icons.
  void didHeaderTapped(QVFilterGroupHeader& header) override;
  void didFilterButtonTapped(QVFilterSettingButton& icon) override;
  void dragableViewDragWithCloneViewAndTarget(kit::GestureRecognizer& gesture, QVFilterSettingButton& icon) override;
  void moveFilterButtonToIndex(QVFilterSettingButton& icon, int index) override;

  // Tells the delegate `report` 0.32 s later, unless the table is gone by then.
  void reportLater(void (QVFilterGroupTableViewDelegate::*report)(QVFilterGroupTableView&));
  bool isGroupSection(int section) const { return section >= 0 && section < headerCount(); }

  QVFilterGroupTableViewDataSourceProtocol* data_;
  QVFilterGroupTableViewDelegate* groupDelegate_ = nullptr;
  std::vector<std::shared_ptr<QVFilterGroupHeader>> groupHeaderArray_;
  std::shared_ptr<kit::View> header_;
  std::shared_ptr<QVFilterGroupTableViewTailer> tailer_;
  int currentRow_ = -1;
};
