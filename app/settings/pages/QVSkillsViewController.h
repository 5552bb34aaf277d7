// The usage tips page. In list mode (opened from the settings) it shows the cached tips,
// refreshed by a pull down and extended by a pull up; in single-tip mode (after a tip
// push) it fetches and shows the one pushed tip and does not scroll, trying a missing tip
// again after 1, 2 and 4 s before it waits for the user's pull. Leaving records how the
// page was used and keeps the newest tips for the next visit.
#pragma once

#include <memory>

#include "app/frame/QVViewController.h"
#include "app/services/QVSkillsData.h"

class QVLabelButton;
class QVSkillsTableView;
class QVTopBar;

class QVSkillsViewController : public QVViewController {
 public:
  enum Mode { kModeSingleTip = 0, kModeList = 1 };

  static std::shared_ptr<QVSkillsViewController> controllerWithType(int type);
  explicit QVSkillsViewController(int type);
  ~QVSkillsViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void initNavigationBar();
  void btnBackPressed();

  int modeType() const { return modeType_; }
  QVSkillsTableView* tableView() const { return tableView_.get(); }
  QVSkillsDataSourceProtocol* data() const { return data_.get(); }
  QVLabelButton* backButton() const { return backButton_.get(); }
  QVTopBar* topBar() const { return topBar_.get(); }

 private:
  int modeType_;
  std::shared_ptr<QVSkillsDataSourceProtocol> data_;
  std::shared_ptr<QVSkillsTableView> tableView_;
  std::shared_ptr<QVTopBar> topBar_;
  std::shared_ptr<QVLabelButton> backButton_;
};
