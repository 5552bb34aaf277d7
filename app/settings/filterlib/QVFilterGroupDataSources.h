// What the two group tables of the filter library show: the favourites table one box
// (group 0), the normal table one box per normal group (groups 1..7). Headers and cells
// are built anew on every request from the adapter's current records.
#pragma once

#include <memory>

class QVFilterGroupCell;
class QVFilterGroupHeader;
class QVFilterManagerAdapter;

class QVFilterGroupTableViewDataSourceProtocol {
 public:
  virtual ~QVFilterGroupTableViewDataSourceProtocol() = default;
  virtual int numOfSections() = 0;
  // A new header (0, 0, 294, 50) for the section, null when out of range.
  virtual std::shared_ptr<QVFilterGroupHeader> headerOfSection(int section) = 0;
  virtual bool headerHasNew(int section) = 0;
  // The height of the section's open box; 0 when out of range.
  virtual double cellHeightOfSection(int section) = 0;
  // A new box filled with the group's filters, null when out of range.
  virtual std::shared_ptr<QVFilterGroupCell> cellOfSection(int section) = 0;
};

// The shared part: section s shows group s + firstGroup.
class QVFilterGroupDataSourceBase : public QVFilterGroupTableViewDataSourceProtocol {
 public:
  explicit QVFilterGroupDataSourceBase(QVFilterManagerAdapter* adapter) : adapter_(adapter) {}  // not owned

  std::shared_ptr<QVFilterGroupHeader> headerOfSection(int section) override;
  double cellHeightOfSection(int section) override;
  std::shared_ptr<QVFilterGroupCell> cellOfSection(int section) override;

 protected:
  virtual int groupOfSection(int section) const = 0;
  virtual std::shared_ptr<QVFilterGroupCell> makeCell() const = 0;
  bool inRange(int section) { return section >= 0 && section < numOfSections(); }

  QVFilterManagerAdapter* adapter_;
};

class QVFavoriteGroupDataSource : public QVFilterGroupDataSourceBase {
 public:
  using QVFilterGroupDataSourceBase::QVFilterGroupDataSourceBase;
  int numOfSections() override { return 1; }
  bool headerHasNew(int) override { return false; }

 protected:
  int groupOfSection(int section) const override { return section; }
  std::shared_ptr<QVFilterGroupCell> makeCell() const override;
};

class QVNormalGroupsDataSource : public QVFilterGroupDataSourceBase {
 public:
  using QVFilterGroupDataSourceBase::QVFilterGroupDataSourceBase;
  int numOfSections() override;
  // The first normal group's dot follows the filter library notice (7); the new
  // filters of the factory catalogue all start in that group.
  bool headerHasNew(int section) override;

 protected:
  int groupOfSection(int section) const override { return section + 1; }
  std::shared_ptr<QVFilterGroupCell> makeCell() const override;
};
