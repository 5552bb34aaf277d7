/*
 * Implements modal panels, each shown in a window of its own, and two kinds of them: a centred
 * alert box and a sheet pinned to the screen's bottom. A file-wide list holds a shared pointer to
 * each panel while it is up; present adds it and dismissal removes it. A button tap runs the click
 * callback, then the dismissal. Dismissal hands the key back to the earlier window, optionally
 * fades the panel's window out, and only then sends did-dismiss. Subclasses lay themselves out and
 * supply their entry animation.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace kit {

namespace {
std::vector<std::shared_ptr<ModalPanel>>& shown() {
  static std::vector<std::shared_ptr<ModalPanel>> list;
  return list;
}
}  // namespace

// --- ModalPanel

ModalPanel::ModalPanel() {}

std::vector<std::shared_ptr<ModalPanel>> ModalPanel::visiblePanels() { return shown(); }

int ModalPanel::addButtonWithTitle(const std::string& title) {
  // The index is the button's position in the title list, so indices run 0, 1, 2 in the order
  // added; the lambda captures it for the tap to report.
  int index = int(titles_.size());
  titles_.push_back(title);
  auto b = std::make_shared<Button>();
  b->setTitle(title, ControlStateNormal);
  b->setTitleColor(Color::white(), ControlStateNormal);
  b->titleLabel()->setFont(Font::boldSystemFont(18));
  b->setCornerRadius(6);
  b->setBackgroundColor(Color::fromBytes(80, 96, 128));
  b->setBorderWidth(1);
  b->setBorderColor(Color::white(1, 0.35));
  b->addTarget(this, [this, index](Control&, const Event*) { buttonTapped(index); },
               ControlEventTouchUpInside);
  buttons_.push_back(b);
  addSubview(b);
  setNeedsLayout();
  return index;
}

std::string ModalPanel::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? titles_[index] : std::string();
}

Button* ModalPanel::buttonAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[index].get() : nullptr;
}

void ModalPanel::present() {
  if (window_) return;
  // The panel must already be held by a shared_ptr, as the make functions arrange, for
  // shared_from_this to work. The copy in the list keeps it alive until dismissal.
  auto self = std::static_pointer_cast<ModalPanel>(shared_from_this());
  shown().push_back(self);
  // The key window is remembered before the new window becomes key, so dismissal can hand it back.
  previousKey_ = Application::shared().keyWindow();
  window_ = std::make_shared<Window>(Screen::main().bounds());
  window_->setBackgroundColor(Color::white(0, 0.4));
  window_->addSubview(self);
  setNeedsLayout();
  window_->makeKeyAndVisible();
  presentAnimated();
}

void ModalPanel::buttonTapped(int index) {
  // A tap after dismissal has begun is ignored, because window_ is cleared at its start.
  if (!window_) return;
  // Holds the panel through the delegate call, in case that call releases other references to it.
  auto keep = shared_from_this();
  if (delegate_) delegate_->clickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

void ModalPanel::dismissWithClickedButtonIndex(int index, bool animated) {
  if (!window_) return;
  auto keep = std::static_pointer_cast<ModalPanel>(shared_from_this());
  if (delegate_) delegate_->willDismissWithButtonIndex(*this, index);
  // window_ is emptied before any callback runs, so re-entrant dismiss or tap calls see the panel
  // as gone and return at once.
  std::shared_ptr<Window> window = std::move(window_);
  window_.reset();
  auto& list = shown();
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  // The window that was key before gets the key back (if it still exists).
  auto& windows = Application::shared().windows();
  // previousKey_ is a raw pointer, so it is used only if it is still among the application's
  // windows.
  if (std::find(windows.begin(), windows.end(), previousKey_) != windows.end())
    previousKey_->makeKeyWindow();
  // finish holds the window and the panel by shared pointer, so both outlive the fade. did-dismiss
  // comes only after the panel is removed and its window hidden.
  auto finish = [keep, window, index] {
    window->removeAllAnimations();  // the held fade would keep the window (and this) alive
    keep->removeFromSuperview();
    window->setHidden(true);
    if (keep->delegate_) keep->delegate_->didDismissWithButtonIndex(*keep, index);
  };
  if (!animated) {
    finish();
    return;
  }
  window->setUserInteractionEnabled(false);
  auto fade = BasicAnimation::make("opacity");
  fade->fromValue = 1.0;
  fade->toValue = 0.0;
  fade->duration = kFadeDuration;
  // The forward fill, kept after completion, holds opacity at zero from the end of the fade until
  // finish hides the window.
  fade->fillMode = FillMode::Forwards;
  fade->removedOnCompletion = false;
  fade->delegate = AnimationCallbacks::make([finish](bool) { finish(); });
  window->addAnimation(fade, "dismiss");
}

// --- AlertView

AlertView::AlertView(const std::string& title, const std::string& message) {
  setBackgroundColor(Color::fromBytes(24, 40, 84, 235));
  setCornerRadius(10);
  setBorderWidth(2);
  setBorderColor(Color::white(1, 0.8));
  title_ = std::make_shared<Label>();
  title_->setText(title);
  title_->setFont(Font::boldSystemFont(18));
  title_->setTextColor(Color::white());
  title_->setTextAlignment(TextAlignment::Center);
  title_->setNumberOfLines(0);
  addSubview(title_);
  message_ = std::make_shared<Label>();
  message_->setText(message);
  message_->setFont(Font::systemFont(16));
  message_->setTextColor(Color::white());
  message_->setTextAlignment(TextAlignment::Center);
  message_->setNumberOfLines(0);
  addSubview(message_);
}

std::shared_ptr<AlertView> AlertView::make(const std::string& title, const std::string& message,
                                           ModalPanelDelegate* delegate,
                                           const std::string& cancelButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles) {
  auto a = std::make_shared<AlertView>(title, message);
  a->setDelegate(delegate);
  // An empty title means no cancel button, and cancelIndex_ stays -1.
  if (!cancelButtonTitle.empty()) a->cancelIndex_ = a->addButtonWithTitle(cancelButtonTitle);
  for (auto& t : otherButtonTitles) a->addButtonWithTitle(t);
  return a;
}

// Example: with cancel at 0 and two others this returns 1. With no cancel it returns 0, and with
// only a cancel it returns -1.
int AlertView::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelButtonIndex()) return i;
  return -1;
}

void AlertView::show() { present(); }

// Lays out top-down, with y as a running cursor, and the final y becomes the box's height. An
// empty label gets zero height and no gap. Example: a title 22 high, no message and two buttons
// give y = 16 + 22 + 8 + 44 + 12 = 102.
void AlertView::layoutSubviews() {
  constexpr double kPad = 12;
  double inner = kWidth - 2 * kPad;
  double y = kPad + 4;
  Size ts = title_->sizeThatFits({inner, 1000});
  title_->setFrame(Rect(kPad, y, inner, title_->text().empty() ? 0 : ts.height));
  y += title_->text().empty() ? 0 : ts.height + 8;
  Size ms = message_->sizeThatFits({inner, 1000});
  message_->setFrame(Rect(kPad, y, inner, message_->text().empty() ? 0 : ms.height));
  y += message_->text().empty() ? 0 : ms.height + 12;
  auto& bs = buttons();
  if (bs.size() == 2) {
    // Two buttons side by side, cancel on the left.
    double w = (inner - 10) / 2;
    // Cancel goes on the left whichever index it has. With cancel at 0 or absent, button 0 is on
    // the left.
    int left = cancelIndex_ == 1 ? 1 : 0;
    bs[left]->setFrame(Rect(kPad, y, w, kButtonHeight));
    bs[1 - left]->setFrame(Rect(kPad + w + 10, y, w, kButtonHeight));
    y += kButtonHeight + kPad;
  } else {
    // Stacked, cancel at the bottom.
    for (int i = 0; i < int(bs.size()); ++i) {
      if (i == cancelIndex_) continue;
      bs[i]->setFrame(Rect(kPad, y, inner, kButtonHeight));
      y += kButtonHeight + 8;
    }
    if (cancelIndex_ >= 0) {
      bs[cancelIndex_]->setFrame(Rect(kPad, y, inner, kButtonHeight));
      y += kButtonHeight + 8;
    }
    // Takes back the last button's 8 gap and ends with the full pad.
    y += kPad - 8;
  }
  Rect screen = superview() ? superview()->bounds() : Screen::main().bounds();
  // Keeps its size; only the centre follows the screen.
  if (bounds().size != Size{kWidth, y}) setBounds(Rect(0, 0, kWidth, y));
  setCenter({screen.midX(), screen.midY()});
}

void AlertView::presentAnimated() {
  auto pop = KeyframeAnimation::make("transform.scale");
  // Starts at 0.6, overshoots to 1.08 and settles at 1; with no key times the three values fall at
  // 0, 0.5 and 1 of the duration.
  pop->values = {0.6, 1.08, 1.0};
  pop->duration = kFadeDuration;
  addAnimation(pop, "present");
}

// --- ActionSheet

ActionSheet::ActionSheet(const std::string& title) {
  setBackgroundColor(Color::fromBytes(30, 36, 48, 235));
  title_ = std::make_shared<Label>();
  title_->setText(title);
  title_->setFont(Font::systemFont(14));
  title_->setTextColor(Color::white(0.85));
  title_->setTextAlignment(TextAlignment::Center);
  title_->setNumberOfLines(0);
  addSubview(title_);
}

std::shared_ptr<ActionSheet> ActionSheet::make(const std::string& title,
                                               ModalPanelDelegate* delegate,
                                               const std::string& cancelButtonTitle,
                                               const std::string& destructiveButtonTitle,
                                               const std::vector<std::string>& otherButtonTitles) {
  auto s = std::make_shared<ActionSheet>(title);
  s->setDelegate(delegate);
  // Adding in this order makes cancel the last index when given. Each special button is recoloured
  // right after it is added.
  if (!destructiveButtonTitle.empty()) {
    s->destructiveIndex_ = s->addButtonWithTitle(destructiveButtonTitle);
    s->buttonAtIndex(s->destructiveIndex_)->setBackgroundColor(Color::fromBytes(190, 40, 40));
  }
  for (auto& t : otherButtonTitles) s->addButtonWithTitle(t);
  if (!cancelButtonTitle.empty()) {
    s->cancelIndex_ = s->addButtonWithTitle(cancelButtonTitle);
    s->buttonAtIndex(s->cancelIndex_)->setBackgroundColor(Color::fromBytes(50, 56, 66));
  }
  return s;
}

void ActionSheet::showInView(View*) { present(); }

void ActionSheet::layoutSubviews() {
  Rect screen = superview() ? superview()->bounds() : Screen::main().bounds();
  constexpr double kPad = 20;
  double inner = screen.width() - 2 * kPad;
  double y = 12;
  if (!title_->text().empty()) {
    Size ts = title_->sizeThatFits({inner, 1000});
    title_->setFrame(Rect(kPad, y, inner, ts.height));
    y += ts.height + 12;
  }
  auto& bs = buttons();
  for (int i = 0; i < int(bs.size()); ++i) {
    // Cancel is last, so the extra 10 sets it apart from the buttons above.
    if (i == cancelIndex_) y += 10;  // the cancel button stands apart
    bs[i]->setFrame(Rect(kPad, y, inner, kButtonHeight));
    y += kButtonHeight + 8;
  }
  y += 12;
  // The sheet spans the screen's width, and its bottom sits on the screen's bottom edge; its
  // height is the final y.
  setFrame(Rect(0, screen.height() - y, screen.width(), y));
}

void ActionSheet::presentAnimated() {
  // Laying out first fixes the final centre and height, so the slide starts one full height lower,
  // just below the screen's bottom edge.
  layoutIfNeeded();
  auto slide = BasicAnimation::make("position.y");
  slide->fromValue = center().y + bounds().height();
  slide->toValue = center().y;
  slide->duration = 0.3;
  slide->timingFunction = TimingFunction::easeOut();
  addAnimation(slide, "present");
}

}  // namespace kit
