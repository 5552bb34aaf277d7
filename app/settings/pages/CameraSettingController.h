// The settings page the camera's settings button opens: one scrolling column of rounded
// sections of rows (share accounts, filter library, skin, usage tips, recommend, rating,
// feedback, following the product's accounts, about). Rows bound to a notice carry its
// red dot. Builds that are not for publishing have an invisible area at the top bar's
// right end that offers to wipe every stored setting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/frame/QVViewController.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/friends/ShareAddFriend.h"
#include "platform/ui/AlertView.h"

namespace kit {
class ScrollView;
}
class QVButton;
class QVLabel;
class QVLabelButton;
class QVProgressView;
class QVRootControllerDelegate;
class QVTopBar;
class QVView;

class CameraSettingController : public QVViewController,
                                public ShareLoginDelegate,
                                public ShareAddFriendDelegate,
                                private kit::ModalPanelDelegate {
 public:
  static constexpr int kWipeAlertTag = 1, kRateAlertTag = 2;
  static constexpr double kRowHeight = 48;
  // Share service codes of the two follow rows.
  static constexpr int kSinaService = 4, kFirmMicroblogService = 3;
  // The microblog follow blocks the main thread until its reply; it starts this long
  // after the spinner, so that the spinner is drawn first.
  static constexpr double kYomiFollowDelay = 0.1;

  CameraSettingController();
  ~CameraSettingController() override;

  void setQvRootController(std::weak_ptr<QVRootControllerDelegate> root) { qvRootController_ = std::move(root); }

  void viewDidLoad() override;
  void updateSkin() override;
  void backToCamera();

  // Row actions.
  void btnShareAccountManagePress();
  void btnFilterManagerPressed();
  void btnChageSkinPress();
  void btnSkillPressed();
  void btnShareToFriendPress();
  void btnVotePressed();
  void btnFeedbackPressed();
  void btnAboutUsSinaPressed();
  void btnAboutUsHlPressed();
  void btnAboutPress();
  void btnReset();

  // Logins started by the follow rows.
  void shareDidLogin(ShareLoginBase& login) override;
  void shareDidNotNetWork(ShareLoginBase& login) override;
  void shareDidLogout(ShareLoginBase& login) override;
  void shareDidLoginErr(ShareLoginBase& login) override;

  // Follows started here.
  void shareAddSuccess(ShareAddFriend& follow) override;
  void shareAddFailed(ShareAddFriend& follow) override;
  // The synchronous microblog follow (what the delayed call runs).
  void addYomiWeiboFriend();

  // The toasts that end a follow: "已关注" or "关注失败".
  void attentionSuccess();
  void attentionFailed();

  // What the page shows, for its tests.
  struct Row {
    std::string title;
    std::shared_ptr<QVButton> button;
  };
  const std::vector<std::vector<Row>>& sections() const { return sections_; }
  const std::vector<std::shared_ptr<QVView>>& sectionViews() const { return sectionViews_; }
  QVButton* rowButton(const std::string& title) const;
  kit::ScrollView* scrollView() const { return scroll_.get(); }
  QVLabel* skinColorLabel() const { return labSkinColor_.get(); }
  kit::Button* wipeButton() const { return wipeButton_.get(); }
  QVLabelButton* backButton() const { return backButton_.get(); }
  kit::AlertView* alert() const { return alert_.get(); }
  QVTopBar* topBar() const { return topBar_.get(); }
  int sinaCount() const { return sinaCount_; }
  int yomiCount() const { return yomiCount_; }
  ShareLoginBase* shareLoginControl() const { return shareLoginControl_.get(); }
  ShareAddFriend* addSinaFriend() const { return addSinaFriend_.get(); }
  QVProgressView* processView() const { return processView_.get(); }

 private:
  struct RowSpec {
    const char* title;
    const char* icon;
    int notice;  // 0: none
    bool opensScreen;
    void (CameraSettingController::*action)();
  };
  void initTopBar();
  void addSection(const std::vector<RowSpec>& rows);
  void changeSkinDescription();
  void setNOtifyOffsetWithString(QVButton& button, const std::string& title);
  void pushPage(kit::ViewControllerPtr page);
  void startLogin(int service);
  // Spinner up and the page closed to touches until the follow's toast has faded.
  void showSpinner();
  void followSina();
  void followYomiLater();
  void showAttentionTips(int style);
  void clickedButtonAtIndex(kit::ModalPanel& panel, int index) override;

  std::weak_ptr<QVRootControllerDelegate> qvRootController_;
  std::shared_ptr<QVTopBar> topBar_;
  std::shared_ptr<QVLabelButton> backButton_;
  std::shared_ptr<kit::Button> wipeButton_;
  std::shared_ptr<kit::ScrollView> scroll_;
  std::vector<std::shared_ptr<QVView>> sectionViews_;
  std::vector<std::vector<Row>> sections_;
  std::shared_ptr<QVLabel> labSkinColor_;
  std::shared_ptr<QVProgressView> processView_;
  std::shared_ptr<kit::AlertView> alert_;
  std::shared_ptr<ShareLoginBase> shareLoginControl_;
  int loginService_ = 0;  // the service of shareLoginControl_
  std::shared_ptr<ShareAddFriend> addSinaFriend_;
  double locationY_ = 0;
  int sinaCount_ = 0, yomiCount_ = 0;
};
