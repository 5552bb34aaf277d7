/*
 * A feedback form with a top bar holding Back and Send, a multi-line comment box, a one-line
 * contact field, and a spinner centred between the two. Send is enabled only while the comment has
 * text. Pressing it disables Send, starts the spinner, and posts contact, comment and device info
 * through the statistics reporter. The reply hops to the main queue, where sendCompleted shows a
 * thanks tip and then pops, or shows a no-network tip. Back marks the form canceled, so a later
 * reply changes nothing on screen. Keyboard-show notices move the contact field above the keyboard
 * and stretch the comment box.
 */
#include "app/settings/pages/QVFeedbackViewController.h"

#include "app/base/QVDevice.h"
#include "app/base/QVStatisticsReporter.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVSquareTips.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"

namespace {
// Button tags that buttonPressed uses to route presses.
constexpr int kBackTag = 0;
constexpr int kSendTag = 1;
constexpr double kBarHeight = 54;
constexpr double kCommentHeight = 120;
constexpr double kContactHeight = 36;
constexpr double kGap = 10;
constexpr int kLineColour = 7;
constexpr int kTitleStyle = 12;
constexpr int kThanksTip = 7;
constexpr int kNoNetworkTip = 3;
constexpr int kSendingStyle = 3;
}  // namespace

// ---------------------------------------------------------------- the bar

QVFeedbackNavigationbar::QVFeedbackNavigationbar(const kit::Rect& frame) : QVImageView(frame) {
  setUserInteractionEnabled(true);
  setImageName("top_background.png");

  // The separator is the bottom row of the 54-point bar.
  auto line = std::make_shared<QVImageView>(kit::Rect(0, 53, 320, 1));
  line->setImageName("separate_line.png");
  addSubview(line);

  // Both buttons share one handler, which tells them apart by tag.
  auto handler = [this](kit::Control& sender, const kit::Event*) { buttonPressed(sender); };
  btnBack_ = std::make_shared<QVLabelButton>();
  btnBack_->setLabelText(kit::Bundle::localizedString("返回"));
  btnBack_->setLeftCenter({10, 27});
  btnBack_->setTag(kBackTag);
  btnBack_->addTarget(this, handler, kit::ControlEventTouchUpInside);
  addSubview(btnBack_);

  auto title = std::make_shared<QVLabel>(kit::Rect(80, 16, 160, 22));
  title->setLabelStyle(kTitleStyle);
  title->setLabelAlignment(1);
  title->setText(kit::Bundle::localizedString("意见反馈"));
  addSubview(title);

  btnSend_ = std::make_shared<QVLabelButton>();
  btnSend_->setLabelText(kit::Bundle::localizedString("发送"));
  btnSend_->setRightCeneter({310, 27});
  btnSend_->setTag(kSendTag);
  btnSend_->addTarget(this, handler, kit::ControlEventTouchUpInside);
  // Send starts disabled because the comment starts empty.
  btnSend_->setEnabled(false);
  addSubview(btnSend_);
}

void QVFeedbackNavigationbar::buttonPressed(kit::Control& sender) {
  // Without a delegate, presses do nothing.
  if (!delegate_) return;
  if (sender.tag() == kSendTag) delegate_->btnSendPressed(&sender);
  else if (sender.tag() == kBackTag) delegate_->btnBackPressed(&sender);
}

bool QVFeedbackNavigationbar::sendEnabled() const { return btnSend_->isEnabled(); }
void QVFeedbackNavigationbar::setSendEnabled(bool enabled) { btnSend_->setEnabled(enabled); }

// ---------------------------------------------------------------- the form

QVFeedbackViewController::~QVFeedbackViewController() {
  unregisterKeyboardNotification();
  if (navigationbar_) navigationbar_->setDelegate(nullptr);
  if (comment_) comment_->setDelegate(nullptr);
}

void QVFeedbackViewController::viewDidLoad() {
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  const double width = QVSkinFactory::getFullScreenSize().width;

  navigationbar_ = std::make_shared<QVFeedbackNavigationbar>(kit::Rect(0, 0, width, kBarHeight));
  navigationbar_->setDelegate(this);
  root->addSubview(navigationbar_);

  // The comment box starts at y 64 (54 + 10) and is 120 high, which puts the contact field at y
  // 194.
  comment_ = std::make_shared<kit::TextView>(kit::Rect(14, kBarHeight + kGap, width - 28, kCommentHeight));
  comment_->setTextColor(kit::Color::black());
  comment_->setBackgroundColor(kit::Color::white());
  comment_->setClipsToBounds(true);
  comment_->setCornerRadius(5);
  comment_->setFont(kit::Font::systemFont(16));
  comment_->setBorderWidth(1);
  if (auto line = QVSkinFactory::getColor(kLineColour)) comment_->setBorderColor(*line);
  comment_->setText("");
  comment_->setSelectedRange({0, 0});
  comment_->setDelegate(this);
  root->addSubview(comment_);

  contact_ = std::make_shared<kit::TextField>(
      kit::Rect(12, comment_->frame().maxY() + kGap, width - 24, kContactHeight));
  contact_->setBorderStyle(kit::TextBorderStyle::RoundedRect);
  contact_->setBackgroundColor(kit::Color::white());
  contact_->setPlaceholder(kit::Bundle::localizedString("contact_placeholder"));
  root->addSubview(contact_);

  progress_ = std::make_shared<QVProgressView>();
  progress_->initWithCenterAndStyle({0, 0}, kSendingStyle);
  root->addSubview(progress_);
  // The spinner is centred on the union of both frames, and layoutSubviews recentres it.
  recentreProgress();

  registerKeyboardNotification();
  comment_->becomeFirstResponder();
  contact_->becomeFirstResponder();
}

void QVFeedbackViewController::viewDidUnload() { unregisterKeyboardNotification(); }

void QVFeedbackViewController::recentreProgress() {
  kit::Rect both = comment_->frame().united(contact_->frame());
  progress_->setCenter(both.center());
}

// A view that does not exist yet counts as empty.
bool QVFeedbackViewController::commentIsEmpty() const { return !comment_ || comment_->text().empty(); }
bool QVFeedbackViewController::contactIsEmpty() const { return !contact_ || contact_->text().empty(); }

void QVFeedbackViewController::textViewDidChange(kit::TextView&) {
  navigationbar_->setSendEnabled(!commentIsEmpty());
}

std::string QVFeedbackViewController::urlencode(const std::string& text) { return kit::percentEncode(text); }

// Both user texts are percent-encoded, so their newlines cannot be mistaken for the body's own
// line breaks. The device info is appended unencoded.
std::string QVFeedbackViewController::reportBody() const {
  return "suggest=contact: " + urlencode(contact_ ? contact_->text() : "") + "\ncomment: " +
         urlencode(comment_ ? comment_->text() : "") + "\n" + QVDevice::info();
}

void QVFeedbackViewController::btnSendPressed(kit::Control*) {
  // Also guards against Send being fired with an empty comment.
  if (commentIsEmpty()) return;
  navigationbar_->setSendEnabled(false);
  progress_->startProgress();
  sendCommentAndContact();
}

void QVFeedbackViewController::sendCommentAndContact() {
  const std::string body = reportBody();
  // The form stays alive until the reply is handled, also after Back.
  inFlight_ = std::static_pointer_cast<QVFeedbackViewController>(shared_from_this());
  std::weak_ptr<kit::ViewController> weak = inFlight_;
  QVStatisticsReporter::reportTypeWithDataWithGZipWhenFinish(
      QVStatisticsReporter::kFeedback, kit::Data(body.begin(), body.end()), false, [weak](int code) {
        // The reply is posted to the main queue. If the form is already gone, the weak lock fails
        // and nothing runs.
        kit::MainQueue::async([weak, code] {
          if (auto form = std::static_pointer_cast<QVFeedbackViewController>(weak.lock()))
            form->sendCompleted(code);
        });
      });
}

void QVFeedbackViewController::sendCompleted(int errorCode) {
  // Moving the reference into a local releases it only when this function returns.
  auto keep = std::move(inFlight_);
  if (canceled_) return;  // left by Back: nothing on screen changes
  progress_->stopProgress();
  // Send is re-enabled according to the comment as it is now.
  navigationbar_->setSendEnabled(!commentIsEmpty());
  if (errorCode != 0) sendFailed();
  else sendSuccess();
}

void QVFeedbackViewController::showTip(int style, std::function<void()> after) {
  auto tip = std::make_shared<QVSquareTips>();
  tip->initWithCenterWithStyle(progress_->center(), style);
  view()->addSubview(tip);
  // The bar ignores touches while the tip shows. It is re-enabled when the tip fades, provided the
  // form still exists.
  navigationbar_->setUserInteractionEnabled(false);
  std::weak_ptr<QVSquareTips> weakTip = tip;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  tip->disappearAnimation([weakTip, weak, after = std::move(after)] {
    if (auto t = weakTip.lock()) t->removeFromSuperview();
    auto form = std::static_pointer_cast<QVFeedbackViewController>(weak.lock());
    if (!form) return;
    form->navigationbar_->setUserInteractionEnabled(true);
    if (after) after();
  });
}

void QVFeedbackViewController::sendSuccess() {
  Statistics::instance().addActionRecorder(SettingOpinionRecord(1));
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  showTip(kThanksTip, [weak] {
    auto form = weak.lock();
    if (!form) return;
    // The form pops only after the thanks tip has faded.
    if (auto* nav = form->navigationController()) nav->popViewControllerAnimated(true);
  });
}

void QVFeedbackViewController::sendFailed() { showTip(kNoNetworkTip, nullptr); }

void QVFeedbackViewController::btnBackPressed(kit::Control*) {
  Statistics::instance().addActionRecorder(SettingOpinionRecord(0));
  // canceled_ is set before the pop, so sendCompleted returns early.
  canceled_ = true;
  auto keep = weak_from_this().lock();  // the pop may release the form
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVFeedbackViewController::registerKeyboardNotification() {
  keyboardObservation_ = kit::NotificationCenter::defaultCenter().observe(
      kit::kKeyboardWillShow, [this](const kit::Notification& n) { keyboardWasShown(n); });
}

void QVFeedbackViewController::unregisterKeyboardNotification() { keyboardObservation_.remove(); }

void QVFeedbackViewController::keyboardWasShown(const kit::Notification& notice) {
  // Only the size of the keyboard's end frame is used, and of that only its height.
  layoutSubviews(kit::Keyboard::frameFromUserInfo(notice.userInfo, "frameEnd").size);
}

void QVFeedbackViewController::layoutSubviews(kit::Size keyboardSize) {
  // Does nothing until viewDidLoad has built both views.
  if (!comment_ || !contact_) return;
  const double screenHeight = QVSkinFactory::getFullScreenHeight();
  kit::ViewAnimation::animate(kit::Keyboard::kAnimationDuration, [this, keyboardSize, screenHeight] {
    kit::Rect c = contact_->frame();
    // With a 480 screen, a 216 keyboard and a 36 field, the contact field's y becomes 218 and the
    // comment box's height becomes 218 − 64 − 10 = 144.
    c.origin.y = screenHeight - keyboardSize.height - c.height() - kGap;
    contact_->setFrame(c);
    kit::Rect m = comment_->frame();
    m.size.height = c.y() - m.y() - kGap;
    comment_->setFrame(m);
    recentreProgress();
  });
}
