// The share-account page: one switch per social service, on while the service is logged
// in. Turning a switch on starts the service's login, off logs it out; the rows show the
// stored login state again on every appearance and after every login report. The
// services' logins are the ones registered with ShareServices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/frame/QVViewController.h"
#include "app/share/ShareLoginBase.h"

namespace kit {
class ScrollView;
class Switch;
}  // namespace kit
class QVImageView;
class QVLabel;
class QVLabelButton;
class QVTopBar;

class QVSettingShareAccountManage : public QVViewController, public ShareLoginDelegate {
 public:
  static constexpr const char* kTitleKey = "分享账号管理标题";
  static constexpr double kRowHeight = 48;

  QVSettingShareAccountManage();
  ~QVSettingShareAccountManage() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Every switch and icon from the stored login state.
  void reloadData();
  void btnBackPressed();

  void shareDidLogin(ShareLoginBase&) override { reloadData(); }
  void shareDidNotLogin(ShareLoginBase&) override { reloadData(); }
  void shareDidLogout(ShareLoginBase&) override { reloadData(); }
  void shareDidLoginErr(ShareLoginBase&) override { reloadData(); }
  void shareDidNotNetWork(ShareLoginBase&) override;
  void shareDidLoginTimeOut(ShareLoginBase&) override;

  struct Row {
    int service;            // share service code
    std::string title;      // shown text
    std::string icon;       // picture name stem: settingicon_<icon>_normal / _disable
    bool refreshesLater;    // the login runs on its own page: the rows are read again 0.3 s later
    std::shared_ptr<kit::Switch> toggle;
    std::shared_ptr<QVImageView> iconView;
    std::shared_ptr<QVLabel> label;
  };
  const std::vector<Row>& rows() const { return rows_; }
  const Row* rowOf(int service) const;
  ShareLoginBase* shareLoginControl() const { return shareLoginControl_.get(); }
  QVLabelButton* backButton() const { return backButton_.get(); }
  QVTopBar* topBar() const { return topBar_.get(); }
  kit::ScrollView* scrollView() const { return scroll_.get(); }

 private:
  void switchChanged(Row& row);
  void doSwitchAction(const kit::Switch& toggle);
  void shareResultAnimation(int style);

  std::shared_ptr<QVTopBar> topBar_;
  std::shared_ptr<QVLabelButton> backButton_;
  std::shared_ptr<kit::ScrollView> scroll_;
  std::vector<Row> rows_;
  std::shared_ptr<ShareLoginBase> shareLoginControl_;
  double locationY_ = 0;
};
