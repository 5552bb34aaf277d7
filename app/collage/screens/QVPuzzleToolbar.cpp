/*
 * Lays five 50-by-50 buttons along a background image. Each button is tagged, and every press goes
 * through buttonPressed(), which picks the delegate method by tag. The style and filter buttons
 * are made with only a disabled image. Their normal and pressed images come from the highlight
 * setters, so loadSubviews() must call those after creating the buttons.
 */
#include "app/collage/screens/QVPuzzleToolbar.h"

#include <optional>
#include <string>

#include "app/frame/QVButton.h"

using kit::Rect;

QVPuzzleToolbar::QVPuzzleToolbar(const Rect& frame) : QVImageView(frame) {
  setUserInteractionEnabled(true);
  setImageName("bottom_background.png");
  loadSubviews();
}

void QVPuzzleToolbar::loadSubviews() {
  auto make = [this](double x, int tag, std::optional<std::string> normal, std::optional<std::string> pressed,
                     std::optional<std::string> disabled) {
    // Two points from the top of the 54-point bar.
    auto button = QVButton::buttonWithFrame(Rect(x, 2, 50, 50), normal, pressed, disabled);
    button->setTag(tag);
    // The action gets the button itself, so buttonPressed() can read its tag and enabled state.
    QVButton* raw = button.get();
    button->addTarget(this, [this, raw](kit::Control&, const kit::Event*) { buttonPressed(*raw); },
                      kit::ControlEventTouchUpInside);
    addSubview(button);
    return button;
  };
  btnCancel_ = make(10, kCancel, "cross_normal.png", "cross_highlight.png", std::nullopt);
  // No normal or pressed image yet: setStyleButtonHighlight(false) below supplies both.
  btnStyle_ = make(73, kStyle, std::nullopt, std::nullopt, "puzzle_style_disable.png");
  btnShuffle_ = make(135, kShuffle, "puzzle_shuffle_normal.png", "puzzle_shuffle_pressed.png",
                     "puzzle_shuffle_disable.png");
  btnFilter_ = make(197, kFilter, std::nullopt, std::nullopt, "puzzle_filter_disable.png");
  btnOk_ = make(260, kOk, "tick_normal.png", "tick_highlight.png", "tick_disable.png");
  setStyleButtonHighlight(false);
  setFilterButtonHighlight(false);
}

void QVPuzzleToolbar::setHighlight(QVButton& button, const char* stem, bool on) {
  const std::string pressed = std::string(stem) + "_pressed.png";
  // State 0 is normal and 1 is pressed. For the stem "puzzle_style", off gives
  // puzzle_style_normal.png and puzzle_style_pressed.png; on gives the pressed image for both
  // states.
  button.setImageName(on ? pressed : std::string(stem) + "_normal.png", 0);
  button.setImageName(pressed, 1);
}

void QVPuzzleToolbar::setStyleButtonHighlight(bool on) {
  styleHighlight_ = on;
  setHighlight(*btnStyle_, "puzzle_style", on);
}

void QVPuzzleToolbar::setFilterButtonHighlight(bool on) {
  filterHighlight_ = on;
  setHighlight(*btnFilter_, "puzzle_filter", on);
}

void QVPuzzleToolbar::buttonPressed(QVButton& sender) {
  // A control that is switched off sends nothing; a call made by hand must not either.
  if (!delegate_ || !sender.isEnabled()) return;
  // Tags come from the Tag enum; any other tag is ignored.
  switch (sender.tag()) {
    case kCancel: delegate_->btnCancelPressed(sender); break;
    case kStyle: delegate_->btnStylePressed(sender); break;
    case kShuffle: delegate_->btnShufflePressed(sender); break;
    case kFilter: delegate_->btnFilterPressed(sender); break;
    case kOk: delegate_->btnOkPressed(sender); break;
    default: break;
  }
}
