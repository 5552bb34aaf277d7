// The about page: over a full-screen picture, three large buttons (check for a new
// version, the product website, replay the welcome pages), the support group's number
// on the messenger and the copyright notice. Leaving records how the page was used.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVViewController.h"
#include "app/settings/pages/QVWelcomePage.h"

class QVButton;
class QVImageView;
class QVLabel;
class QVNotifyButton;
class QVProgressView;

class SettingAboutUs : public QVViewController, public QVWelcomePageDelegate {
 public:
  static constexpr const char* kSupportGroupKey = "SupportGroupNumber";
  static constexpr double kSlideInDuration = 0.3;

  SettingAboutUs() = default;
  ~SettingAboutUs() override;

  void viewDidLoad() override;

  void btnCheckUpdatePress();
  void btnAboutUsWebPressed();
  void btnWelcomPage();
  void backToSetting();
  // Main thread: the version check ended (answered or not).
  void checkUpdateFinished(bool succeeded);

  // The top of the first button: whole part of screen height × 11 / 24.
  static double buttonsTop();

  int vistrelCount() const { return vistrelCount_; }
  int welcomeCount() const { return welcomeCount_; }
  QVWelcomePage* welcomePage() const { return welcomePage_.get(); }
  QVNotifyButton* btnAboutUpdate() const { return btnAboutUpdate_.get(); }
  QVNotifyButton* btnAboutWeb() const { return btnAboutWeb_.get(); }
  QVButton* btnAboutWelcom() const { return btnAboutWelcom_.get(); }
  QVLabel* labAboutUpdate() const { return labAboutUpdate_.get(); }
  QVLabel* labAboutWeb() const { return labAboutWeb_.get(); }
  QVLabel* labAboutWelcom() const { return labAboutWelcom_.get(); }
  QVProgressView* processView() const { return processView_.get(); }
  kit::View* qunView() const { return qunView_.get(); }
  QVLabel* copyright() const { return copyright_.get(); }

 private:
  std::shared_ptr<kit::View> getQunView();
  void initCopyRight();
  // Puts a button's notice dot just right of its centred title.
  void setNOtifyOffsetWithString(QVNotifyButton* button, const std::string& title);
  std::shared_ptr<QVLabel> addTitle(const kit::Rect& buttonFrame, const std::string& title);

  int vistrelCount_ = 0;
  int welcomeCount_ = 0;
  std::shared_ptr<QVWelcomePage> welcomePage_;
  std::shared_ptr<QVNotifyButton> btnAboutUpdate_, btnAboutWeb_;
  std::shared_ptr<QVButton> btnAboutWelcom_;
  std::shared_ptr<QVLabel> labAboutUpdate_, labAboutWeb_, labAboutWelcom_;
  std::shared_ptr<QVProgressView> processView_;
  std::shared_ptr<kit::View> qunView_;
  std::shared_ptr<QVLabel> copyright_;
};
