// The tips list: one card per tip from a tips data source, a pull down for the newest
// tips, a pull up for older ones (while there are older ids), the hint "下拉获取数据"
// when there is no tip, and an automatic refresh when it opens empty. A tapped card
// opens the tip's page. With retry delays set, a refresh that brings no tip is tried
// again after each delay in turn before the hint waits for the user's pull. A refresh
// that fails for good tells the user why with a toast that fades by itself.
#pragma once

#include <memory>
#include <vector>

#include "app/frame/QVLoadFailureTips.h"
#include "app/frame/QVPullRefreshTableView.h"
#include "app/services/QVSkillsData.h"

class QVLabel;
class QVSkillCell;
class QVSquareTips;

class QVSkillsTableView : public QVPullRefreshTableView,
                          public kit::TableViewDataSource,
                          public QVSkillsDataSourceDelegate {
 public:
  static constexpr const char* kPageTitle = "Vistrel使用技巧";

  explicit QVSkillsTableView(const kit::Rect& frame);
  ~QVSkillsTableView() override;

  QVSkillsDataSourceProtocol* data() const { return data_; }
  void setData(QVSkillsDataSourceProtocol* data) { data_ = data; }  // not owned

  void reloadData();
  void setRetryDelays(std::vector<double> delays) { retryDelays_ = std::move(delays); }
  int retriesUsed() const { return retriesUsed_; }
  bool retryPending() const { return retryCall_ != 0; }
  // The toast telling a failed refresh, while it shows.
  QVSquareTips* loadFailureToast() const { return loadFailure_.toast(); }

  int detailTimes() const { return detailTimes_; }
  void setDetailTimes(int n) { detailTimes_ = n; }
  QVLabel* pullDesc();
  bool hasPullDesc() const { return pullDesc_ != nullptr; }

  // --- Pull hooks
  void pullStarted() override;
  void pullCancelled() override;
  void doStartLoad(bool header) override;

  // --- Data source delegate
  void dataSourceUpdated(bool newer, bool success) override;
  void dateSourceUpdated() override;

  // --- Table
  int numberOfRowsInSection(kit::TableView&, int) override;
  kit::TableViewCellPtr cellForRowAtIndexPath(kit::TableView&, kit::IndexPath indexPath) override;
  double heightForRowAtIndexPath(kit::TableView&, kit::IndexPath) override;
  void didSelectRowAtIndexPath(kit::TableView&, kit::IndexPath indexPath) override;

 private:
  int count() const { return data_ ? data_->numOfSkills() : 0; }
  void fillCell(QVSkillCell& cell, int row);
  void setHintHidden(bool hidden);
  void cancelRetry();

  QVSkillsDataSourceProtocol* data_ = nullptr;
  std::shared_ptr<QVLabel> pullDesc_;
  int detailTimes_ = 0;
  std::vector<double> retryDelays_;
  int retriesUsed_ = 0;
  kit::RunLoop::CallId retryCall_ = 0;
  QVLoadFailureTips loadFailure_;
};
