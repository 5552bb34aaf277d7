/*
 * Drives the face beauty editor: a strip of six tool buttons, a slider for the chosen tool, and an
 * image view showing the processed photo. On load it waits on a worker queue for face detection,
 * then enables tools according to the outcome. Slider moves set the chosen tool's amount and queue
 * a render; the render runs the face handle's processing off the main thread and posts a
 * screen-sized result back. Worker tasks hold a weak pointer to the controller and a shared
 * EngineLink, whose lock guards the handle and detection queue and whose gone flag ends the
 * detection wait.
 */
#include "app/editor/screens/FaceEditViewController.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/engine/face/QVFaceHandle.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVReflectionView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

using kit::AffineTransform;
using kit::Rect;

namespace {

// One strip entry: the bar's tag for its button, the editor's tool type, a caption key looked up
// in the bundle's localized strings, and the image stem.
struct FaceTool {
  int tag;
  int selectType;
  const char* caption;
  const char* image;  // "fe_<image>_normal.png" / "fe_<image>_pressed.png"
};
// In strip order.
const FaceTool kTools[] = {
    {QVFaceSelectBar::kWhiten, FaceEditViewController::kSkinTone, "增白", "whiten"},
    {QVFaceSelectBar::kSmooth, FaceEditViewController::kSmoothSkin, "美肤", "skin"},
    {QVFaceSelectBar::kEnlarge, FaceEditViewController::kEnlargeEye, "大眼", "eye"},
    {QVFaceSelectBar::kSlim, FaceEditViewController::kSlimFace, "瘦脸", "face"},
    {QVFaceSelectBar::kColor, FaceEditViewController::kSkinColor, "肤色", "complexion"},
    {QVFaceSelectBar::kBrighten, FaceEditViewController::kFaceFlash, "增亮", "highlight"},
};

// For example, the stem "eye" gives "fe_eye_normal.png", or "fe_eye_pressed.png" when selected.
std::string toolImage(const FaceTool& t, bool selected) {
  return std::string("fe_") + t.image + (selected ? "_pressed.png" : "_normal.png");
}

// How far the strip slides down, in points, when hidden. The up/down button moves by the same
// distance.
constexpr double kStripDrop = 70;

}  // namespace

// ---------------------------------------------------------------- the strip

QVFaceSelectBar::QVFaceSelectBar(const Rect& frame) : QVNotTouchView(frame) {
  const double W = frame.width();
  auto background = std::make_shared<QVImageView>(Rect(0, 3, W, kHeight));
  background->setImageFromBundle();
  background->setImageName("background_face.png");
  addSubview(background);
  scroll_ = std::make_shared<kit::ScrollView>(Rect(0, 0, W, kHeight));
  scroll_->setShowsHorizontalScrollIndicator(false);
  scroll_->setShowsVerticalScrollIndicator(false);
  // The content is 368 wide: six 60-wide buttons starting at x = 4 end at 364, so the strip
  // scrolls horizontally when it is narrower than that.
  scroll_->setContentSize({368, kHeight});
  addSubview(scroll_);
  // Button i sits at x = 4 + 60i and is stored at buttons_[i], matching kTools[i];
  // setButtonSelected relies on that match.
  for (int i = 0; i < 6; ++i) {
    const FaceTool& t = kTools[i];
    auto button = std::make_shared<QVReflectionLabelButton>(Rect(4 + 60 * i, 0, 60, kHeight));
    // Both states start with the normal image. The selected look comes later, when
    // setButtonSelected swaps state 0's image.
    button->setImageName(toolImage(t, false), 0);
    button->setImageName(toolImage(t, false), 1);
    button->setLabelText(kit::Bundle::localizedString(t.caption));
    button->setStyle(1);
    button->setTag(t.tag);
    const int tag = t.tag;
    // Captures the tag rather than the button, so each press looks the button up again by tag.
    button->addTarget(this, [this, tag](kit::Control&, const kit::Event*) { buttonPressed(tag); },
                      kit::ControlEventTouchUpInside);
    scroll_->addSubview(button);
    buttons_[i] = button;
  }
  // The highlight marker stays hidden until the first press, then moves over the pressed button.
  select_ = std::make_shared<QVImageView>(Rect(0, 0, 51, 58));
  select_->setImageName("fe_icon_active.png");
  select_->setHidden(true);
  scroll_->addSubview(select_);
}

QVReflectionLabelButton* QVFaceSelectBar::button(int tag) const {
  // A linear search over the six buttons; returns nullptr for a tag that no button has.
  for (auto& b : buttons_)
    if (b->tag() == tag) return b.get();
  return nullptr;
}

void QVFaceSelectBar::setButtonEnabled(int mask, bool enabled) {
  // Tags are tested as bits, so one call can enable several tools, for example kWhiten | kSmooth.
  for (auto& b : buttons_)
    if (b->tag() & mask) b->setEnabled(enabled);
}

void QVFaceSelectBar::setButtonSelected(int mask, bool selected) {
  // Walks kTools rather than the buttons and relies on buttons_[i] matching kTools[i].
  for (int i = 0; i < 6; ++i)
    if (kTools[i].tag & mask) buttons_[i]->setImageName(toolImage(kTools[i], selected), 0);
}

void QVFaceSelectBar::buttonPressed(int tag) {
  QVReflectionLabelButton* pressed = button(tag);
  if (!pressed) return;
  select_->setHidden(false);
  const Rect f = pressed->frame();
  // The completion may run after the bar is gone, so it holds only a weak pointer and returns if
  // the bar has been freed.
  std::weak_ptr<kit::View> weak = weak_from_this();
  // The marker centres on the pressed button's middle, 29 points down, which is half its 58-point
  // height, so its top lines up with the button's top.
  kit::ViewAnimation::animate(
      0.2, 0, kit::ViewAnimationOptionAllowUserInteraction,
      [&] { select_->setCenter({f.midX(), f.y() + 29}); },
      [weak, tag](bool) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& bar = static_cast<QVFaceSelectBar&>(*strong);
        // Clears the pressed image on every button first, then sets it for the pressed tag, so
        // only that button shows as selected.
        bar.setButtonSelected(kAll, false);
        bar.setButtonSelected(tag, true);
        if (!bar.delegate_) return;
        // The delegate is told only when the marker animation completes, so the tool switches once
        // the marker has arrived.
        switch (tag) {
          case kWhiten: bar.delegate_->whitenButtonPressed(); break;
          case kSmooth: bar.delegate_->smoothButtonPressed(); break;
          case kEnlarge: bar.delegate_->enlargeButtonPressed(); break;
          case kSlim: bar.delegate_->slimButtonPressed(); break;
          case kColor: bar.delegate_->colorButtonPressed(); break;
          case kBrighten: bar.delegate_->brightenButtonPressed(); break;
        }
      });
}

// ---------------------------------------------------------------- the editor

FaceEditViewController::FaceEditViewController(const kit::Image& image, std::weak_ptr<PhotoEditDelegate> photoEdit)
    : rawImage_(image), photoEdit_(std::move(photoEdit)), queue_(std::make_unique<kit::OperationQueue>("faceEdit", 1)) {
  // Starts the action timer that record later reads through getActionDuration.
  Statistics::instance().beginAction();
}

FaceEditViewController::~FaceEditViewController() {
  // Set before cancelling, so a detection loop already running on the worker leaves its wait and
  // finishes.
  link_->gone = true;
  queue_->cancelAllOperations();
  // Blocks until the worker's current task ends. Main-queue posts from those tasks find the weak
  // pointer expired and do nothing.
  queue_->waitUntilAllOperationsAreFinished();
  for (auto* tips : {compareTips_.get(), faceNotFoundTips_.get()})
    if (tips) {
      tips->setDelegate(nullptr);
      tips->clearTips();
    }
}

void FaceEditViewController::setFaceHandle(std::shared_ptr<QVFaceHandle> handle) {
  // The detection loop on the worker reads the handle under the same lock.
  std::lock_guard<std::mutex> hold(link_->lock);
  link_->handle = std::move(handle);
}

void FaceEditViewController::setQueue(std::shared_ptr<kit::OperationQueue> queue) {
  std::lock_guard<std::mutex> hold(link_->lock);
  link_->detectQueue = std::move(queue);
}

std::shared_ptr<QVFaceHandle> FaceEditViewController::faceHandle() const {
  std::lock_guard<std::mutex> hold(link_->lock);
  return link_->handle;
}

// Maps the slider's 0..1 to each tool's amount. For example, slim face at 0.5 gives 0.35, and skin
// colour spans 0.5..1.
double FaceEditViewController::amountFromSlider(int type, double v) {
  switch (type) {
    case kEnlargeEye: return 0.5 * v;
    case kSlimFace: return 0.7 * v;
    case kSkinColor: return 0.5 * v + 0.5;
    case kFaceFlash: return 0.8 * v;
    default: return v;
  }
}

// The inverse of amountFromSlider, used to place the slider when a tool is chosen. A skin colour
// amount of 0.75 puts the slider at 0.5.
double FaceEditViewController::sliderFromAmount(int type, double amount) {
  switch (type) {
    case kEnlargeEye: return 2 * amount;
    case kSlimFace: return amount / 0.7;
    case kSkinColor: return 2 * amount - 1;
    case kFaceFlash: return amount / 0.8;
    default: return amount;
  }
}

// Any type other than the five named ones, kSmoothSkin included, refers to smoothSkin_.
double& FaceEditViewController::amountRef(int type) {
  switch (type) {
    case kSkinTone: return skinTone_;
    case kEnlargeEye: return enlargeEye_;
    case kSlimFace: return slimFace_;
    case kFaceFlash: return faceFlash_;
    case kSkinColor: return skinColor_;
    default: return smoothSkin_;
  }
}

// Reuses amountRef on a const object through const_cast and only reads the value it returns.
double FaceEditViewController::amount(int type) const { return const_cast<FaceEditViewController*>(this)->amountRef(type); }

void FaceEditViewController::viewDidLoad() {
  const double H = QVSkinFactory::getFullScreenHeight(), W = QVSkinFactory::getFullScreenWidth();
  const double bar = QVToolBar::kBarHeight;
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  showImageView_ = std::make_shared<kit::ImageView>(Rect(0, 0, W, H - bar));
  showImageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  showImageView_->setBackgroundColor(kit::Color::clear());
  showImageView_->setImage(rawImage_);
  root->addSubview(showImageView_);
  selectType_ = 0;
  myProgressView_ = std::make_shared<QVProgressView>();
  myProgressView_->initWithOffset({0, 0});
  root->addSubview(myProgressView_);

  // Detection starts before the bars are built. Interaction stays off, and the result reaches
  // finishDetectFace through a main-queue post.
  detectFace();

  mrToolBar_ = QVBottomBar::createBottomBarWilthOffset({0, H - bar});
  const double barTop = mrToolBar_->frame().y();
  selectBar_ = std::make_shared<QVFaceSelectBar>(Rect(0, barTop - QVFaceSelectBar::kHeight, W, QVFaceSelectBar::kHeight));
  selectBar_->setDelegate(this);
  // All tools start disabled; finishDetectFace enables them once detection ends.
  selectBar_->setButtonEnabled(QVFaceSelectBar::kAll, false);
  root->addSubview(selectBar_);

  // Placed 53 points above the strip. Its tag 0 means the strip is showing, and upDownPressed
  // flips it.
  upDownButton_ = QVButton::buttonWithFrame(Rect(2, selectBar_->frame().y() - 53, 50, 50), std::string("fe_icon_down.png"),
                                            std::string("fe_icon_down_pressed.png"), std::nullopt);
  upDownButton_->setTag(0);
  upDownButton_->setHidden(true);
  upDownButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { upDownPressed(); },
                           kit::ControlEventTouchUpInside);
  root->addSubview(upDownButton_);

  backButton_ = mrToolBar_->createButtonWithImageNormalAndOtherAndEnable(
      Rect(10, 3, 50, 50), "cross_normal.png", std::string("cross_highlight.png"), std::string("cross_disable.png"));
  backButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { backToEdit(); },
                         kit::ControlEventTouchUpInside);
  overlayButton_ = mrToolBar_->createButtonWithImageNormalAndOtherAndEnable(
      Rect(260, 3, 50, 50), "tick_normal.png", std::string("tick_highlight.png"), std::string("tick_disable.png"));
  overlayButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { overlayEdit(); },
                            kit::ControlEventTouchUpInside);
  // Cancel and confirm stay off until a final render lands.
  backButton_->setEnabled(false);
  overlayButton_->setEnabled(false);
  title_ = mrToolBar_->creatLabel(Rect(80, 17, 160, 26));
  title_->setText(kit::Bundle::localizedString("美颜"));
  // While a tool is active the slider takes the title's place in the bottom bar; showSlider
  // switches between the two.
  slider_ = std::make_shared<kit::Slider>(Rect(67, 18, 187, 23));
  slider_->setMinimumValue(0);
  slider_->setMaximumValue(1);
  slider_->setMinimumTrackTintColor(kit::Color::white());
  if (auto c = QVSkinFactory::getColor(4)) slider_->setMaximumTrackTintColor(*c);
  slider_->setHidden(true);
  slider_->addTarget(this, [this](kit::Control&, const kit::Event*) { sliderChanged(); }, kit::ControlEventValueChanged);
  // On release, inside or outside the slider, sliderTouchUp snaps the value and runs a final
  // render.
  slider_->addTarget(this, [this](kit::Control&, const kit::Event*) { sliderTouchUp(); },
                     kit::ControlEventTouchUpInside | kit::ControlEventTouchUpOutside);
  mrToolBar_->addSubview(slider_);
  root->addSubview(mrToolBar_);
}

void FaceEditViewController::viewWillAppear(bool) {
  // The bars start at near-zero alpha and fade in over half a second.
  mrToolBar_->setAlpha(0.01);
  selectBar_->setAlpha(0.01);
  kit::ViewAnimation::animate(0.5, [&] {
    mrToolBar_->setAlpha(1);
    selectBar_->setAlpha(1);
  });
}

// ---------------------------------------------------------------- detection

// Waits on the worker for the hub's detection of the current image. The hub queues it
// before the editor opens; should none be pending (or its result have been for an image
// since replaced), the worker detects itself, so the editor never waits forever.
void FaceEditViewController::detectFace() {
  myProgressView_->startProgress();
  view()->setUserInteractionEnabled(false);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  std::shared_ptr<EngineLink> link = link_;
  // The task keeps its own copy of the shared link, so it can still read gone and the handle after
  // the editor is destroyed.
  queue_->addOperation([weak, link] {
    while (!link->gone) {
      std::shared_ptr<QVFaceHandle> handle;
      std::shared_ptr<kit::OperationQueue> detectQueue;
      {
        std::lock_guard<std::mutex> hold(link->lock);
        handle = link->handle;
        detectQueue = link->detectQueue;
      }
      // A handle whose detection is done ends the wait; otherwise the loop tries again.
      if (handle && handle->done()) break;
      if (handle) {
        // Lets a detection queued on the other queue finish first, then detects here only if that
        // left the handle undone.
        if (detectQueue) detectQueue->waitUntilAllOperationsAreFinished();
        if (!handle->done()) handle->detectHumanFace();
        continue;
      }
      // The hub hands the engine over right after pushing the editor.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Posted even when the loop ended because gone was set; in that case the weak lock fails and
    // nothing runs.
    kit::MainQueue::async([weak] {
      if (auto strong = weak.lock()) static_cast<FaceEditViewController&>(*strong).finishDetectFace();
    });
  });
}

void FaceEditViewController::finishDetectFace() {
  view()->setUserInteractionEnabled(true);
  upDownButton_->setHidden(false);
  // Whitening and smoothing work without a face, so they are enabled whatever detection found.
  selectBar_->setButtonEnabled(QVFaceSelectBar::kWhiten | QVFaceSelectBar::kSmooth, true);
  std::shared_ptr<QVFaceHandle> handle = faceHandle();
  if (handle && handle->faceFound()) {
    // kAll without those two bits: the tools that need a face.
    selectBar_->setButtonEnabled(QVFaceSelectBar::kAll & ~(QVFaceSelectBar::kWhiten | QVFaceSelectBar::kSmooth), true);
  } else {
    faceNotFoundTips_ = std::make_shared<QVTips>();
    faceNotFoundTips_->initWithTypeAndOffset(7, {0, 0});
    faceNotFoundTips_->setCenter({QVSkinFactory::getFullScreenWidth() / 2, selectBar_->frame().y() - 30});
    faceNotFoundTips_->setDelegate(this);
    view()->addSubview(faceNotFoundTips_);
    // Without a face, the failure is recorded for statistics and skin tone starts at 0.2.
    bSuccessCheckFace_ = false;
    skinTone_ = 0.2;
  }
  showCompareTips();
  // A final render, so cancel and confirm become enabled when it lands.
  render(true);
}

void FaceEditViewController::showCompareTips() {
  if (compareTips_) compareTips_->clearTips();
  // Counts 0, 1 and 2 show the tip and raise the stored count; at 3 or more it is no longer shown.
  const int shown = QVSettingManager::get(setting::kCameraYuanTuTips);
  if (shown > 2) return;
  compareTips_ = std::make_shared<QVTips>();
  compareTips_->initWithTypeAndOffset(9, {0, 0});
  compareTips_->setCenter({QVSkinFactory::getFullScreenWidth() / 2,
                           (QVSkinFactory::getFullScreenHeight() - mrToolBar_->frame().height()) / 2});
  compareTips_->setDelegate(this);
  view()->addSubview(compareTips_);
  QVSettingManager::set(setting::kCameraYuanTuTips, shown + 1);
}

void FaceEditViewController::tipsWillRemove(QVTips& tips) {
  // Drops whichever reference matches the removed tips, so later code treats them as gone.
  if (compareTips_.get() == &tips) compareTips_.reset();
  if (faceNotFoundTips_.get() == &tips) faceNotFoundTips_.reset();
}

// ---------------------------------------------------------------- rendering

// A final render enables cancel and confirm when it lands; a live one only frees the
// slider for the next move. Only the smoothing tool re-runs the GPU smoothing.
void FaceEditViewController::render(bool final) {
  // Both buttons stay off until a final render lands; a live render leaves them off as well.
  backButton_->setEnabled(false);
  overlayButton_->setEnabled(false);
  std::shared_ptr<QVFaceHandle> handle = faceHandle();
  if (!handle) return;
  // Amounts are copied by value, so later slider moves do not change a render that is already
  // queued.
  const double flash = faceFlash_, tone = skinTone_, smooth = smoothSkin_, eye = enlargeEye_, slim = slimFace_,
               colour = skinColor_;
  // Passed as the processing's partly flag: true for every tool except skin smoothing.
  const bool partly = selectType_ != kSmoothSkin;
  // The view's size is read here, on the main thread, for the worker's screen copy.
  const kit::Size box = showImageView_->bounds().size;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  queue_->addOperation([weak, handle, flash, tone, smooth, eye, slim, colour, partly, final, box] {
    handle->processImage(flash, tone, smooth, eye, slim, colour, partly);
    // The picture shows the render at its own size on screen, made here rather than at
    // every frame drawn on the main thread.
    kit::Image shown = editor_geometry::screenCopy(handle->handledImage(), box);
    kit::MainQueue::async([weak, handle, final, shown] {
      auto strong = weak.lock();
      if (!strong) return;
      auto& editor = static_cast<FaceEditViewController&>(*strong);
      // Counts every render that lands, live and final alike.
      ++editor.rendersFinished_;
      // Kept so touchesEnded can restore it after a compare touch has shown the raw photo.
      editor.shownRender_ = shown;
      editor.showImageView_->setImage(shown);
      if (final) {
        editor.backButton_->setEnabled(true);
        editor.overlayButton_->setEnabled(true);
        editor.myProgressView_->stopProgress();
      } else {
        // Clearing busy_ lets sliderChanged queue the next live render. Moves made in between were
        // dropped, not queued.
        editor.busy_ = false;
      }
    });
  });
}

void FaceEditViewController::chooseTool(int type) {
  slider_->setContinuous(true);
  selectType_ = type;
  // The slider is placed from the tool's stored amount, so coming back to a tool shows its earlier
  // setting.
  slider_->setValue(sliderFromAmount(type, amountRef(type)));
  showSlider(true);
  // Tag 1 records that a tool's slider has been shown, so upDownPressed brings it back when the
  // strip returns.
  slider_->setTag(1);
}

void FaceEditViewController::showSlider(bool show) {
  if (show) {
    // Returns early when the slider is already showing, so repeated calls do not restart the fade.
    if (!slider_->isHidden()) return;
    slider_->setHidden(false);
    slider_->setAlpha(0);
    kit::ViewAnimation::animate(0.2, [&] { slider_->setAlpha(1); });
    title_->setHidden(true);
  } else {
    if (slider_->isHidden()) return;
    slider_->setHidden(true);
    title_->setHidden(false);
  }
}

void FaceEditViewController::sliderChanged() {
  // At most one live render is outstanding at a time. The final render on touch up picks up the
  // last value.
  if (busy_ || closing_) return;
  busy_ = true;
  amountRef(selectType_) = amountFromSlider(selectType_, slider_->value());
  render(false);
}

void FaceEditViewController::sliderTouchUp() {
  if (closing_) return;
  double v = slider_->value();
  // Values within 0.05 of the middle snap to 0.5; for example, 0.47 becomes 0.5 and the slider
  // moves there.
  if (v > 0.45 && v < 0.55) {
    v = 0.5;
    slider_->setValue(v);
  }
  // Counts slider releases per tool; record reports the counts.
  ++clickCounts_[selectType_];
  amountRef(selectType_) = amountFromSlider(selectType_, v);
  render(true);
}

// ---------------------------------------------------------------- compare, strip, closing

void FaceEditViewController::touchesBegan(const kit::TouchList& touches, const kit::Event&) {
  if (slider_->isTracking() || touches.empty()) return;
  const kit::Point p = touches.front()->locationInView(view().get());
  // Uses the strip's on-screen animated position, so a strip in mid-slide still bounds the compare
  // area.
  const double stripTop = selectBar_->presentationState().center.y - QVFaceSelectBar::kHeight / 2;
  // A touch above the strip and within x 0..320 shows the untouched photo while held, and each one
  // is counted for statistics.
  if (p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < stripTop) {
    ++compareNum_;
    showImageView_->setImage(rawImage_);
  }
}

void FaceEditViewController::touchesEnded(const kit::TouchList&, const kit::Event&) {
  // While a live render is outstanding the view is left alone; that render replaces the image when
  // it lands.
  if (slider_->isTracking() || busy_) return;
  // Prefers the screen-sized render. Before any render has landed, it falls back to the handle's
  // full image.
  if (!shownRender_.isEmpty()) {
    showImageView_->setImage(shownRender_);
  } else if (std::shared_ptr<QVFaceHandle> handle = faceHandle()) {
    showImageView_->setImage(handle->handledImage());
  }
}

void FaceEditViewController::upDownPressed() {
  // Stays disabled until the animation ends, so a second press cannot start the opposite animation
  // midway.
  upDownButton_->setUserInteractionEnabled(false);
  // Tag 0 means the strip is up, so this press hides it and sets the tag to 1.
  const bool hide = upDownButton_->tag() == 0;
  upDownButton_->setTag(hide ? 1 : 0);
  if (hide) showSlider(false);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      0.25, 0, kit::ViewAnimationOptionCurveEaseIn,
      [&] {
        if (hide) {
          selectBar_->setTransform(AffineTransform::translation(0, kStripDrop));
          // The arrow turns half a turn as it drops with the strip, so it points the other way.
          upDownButton_->setTransform(AffineTransform::translation(0, kStripDrop).concat(AffineTransform::rotation(M_PI)));
        } else {
          selectBar_->setTransform(AffineTransform::identity());
          upDownButton_->setTransform(AffineTransform::identity());
        }
      },
      [weak](bool) {
        if (auto strong = weak.lock())
          static_cast<FaceEditViewController&>(*strong).upDownButton_->setUserInteractionEnabled(true);
      });
  // When the strip comes back, the slider reappears only if a tool's slider had been shown (tag
  // 1).
  if (!hide && slider_->tag() == 1) showSlider(true);
}

void FaceEditViewController::record(int saved) {
  auto& statistics = Statistics::instance();
  // Collects the session's outcome, the detection result, the compare count, the time since
  // construction and the final amounts.
  FaceBeautyRecorder recorder(saved, bSuccessCheckFace_, bSampleImageUsed_, compareNum_, statistics.getActionDuration(),
                              smoothSkin_, skinTone_, enlargeEye_, slimFace_, faceFlash_, skinColor_);
  recorder.addSmoothSkinCountAndSkinTonCountAndEnlargeEyeCountAndSlimFaceCountAndFaceFlashClickCountAndSkinColorClickCount(
      clickCounts_[kSmoothSkin], clickCounts_[kSkinTone], clickCounts_[kEnlargeEye], clickCounts_[kSlimFace],
      clickCounts_[kFaceFlash], clickCounts_[kSkinColor]);
  statistics.addActionRecorder(recorder);
}

void FaceEditViewController::backToEdit() {
  // closing_ makes cancel and confirm one-shot and stops the slider handlers from queuing renders.
  if (closing_) return;
  closing_ = true;
  record(0);
  doPopAnimation(rawImage_);
}

void FaceEditViewController::overlayEdit() {
  if (closing_) return;
  std::shared_ptr<QVFaceHandle> handle = faceHandle();
  // Without a handle, confirm does nothing. closing_ is set only after this check, so a later
  // press can still confirm.
  if (!handle) return;
  closing_ = true;
  slider_->setUserInteractionEnabled(false);
  record(1);
  kit::Image result = handle->handledImage();
  // The hub is updated only if it still exists; the pop animation runs either way.
  if (auto hub = photoEdit_.lock()) hub->updateImage(result);
  doPopAnimation(result);
}

void FaceEditViewController::doPopAnimation(const kit::Image& image) {
  showImageView_->setImage(image);
  // The strip is hidden at once while the other bars fade out.
  selectBar_->setAlpha(0);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      0.5,
      [&] {
        mrToolBar_->setAlpha(0);
        selectBar_->setAlpha(0);
        upDownButton_->setAlpha(0);
      },
      [weak](bool) {
        auto strong = weak.lock();
        if (!strong) return;
        // Pops only if both the editor and the hub still exist when the fade ends.
        if (auto hub = static_cast<FaceEditViewController&>(*strong).photoEdit_.lock())
          hub->popAnimationWithControl(true, strong.get());
      });
}
