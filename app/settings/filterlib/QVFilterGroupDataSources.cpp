/*
 * Answers the library tables' section queries by mapping a section to a group and asking the
 * adapter for that group's info and filters. The subclasses choose the mapping, the section count
 * and the kind of box, and only the normal table reads the stored notice flags.
 */
#include "app/settings/filterlib/QVFilterGroupDataSources.h"

#include "app/base/QVPushStatic.h"
#include "app/base/QVSettingManager.h"
#include "app/settings/filterlib/QVFilterGroupFavoriteCell.h"
#include "app/settings/filterlib/QVFilterGroupHeader.h"
#include "app/settings/filterlib/QVFilterManagerAdapter.h"
#include "platform/foundation/Bundle.h"

namespace {
constexpr int kFilterLibraryNotice = 7;
}  // namespace

std::shared_ptr<QVFilterGroupHeader> QVFilterGroupDataSourceBase::headerOfSection(int section) {
  if (!inRange(section)) return nullptr;
  // The range check comes first, so the adapter is asked only for groups the table shows.
  QVGroupInfo info = adapter_->groupInfoAtIndex(groupOfSection(section));
  auto header = std::make_shared<QVFilterGroupHeader>(kit::Rect(0, 0, 294, 50));
  header->init();
  header->setRealSection(section);
  header->setName(kit::Bundle::localizedString(info.name));
  header->setNormalIcon(info.normal);
  header->setSelectedIcon(info.selected);
  header->setHasNew(headerHasNew(section));
  // Only the first section's header gets rounded top corners.
  if (section == 0) header->setEnableTopRound(true);
  return header;
}

double QVFilterGroupDataSourceBase::cellHeightOfSection(int section) {
  if (!inRange(section)) return 0;
  return QVFilterGroupCell::heightWithContent(adapter_->filtersInGroup(groupOfSection(section)));
}

std::shared_ptr<QVFilterGroupCell> QVFilterGroupDataSourceBase::cellOfSection(int section) {
  if (!inRange(section)) return nullptr;
  auto cell = makeCell();
  cell->setContentWithArray(adapter_->filtersInGroup(groupOfSection(section)));
  return cell;
}

std::shared_ptr<QVFilterGroupCell> QVFavoriteGroupDataSource::makeCell() const {
  return std::make_shared<QVFilterGroupFavoriteCell>("QVFilterGroupCell");
}

// Group 0 is the favourites, shown by the other table, so it is left out of the count.
int QVNormalGroupsDataSource::numOfSections() { return adapter_->getGroupCount() - 1; }

bool QVNormalGroupsDataSource::headerHasNew(int section) {
  if (section != 0) return false;
  auto notices = QVSettingManager::get(setting::kPushStatic).objectAs<QVPushStatic>();
  // When no notice set is stored, the header gets no dot.
  return notices && notices->getNotifyStatus(kFilterLibraryNotice) != 0;
}

std::shared_ptr<QVFilterGroupCell> QVNormalGroupsDataSource::makeCell() const {
  return std::make_shared<QVFilterGroupCell>("QVFilterGroupCell");
}
