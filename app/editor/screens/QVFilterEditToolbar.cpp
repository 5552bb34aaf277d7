/*
 * Builds the filter tool's bar and sends its three buttons to the delegate. The group toggle flips
 * its own state before asking the delegate to move the strip. It then ignores touches until the
 * delegate's finish callback turns them back on and sets the matching image.
 */
#include "app/editor/screens/QVFilterEditToolbar.h"

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"

using kit::Rect;

QVFilterEditToolbar::QVFilterEditToolbar(kit::Point offset) : kit::View(Rect(offset.x, offset.y, 320, kHeight)) {
  auto background = std::make_shared<QVImageView>(Rect(0, 0, 320, kHeight));
  background->setImageName("bottom_background.png");
  addSubview(background);
  // Each button calls buttonPressed with its tag on touch-up inside; a null disabled name leaves
  // the button without a disabled image.
  auto make = [this](double x, int tag, const char* normal, const char* pressed, const char* disabled) {
    auto button = QVButton::buttonWithFrame(Rect(x, 2, 50, 50), std::string(normal), std::string(pressed),
                                            disabled ? std::optional<std::string>(disabled) : std::nullopt);
    button->setTag(tag);
    button->addTarget(this, [this, tag](kit::Control&, const kit::Event*) { buttonPressed(tag); },
                      kit::ControlEventTouchUpInside);
    addSubview(button);
    return button;
  };
  btnCancel_ = make(10, kCancel, "cross_normal.png", "cross_highlight.png", nullptr);
  // Both images start as the pressed one because groupPressed_ starts true, meaning the strip is
  // open.
  btnGroup_ = make(135, kGroup, "group_pressed.png", "group_pressed.png", nullptr);
  btnOk_ = make(260, kOk, "tick_normal.png", "tick_highlight.png", "tick_disable.png");
}

void QVFilterEditToolbar::enableBtnOK(bool enabled) { btnOk_->setEnabled(enabled); }

void QVFilterEditToolbar::buttonPressed(int tag) {
  if (!delegate_) return;
  switch (tag) {
    case kCancel: delegate_->btnCancelPressed(*btnCancel_); break;
    case kOk: delegate_->btnOkPressed(*btnOk_); break;
    case kGroup: {
      // The state flips before the delegate call so the delegate reads the new value. Touches stay
      // off until whenFinish runs, so a second tap cannot start another move half-way.
      btnGroup_->setUserInteractionEnabled(false);
      groupPressed_ = !groupPressed_;
      // The callback may run after the bar is gone; the weak reference makes it do nothing then.
      std::weak_ptr<kit::View> weak = weak_from_this();
      delegate_->btnGroupPressedDoWhenFinish(*btnGroup_, [weak] {
        auto strong = weak.lock();
        if (!strong) return;
        auto& bar = static_cast<QVFilterEditToolbar&>(*strong);
        bar.btnGroup_->setUserInteractionEnabled(true);
        const char* name = bar.groupPressed_ ? "group_pressed.png" : "group_normal.png";
        bar.btnGroup_->setImageName(name, 0);
        bar.btnGroup_->setImageName(name, 1);
      });
      break;
    }
    default: break;
  }
}
