/*
 * Builds the about page and handles its three buttons. The version check blocks touches behind a
 * progress view until the answer arrives back on the main queue. The website button pushes the
 * product website page, and the welcome button replays the welcome pages, sliding them in from the
 * right over this page. Button titles are separate labels centred over each button, and each
 * notify button's dot is placed just right of its title's measured width. Website and welcome
 * presses are counted and recorded, along with the visit itself, only when the user leaves through
 * the back button.
 */
#include "app/settings/pages/SettingAboutUs.h"

#include <cmath>

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/base/UIImageUtils.h"
#include "app/base/QVSettingManager.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNotifyButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/services/QVUpdater.h"
#include "app/settings/pages/QVSettingRows.h"
#include "app/settings/pages/SettingWebSite.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewAnimation.h"

namespace {
constexpr double kButtonX = 38;
constexpr double kButtonWidth = 245;
constexpr double kButtonHeight = 50;
constexpr double kButtonStep = 58;
constexpr int kTitleStyle = 17;
constexpr int kMeasureStyle = 14;
constexpr int kQunStyle = 25;
constexpr int kCopyrightStyle = 1;

void setBundleImages(kit::Button& button) {
  button.setImage(UIImageUtils::imageFromMainBundleFile("aboutus_web_normal.png"), kit::ControlStateNormal);
  button.setImage(UIImageUtils::imageFromMainBundleFile("aboutus_web_pressed.png"),
                  kit::ControlStateHighlighted);
}
}  // namespace

SettingAboutUs::~SettingAboutUs() {
  // The welcome page keeps a raw pointer to this page as its delegate, so that link is cut before
  // this page goes.
  if (welcomePage_) welcomePage_->setDelegate(nullptr);
}

double SettingAboutUs::buttonsTop() {
  // On a 568-high screen: floor(568 × 11 / 24) = floor(260.33) = 260, so the buttons start at 260,
  // 318 and 376.
  return std::floor(QVSkinFactory::getFullScreenHeight() * 11 / 24);
}

void SettingAboutUs::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(kit::Color::black());

  root->addSubview(setting_rows::makeTopBar("关于Vistrel", this, [this] { backToSetting(); }).bar);

  auto picture = std::make_shared<QVImageView>(kit::Rect(0, 54, 320, 426));
  picture->setImage(UIImageUtils::imageFromMainBundleFile("aboutus_bg.jpg"));
  root->addSubview(picture);

  const double top = buttonsTop();
  const kit::Rect updateFrame(kButtonX, top, kButtonWidth, kButtonHeight);
  const kit::Rect webFrame(kButtonX, top + kButtonStep, kButtonWidth, kButtonHeight);
  const kit::Rect welcomeFrame(kButtonX, top + 2 * kButtonStep, kButtonWidth, kButtonHeight);

  btnAboutUpdate_ = std::make_shared<QVNotifyButton>(updateFrame, 1);
  btnAboutWeb_ = std::make_shared<QVNotifyButton>(webFrame, 5);
  btnAboutWelcom_ = std::make_shared<QVButton>(welcomeFrame);
  // All three buttons share the same normal and pressed images; only the labels added below tell
  // them apart.
  for (kit::Button* b : {static_cast<kit::Button*>(btnAboutUpdate_.get()),
                         static_cast<kit::Button*>(btnAboutWeb_.get()),
                         static_cast<kit::Button*>(btnAboutWelcom_.get())})
    setBundleImages(*b);
  btnAboutUpdate_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnCheckUpdatePress(); },
                             kit::ControlEventTouchUpInside);
  btnAboutWeb_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnAboutUsWebPressed(); },
                          kit::ControlEventTouchUpInside);
  btnAboutWelcom_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnWelcomPage(); },
                             kit::ControlEventTouchUpInside);
  root->addSubview(btnAboutUpdate_);
  root->addSubview(btnAboutWeb_);
  root->addSubview(btnAboutWelcom_);

  const std::string updateTitle = kit::Bundle::localizedString("检查更新");
  const std::string webTitle = kit::Bundle::localizedString("官方网站");
  labAboutUpdate_ = addTitle(updateFrame, updateTitle);
  labAboutWeb_ = addTitle(webFrame, webTitle);
  labAboutWelcom_ = addTitle(welcomeFrame, kit::Bundle::localizedString("欢迎页"));
  // The welcome button is a plain button, so only the two notify buttons get a dot placed after
  // their titles.
  setNOtifyOffsetWithString(btnAboutUpdate_.get(), updateTitle);
  setNOtifyOffsetWithString(btnAboutWeb_.get(), webTitle);

  qunView_ = getQunView();
  kit::Rect qun = qunView_->frame();
  // The group line is centred on x 160 and placed 20 below the welcome button: with top 260 that
  // is y 376 + 50 + 20 = 446.
  qun.origin = {160 - qun.width() / 2, welcomeFrame.maxY() + 20};
  qunView_->setFrame(qun);
  root->addSubview(qunView_);

  initCopyRight();

  processView_ = std::make_shared<QVProgressView>();
  // The progress view is added last, so it lies above every other view of the page.
  processView_->initWithCenterAndStyle({160, 240}, 0);
  root->addSubview(processView_);
}

std::shared_ptr<QVLabel> SettingAboutUs::addTitle(const kit::Rect& buttonFrame, const std::string& title) {
  auto label = std::make_shared<QVLabel>(kit::Rect(0, 0, 300, 50));
  label->setLabelStyle(kTitleStyle);
  label->setLabelAlignment(1);
  label->setText(title);
  label->setUserInteractionEnabled(false);
  // Each 300-wide title is centred on x 160 and on the button's vertical middle, 25 below its top;
  // it ignores touches so taps reach the button under it.
  label->setCenter({160, buttonFrame.y() + 25});
  view()->addSubview(label);
  return label;
}

void SettingAboutUs::setNOtifyOffsetWithString(QVNotifyButton* button, const std::string& title) {
  const double w = kit::measureText(title, QVLabel::fontOfLabelStyle(kMeasureStyle)).width;
  // The dot goes half the title's width right of the button's centre and 10 down: with a 245-wide
  // button and a 60-wide title, x = 122.5 + 30 = 152.5.
  button->setNotifyOfffset({button->frame().width() / 2 + w / 2, 10});
}

std::shared_ptr<kit::View> SettingAboutUs::getQunView() {
  kit::Image mark = UIImageUtils::imageFromMainBundleFile("aboutus_yomi@2x.png");
  const kit::Size markSize = mark.size();
  // The line starts 160 wide and half as tall as the mark image; once the text is measured, its
  // width is cut to the mark, a 2 gap and the text.
  auto line = std::make_shared<kit::View>(kit::Rect(0, 0, 160, markSize.height / 2));
  auto markView = std::make_shared<kit::ImageView>(mark);
  markView->setCenter({markSize.width / 2, line->frame().height() / 2});
  line->addSubview(markView);

  auto label = std::make_shared<QVLabel>(kit::Rect(0, 0, 160, line->frame().height()));
  label->setLabelStyle(kQunStyle);
  label->setLabelAlignment(0);
  label->setText(kit::Bundle::localizedString("Yomi群:") + kit::Bundle::infoString(kSupportGroupKey));
  const kit::Size textSize = kit::measureText(label->text(), label->font());
  label->setFrame(kit::Rect(markSize.width + 2, (line->frame().height() - textSize.height) / 2,
                            textSize.width, textSize.height));
  line->addSubview(label);
  line->setFrame(kit::Rect(0, 0, markSize.width + 2 + textSize.width, line->frame().height()));
  return line;
}

void SettingAboutUs::initCopyRight() {
  copyright_ = std::make_shared<QVLabel>(kit::Rect(0, 0, 300, 90));
  copyright_->setCenter({160, QVSkinFactory::getFullScreenHeight() - 30});
  copyright_->setLabelStyle(kCopyrightStyle);
  copyright_->setLabelAlignment(1);
  copyright_->setShadowOffset({0, 1});
  // Up to three lines, broken at any character, in a 300 by 90 label centred 30 above the screen's
  // bottom.
  copyright_->setLineBreakMode(kit::LineBreakMode::CharacterWrap);
  copyright_->setNumberOfLines(3);
  copyright_->setText(kit::Bundle::localizedString("app_copyright"));
  view()->addSubview(copyright_);
}

void SettingAboutUs::btnCheckUpdatePress() {
  processView_->startProgress();
  // Touches stay off until checkUpdateFinished turns them back on, so a second check cannot start
  // in the meantime.
  view()->setUserInteractionEnabled(false);
  // A weak pointer: if the page is gone when the answer comes, nothing is touched.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  QVUpdater::checkUpdateWhenFinish(false, [weak](bool succeeded) {
    // The check's queue: the page is touched on the main thread only.
    kit::MainQueue::async([weak, succeeded] {
      if (auto page = std::dynamic_pointer_cast<SettingAboutUs>(weak.lock())) page->checkUpdateFinished(succeeded);
    });
  });
}

void SettingAboutUs::checkUpdateFinished(bool succeeded) {
  view()->setUserInteractionEnabled(true);
  processView_->stopProgress();
  // The check is recorded whether it succeeded or not; only a failure shows an alert, with a
  // single button.
  Statistics::instance().addActionRecorder(SettingVersionRecord(0));
  if (!succeeded) {
    kit::AlertView::make(kit::Bundle::localizedString("检查更新失败"),
                         kit::Bundle::localizedString("网络连接失败"), nullptr,
                         kit::Bundle::localizedString("确定"), {})
        ->show();
  }
}

void SettingAboutUs::btnAboutUsWebPressed() {
  vistrelCount_++;
  auto site = std::make_shared<SettingWebSite>();
  site->setAttentionType(SettingWebSite::kProductWebsite);
  if (auto* nav = navigationController()) nav->pushViewController(site, true);
}

void SettingAboutUs::btnWelcomPage() {
  welcomeCount_++;
  QVSettingManager::set(setting::kFirstStart, true);
  // A previous welcome page is cut off from this page before the new one replaces it, so it cannot
  // report back here.
  if (welcomePage_) welcomePage_->setDelegate(nullptr);
  welcomePage_ = std::make_shared<QVWelcomePage>(QVSkinFactory::getFullScreenBound());
  welcomePage_->setDelegate(this);
  // This replay ends with the fade rather than at once.
  welcomePage_->setHiddenAnimationEnable(true);
  const double width = QVSkinFactory::getFullScreenWidth();
  kit::Rect from = welcomePage_->frame();
  // The page is added one screen width to the right, then slid back to its own frame over
  // kSlideInDuration.
  from.origin.x += width;
  welcomePage_->setFrame(from);
  view()->addSubview(welcomePage_);
  auto pages = welcomePage_;
  kit::ViewAnimation::animate(kSlideInDuration, 0, kit::ViewAnimationOptionCurveLinear, [pages, width] {
    kit::Rect to = pages->frame();
    to.origin.x -= width;
    pages->setFrame(to);
  });
}

void SettingAboutUs::backToSetting() {
  auto& stats = Statistics::instance();
  stats.addActionRecorder(SettingAboutNewRecord());
  // Press counts are recorded only when the button was used at least once.
  if (welcomeCount_ > 0) stats.addActionRecorder(SettingWelcomeRecord(welcomeCount_));
  if (vistrelCount_ > 0) stats.addActionRecorder(SettingVistrelWebRecord(vistrelCount_));
  // keep holds this page until the function returns, so the pop cannot destroy it while the pop is
  // still running.
  auto keep = weak_from_this().lock();  // the pop may release this page
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
