/*
 * Builds and positions the photo viewer's three bars: a tool bar placed just below the screen, a
 * top bar just above it, and a shadow strip. make creates all three hidden, and fixed translations
 * move them onto the screen. The bar buttons are added later by the init methods, each of which
 * does its work only once, and every button passes its tap on to the owning viewer. setShown and
 * setHidden switch all three bars together. slideBack animates the tool and top bars in from off
 * the screen to the places they held when it was called.
 */
#include "app/album/QVPhotoBars.h"

#include "app/album/QVPhotoBaseController.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/ViewAnimation.h"

namespace {

using kit::AffineTransform;
using kit::Rect;

// Taken from the viewer's constant, so the viewer and the bars use one bar height.
constexpr double kBarHeight = QVPhotoBaseController::kBarHeight;

// Replaces every occurrence of `from`. The search resumes after the inserted text, so a `to` that
// contains `from` is not scanned again: replacing "a" with "aa" in "ab" gives "aab".
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// The identity leaves each bar where make put it, off the screen. These translations bring the
// bars on: the tool bar, made at y = H, rises by the bar height, and the top bar, made at y =
// -kBarHeight, drops by it to y = 0.
AffineTransform QVPhotoBars::toolBarShown() { return AffineTransform::translation(0, -kBarHeight); }
AffineTransform QVPhotoBars::topBarShown() { return AffineTransform::translation(0, kBarHeight); }
// The 12-point shadow made at y = -12 moves down by kBarHeight + 2, so on the screen it spans from
// kBarHeight - 10 to kBarHeight + 2.
AffineTransform QVPhotoBars::shadowShown() { return AffineTransform::translation(0, kBarHeight + 2); }

void QVPhotoBars::make(double W, double H) {
  qvToolBar_ = QVBottomBar::createBottomBarWilthOffset({0, H});
  qvNavigationBar_ = QVTopBar::createTopBarWilthOffset({0, -kBarHeight}, false);
  qvShadowView_ = std::make_shared<QVImageView>(Rect(0, -12, W, 12));
  // The bars start hidden as well as off the screen; showBarsAtOnce or the full-screen animation
  // brings them back.
  setHidden(true);
}

std::shared_ptr<QVTopBar> QVPhotoBars::makeBackTopBar() {
  auto bar = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  auto back = std::make_shared<QVLabelButton>(Rect(0, 0, 60, 49));
  back->setLabelText(kit::Bundle::localizedString("返回"));
  back->setLeftCenter({10, 27});
  // The tap goes through the viewer's btnbackToCamera, which ignores it while the viewer's busy
  // flag is set.
  back->addTarget(&viewer_, [this](kit::Control&, const kit::Event*) { viewer_.btnbackToCamera(); },
                  kit::ControlEventTouchUpInside);
  bar->addSubview(back);
  return bar;
}

void QVPhotoBars::initToolBar() {
  // Runs once: a set edit button means the tool bar's buttons already exist.
  if (editButton_) return;
  // Turns a viewer member pointer into a tap handler that calls that member on viewer_.
  auto action = [this](void (QVPhotoBaseController::*step)()) {
    return [this, step](kit::Control&, const kit::Event*) { (viewer_.*step)(); };
  };
  editButton_ = qvToolBar_->createButtonWithImageNormalAndOtherAndEnable(
      {7, 2, 50, 50}, "ps_edit_normal.png", "ps_edit_highlight.png", "ps_edit_disable.png");
  editButton_->addTarget(&viewer_, action(&QVPhotoBaseController::editImage), kit::ControlEventTouchUpInside);
  puzzleButton_ = qvToolBar_->createButtonWithImageNormalAndOtherAndEnable(
      {135, 2, 50, 50}, "puzzle_button_normal.png", "puzzle_button_pressed.png", "puzzle_button_highlight.png");
  puzzleButton_->addTarget(&viewer_, action(&QVPhotoBaseController::btnPuzzlePressed),
                           kit::ControlEventTouchUpInside);
  shareButton_ = qvToolBar_->createButtonWithImageNormalAndOtherAndEnable(
      {263, 2, 50, 50}, "share_normal.png", "share_normal.png", "share_disable.png");
  shareButton_->addTarget(&viewer_, action(&QVPhotoBaseController::btnSharePress), kit::ControlEventTouchUpInside);
}

void QVPhotoBars::initNavigationBar() {
  // Runs once, keyed on the thumbnails button. The title label is made here, so setTitle does
  // nothing before this has run.
  if (thumbsButton_) return;
  thumbsButton_ = qvNavigationBar_->createButtonWithImageNormalAndOtherAndEnable(
      {7, 3, 50, 50}, "ps_tothumbs_normal.png", "ps_tothumbs_highlight.png", "ps_tothumbs_disable.png");
  thumbsButton_->addTarget(&viewer_, [this](kit::Control&, const kit::Event*) { viewer_.goToAlbum(); },
                           kit::ControlEventTouchUpInside);
  cameraButton_ = qvNavigationBar_->createButtonWithImageNormalAndOtherAndEnable(
      {263, 3, 50, 50}, "camera_normal.png", "camera_highlight.png", std::nullopt);
  cameraButton_->addTarget(&viewer_, [this](kit::Control&, const kit::Event*) { viewer_.btnbackToCamera(); },
                           kit::ControlEventTouchUpInside);
  titleLabel_ = qvNavigationBar_->creatLabel({80, 16, 160, 22});
  // Fills the title at once from the viewer's index and photo count.
  setTitle(viewer_.currentIndex(), viewer_.dataSource()->numberOfPhotos());
}

void QVPhotoBars::initShadowView() { qvShadowView_->setImageName("ap_navigator_bottom.png"); }

void QVPhotoBars::showBarsAtOnce() {
  // The bars move to the shown place and are unhidden in the same pass, without animation.
  setShown(true);
  setHidden(false);
}

void QVPhotoBars::setHidden(bool hidden) {
  qvToolBar_->setHidden(hidden);
  qvNavigationBar_->setHidden(hidden);
  qvShadowView_->setHidden(hidden);
}

void QVPhotoBars::setShown(bool shown) {
  qvToolBar_->setTransform(shown ? toolBarShown() : AffineTransform::identity());
  qvNavigationBar_->setTransform(shown ? topBarShown() : AffineTransform::identity());
  qvShadowView_->setTransform(shown ? shadowShown() : AffineTransform::identity());
}

void QVPhotoBars::setTitle(int currentIndex, int count) {
  // There is no label before initNavigationBar has run.
  if (!titleLabel_) return;
  std::string text = kit::Bundle::localizedString("%1$i / %2$i");
  // The shown number is one-based and capped at the count. With the format as written, index 4 of
  // 10 gives "5 / 10", and index 10 of 10 still gives "10 / 10".
  text = replaceAll(text, "%1$i", std::to_string(std::min(currentIndex + 1, count)));
  text = replaceAll(text, "%2$i", std::to_string(count));
  qvNavigationBar_->setTitle("");
  qvNavigationBar_->setTitle(text);
}

std::string QVPhotoBars::title() const { return titleLabel_ ? titleLabel_->text() : std::string(); }

void QVPhotoBars::slideBack(double duration, std::function<void()> block) {
  // Records where the two bars stand now, resets them to the identity (off the screen) at once,
  // then animates them back to the recorded places. The shadow is not moved.
  AffineTransform tool = qvToolBar_->transform(), top = qvNavigationBar_->transform();
  qvToolBar_->setTransform(AffineTransform::identity());
  qvNavigationBar_->setTransform(AffineTransform::identity());
  std::shared_ptr<kit::View> toolBar = qvToolBar_, topBar = qvNavigationBar_;
  kit::ViewAnimation::animate(
      duration, 0, kit::ViewAnimationOptionLayoutSubviews,
      [&] {
        toolBar->setTransform(tool);
        topBar->setTransform(top);
      },
      [block = std::move(block)](bool) {
        // Runs the caller's block after the animation, if one was given.
        if (block) block();
      });
}
