// The filter tool's bar: cancel, the filter strip's open/close toggle, and OK. The toggle
// ignores touches while the strip moves and shows whether the strip is open. Touches on
// the bar stop here, so they never reach the picture behind it.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

class QVButton;

class QVFilterEditToolbarDelegate {
 public:
  virtual ~QVFilterEditToolbarDelegate() = default;
  virtual void btnCancelPressed(QVButton& sender) = 0;
  // Open or close the strip as groupPressed() now says; run `whenFinish` once it rests.
  virtual void btnGroupPressedDoWhenFinish(QVButton& sender, std::function<void()> whenFinish) = 0;
  virtual void btnOkPressed(QVButton& sender) = 0;
};

class QVFilterEditToolbar : public kit::View {
 public:
  static constexpr double kHeight = 54;
  enum Tag { kCancel = 0, kGroup = 1, kOk = 2 };

  // A 320 x 54 bar at `offset`; the strip counts as open.
  explicit QVFilterEditToolbar(kit::Point offset);

  void setDelegate(QVFilterEditToolbarDelegate* delegate) { delegate_ = delegate; }
  void enableBtnOK(bool enabled);
  bool groupPressed() const { return groupPressed_; }
  void buttonPressed(int tag);

  QVButton* btnCancel() const { return btnCancel_.get(); }
  QVButton* btnGroup() const { return btnGroup_.get(); }
  QVButton* btnOk() const { return btnOk_.get(); }

  void touchesBegan(const kit::TouchList&, const kit::Event&) override {}
  void touchesEnded(const kit::TouchList&, const kit::Event&) override {}

 private:
  QVFilterEditToolbarDelegate* delegate_ = nullptr;
  bool groupPressed_ = true;
  std::shared_ptr<QVButton> btnCancel_, btnGroup_, btnOk_;
};
