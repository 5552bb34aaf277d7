/*
 * Builds the mode strip: a clipped view holding a container with the bar image, a separator line
 * and four buttons tagged with their mode numbers. A press goes through buttonPressed to
 * selectModeAndFrame, which stores the mode, disables that mode's button and tells the delegate.
 * switchModeBar only moves the container by its transform.
 */
#include "app/camera/CameraModeBar.h"

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// Horizontal position of a mode button and its images for the normal and selected looks.
struct ModeLook {
  double x;
  const char* normal;
  const char* selected;
};
// The auto mode has no images of its own and wears the night ones.
constexpr ModeLook kModes[] = {
    {24, "mode_default_normal.png", "mode_default_pressed.png"},
    {98, "mode_countdown_normal.png", "mode_countdown_pressed.png"},
    {172, "mode_night_normal.png", "mode_night_pressed.png"},
    {246, "mode_night_normal.png", "mode_night_pressed.png"},
};
constexpr double kSlide = 0.25;

}  // namespace

CameraModeBar::CameraModeBar(const kit::Rect& frame, CameraModeBarDelegate* delegate)
    : QVNotTouchView(frame), modeDelegate_(delegate) {
  setClipsToBounds(true);
  setUserInteractionEnabled(true);
  setMultipleTouchEnabled(false);
  container_ = std::make_shared<kit::View>(bounds());
  container_->setBackgroundColor(kit::Color::clear());
  addSubview(container_);
  auto bar = std::make_shared<QVImageView>(kit::Rect(0, 0, 320, kHeight));
  bar->setImageName("pure_default_bar.png");
  container_->addSubview(bar);
  auto line = std::make_shared<QVImageView>(kit::Rect(0, 53, 320, 1));
  line->setImageName("separate_line.png");
  container_->addSubview(line);
  for (int i = 0; i < 4; ++i) {
    auto button = std::make_shared<QVButton>(kit::Rect(kModes[i].x, 2, 50, 50));
    button->setImageName(kModes[i].normal, 0);
    button->setImageName(kModes[i].normal, 1);
    button->setImageName(kModes[i].selected, 2);
    // The tag is the mode number (1..4) that buttonPressed passes on.
    button->setTag(i + 1);
    button->addTarget(this, [this](kit::Control& c, const kit::Event*) {
      buttonPressed(static_cast<QVButton&>(c));
    }, kit::ControlEventTouchUpInside);
    container_->addSubview(button);
    buttons_[i] = button;
  }
  // Matches the initial selectedMode_ of 1.
  buttons_[0]->setEnabled(false);
  // Shifting the container down by the strip's height puts it outside the clipped bounds, which is
  // the closed state.
  container_->setTransform(kit::AffineTransform::translation(0, kHeight));
}

QVButton* CameraModeBar::button(int mode) const {
  return mode >= 1 && mode <= 4 ? buttons_[mode - 1].get() : nullptr;
}

void CameraModeBar::buttonPressed(QVButton& button) {
  selectModeAndFrame(button.tag(), button.frame());
}

void CameraModeBar::selectModeAndFrame(int mode, const kit::Rect&) {
  selectedMode_ = mode;
  // An out-of-range mode leaves the buttons as they are but is still stored and reported.
  if (mode >= 1 && mode <= 4)
    for (int i = 0; i < 4; ++i) buttons_[i]->setEnabled(i + 1 != mode);
  if (modeDelegate_) modeDelegate_->modeSelected(mode);
}

void CameraModeBar::switchModeBar(bool show, std::function<void()> doWhenFinish) {
  // The animation block holds its own reference to the container.
  auto container = container_;
  kit::ViewAnimation::animate(
      kSlide, 0, kit::ViewAnimationOptionLayoutSubviews,
      [container, show] {
        container->setTransform(kit::AffineTransform::translation(0, show ? 0 : kHeight));
      },
      [finish = std::move(doWhenFinish)](bool) {
        if (finish) finish();
      });
}
