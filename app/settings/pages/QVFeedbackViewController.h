// The feedback form: a comment and an optional contact, sent with a line of device facts
// to the backend's "/feedback". Send is enabled while the comment has text; a report in
// flight shows a spinner; success thanks the user and closes the form, a failure shows
// the no-network tip and keeps the texts for another try. Back closes the form at once;
// a report still out is then dropped when it answers.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVImageView.h"
#include "app/frame/QVViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"

class QVLabelButton;
class QVProgressView;

class QVFeedbackNavigationbar;

class QVFeedbackNavigationbarDelegate {
 public:
  virtual ~QVFeedbackNavigationbarDelegate() = default;
  virtual void btnBackPressed(kit::Control* sender) = 0;
  virtual void btnSendPressed(kit::Control* sender) = 0;
};

// The form's top bar: "返回", the title and "发送".
class QVFeedbackNavigationbar : public QVImageView {
 public:
  explicit QVFeedbackNavigationbar(const kit::Rect& frame);
  QVFeedbackNavigationbarDelegate* delegate() const { return delegate_; }
  void setDelegate(QVFeedbackNavigationbarDelegate* d) { delegate_ = d; }  // not owned
  // Tag 1 is send, tag 0 back; other tags do nothing.
  void buttonPressed(kit::Control& sender);
  bool sendEnabled() const;
  void setSendEnabled(bool enabled);
  QVLabelButton* btnBack() const { return btnBack_.get(); }
  QVLabelButton* btnSend() const { return btnSend_.get(); }

 private:
  std::shared_ptr<QVLabelButton> btnBack_, btnSend_;
  QVFeedbackNavigationbarDelegate* delegate_ = nullptr;
};

class QVFeedbackViewController : public QVViewController,
                                 public QVFeedbackNavigationbarDelegate,
                                 public kit::TextViewDelegate {
 public:
  QVFeedbackViewController() = default;
  ~QVFeedbackViewController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;

  void textViewDidChange(kit::TextView& view) override;
  bool commentIsEmpty() const;
  bool contactIsEmpty() const;

  void btnBackPressed(kit::Control* sender) override;
  void btnSendPressed(kit::Control* sender) override;
  void sendCommentAndContact();
  void sendCompleted(int errorCode);
  void sendSuccess();
  void sendFailed();
  // Percent-encodes UTF-8 text, leaving only letters, digits and "-._~" bare.
  static std::string urlencode(const std::string& text);
  // The report: "suggest=contact: <contact>\ncomment: <comment>\n<device line>".
  std::string reportBody() const;

  void keyboardWasShown(const kit::Notification& notice);
  // Moves the contact field above a keyboard of `keyboardSize` and fits the comment.
  void layoutSubviews(kit::Size keyboardSize);
  void registerKeyboardNotification();
  void unregisterKeyboardNotification();

  QVFeedbackNavigationbar* navigationbar() const { return navigationbar_.get(); }
  kit::TextView* comment() const { return comment_.get(); }
  kit::TextField* contact() const { return contact_.get(); }
  QVProgressView* progress() const { return progress_.get(); }
  bool canceled() const { return canceled_; }

 private:
  void recentreProgress();
  // Shows a square tip of `style` over the spinner; the bar takes no touches until it
  // has faded, then `after` runs.
  void showTip(int style, std::function<void()> after);

  std::shared_ptr<QVFeedbackNavigationbar> navigationbar_;
  std::shared_ptr<kit::TextView> comment_;
  std::shared_ptr<kit::TextField> contact_;
  std::shared_ptr<QVProgressView> progress_;
  bool canceled_ = false;
  kit::Observation keyboardObservation_;
  std::shared_ptr<QVFeedbackViewController> inFlight_;  // kept while a report is out
};
