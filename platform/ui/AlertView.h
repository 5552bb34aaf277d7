// Alerts and action sheets: boxes of buttons shown over everything in a window of their
// own, which takes every touch while they are up. A tap on a button tells the delegate
// which (clicked), then the panel goes (will / did dismiss). Dismissing in code with a
// button index sends the dismiss calls with that index but no click. A shown panel is
// kept alive by the platform until it is dismissed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace kit {

class ModalPanel;

class ModalPanelDelegate {
 public:
  virtual ~ModalPanelDelegate() = default;
  virtual void clickedButtonAtIndex(ModalPanel& panel, int index) {}
  virtual void willDismissWithButtonIndex(ModalPanel& panel, int index) {}
  virtual void didDismissWithButtonIndex(ModalPanel& panel, int index) {}
};

// What alerts and action sheets share: the button list, the window and the dismissal.
class ModalPanel : public View {
 public:
  static constexpr double kFadeDuration = 0.2;
  static constexpr double kButtonHeight = 44;

  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return int(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  Button* buttonAtIndex(int index) const;
  bool isVisible() const { return window_ != nullptr; }
  ModalPanelDelegate* delegate() const { return delegate_; }
  void setDelegate(ModalPanelDelegate* d) { delegate_ = d; }  // not owned
  // No click callback; the dismiss calls carry `index`.
  void dismissWithClickedButtonIndex(int index, bool animated);
  // The panels shown now, oldest first.
  static std::vector<std::shared_ptr<ModalPanel>> visiblePanels();

 protected:
  ModalPanel();
  // Puts the panel up in its own window (the panel lays itself out in layoutSubviews).
  void present();
  virtual void presentAnimated() {}
  std::vector<std::shared_ptr<Button>>& buttons() { return buttons_; }
  int cancelIndex_ = -1;

 private:
  void buttonTapped(int index);
  std::vector<std::string> titles_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<Window> window_;
  Window* previousKey_ = nullptr;
  ModalPanelDelegate* delegate_ = nullptr;
};

class AlertView : public ModalPanel {
 public:
  static constexpr double kWidth = 284;
  // Cancel first (index 0 when given), then the others in order.
  static std::shared_ptr<AlertView> make(const std::string& title, const std::string& message,
                                         ModalPanelDelegate* delegate,
                                         const std::string& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles);
  AlertView(const std::string& title, const std::string& message);

  std::string title() const { return title_->text(); }
  void setTitle(const std::string& t) { title_->setText(t); setNeedsLayout(); }
  std::string message() const { return message_->text(); }
  void setMessage(const std::string& m) { message_->setText(m); setNeedsLayout(); }
  int firstOtherButtonIndex() const;
  void show();

  void layoutSubviews() override;

 private:
  void presentAnimated() override;
  std::shared_ptr<Label> title_, message_;
};

class ActionSheet : public ModalPanel {
 public:
  // Destructive first, then the others, then cancel (the platform's order).
  static std::shared_ptr<ActionSheet> make(const std::string& title, ModalPanelDelegate* delegate,
                                           const std::string& cancelButtonTitle,
                                           const std::string& destructiveButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles);
  explicit ActionSheet(const std::string& title);
  int destructiveButtonIndex() const { return destructiveIndex_; }
  // Slides up from the bottom of the screen (over `view`'s window).
  void showInView(View* view);

  void layoutSubviews() override;

 private:
  void presentAnimated() override;
  std::shared_ptr<Label> title_;
  int destructiveIndex_ = -1;
};

}  // namespace kit
