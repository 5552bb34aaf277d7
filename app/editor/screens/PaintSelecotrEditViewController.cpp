/*
 * Runs the paint-selection screen. It builds the scroll view, the preview and the tool bar, sends
 * one-finger stroke points to the selection engine's queue in photo pixels, and shows each
 * published selection over a tinted copy of the photo. Preview and done both go through
 * genEffectImage, which waits until the engine is idle, composes the background effect on a
 * separate serial queue and hands the image back on the main queue. The feathered selection buffer
 * passes between the screen and that worker, and busy_ keeps a second compose from starting.
 * Closing records the session's counts and slides the bar away before the hub pops the screen.
 */
#include "app/editor/screens/PaintSelecotrEditViewController.h"

#include <algorithm>
#include <cmath>

#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/editor/PaintCompose.h"
#include "app/editor/screens/QVPaintModelFilter.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVGuideView.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"

using kit::Point;
using kit::Rect;

namespace {

constexpr double kBarHeight = editor_geometry::kBarHeight;
constexpr const char* kEffectFailed = "背景效果处理失败";

// One first-use bubble per tool: `x` is where the bubble points along the bar, and once `key`
// reads true the bubble is no longer shown.
struct BubbleTip {
  const SettingKey<bool>& key;
  double x;
  const char* text;
};
const BubbleTip kBubbleTips[] = {
    {setting::kPaintSelectTips, 98, "选区"},
    {setting::kPaintEraseTips, 160, "擦除"},
    {setting::kPaintPreviewTips, 222, "预览"},
};

// The photo's pixels as the engine's image record (RGBA, alpha as stored).
paintselect::_Image paintImageOf(const kit::Image& photo) {
  // Four channels per pixel, so the record's buffer holds width × height × 4 bytes and the copy
  // fills it in RGBA order.
  paintselect::_Image image = paintselect::create_image(photo.pixelWidth(), photo.pixelHeight(), 4);
  photo.copyBytes(kit::PixelLayout::RGBA, image.data.data());
  return image;
}

}  // namespace

PaintSelecotrEditViewController::PaintSelecotrEditViewController(const kit::Image& image,
                                                                 std::weak_ptr<PhotoEditDelegate> editDelegate,
                                                                 int filterID)
    // The engine works on the pixels as seen, one photo pixel per unit.
    : rawImage_(image.upright().withScale(1)), editDelegate_(std::move(editDelegate)), filterID_(filterID) {
  // Cached pixel sizes of the upright photo; the layout, the tinted background and the selection
  // images all use them.
  imgWidth_ = rawImage_.pixelWidth();
  imgHeight_ = rawImage_.pixelHeight();
  // The fitted rect must exist before viewDidLoad, because the scroll view is built with it.
  calRawImageRect();
  // Starts the session clock that record() later reads through getActionDuration().
  Statistics::instance().beginAction();
}

PaintSelecotrEditViewController::~PaintSelecotrEditViewController() {
  // Balances a beginIgnoringInteractionEvents whose compose never came back, so the application
  // does not stay deaf to touches after the screen is gone.
  if (ignoringTouches_) kit::Application::shared().endIgnoringInteractionEvents();
  if (scrollView_) scrollView_->detachDelegate();
  // Clears the back-pointers that the scroll view, the bubbles and the failure tip hold to this
  // screen, so none of them calls into it once it is destroyed.
  for (auto& bubble : bubbles_) bubble->setDelegate(nullptr);
  if (failureTips_) {
    failureTips_->setDelegate(nullptr);
    failureTips_->clearTips();
  }
  // The effect worker holds nothing of this screen; it finishes before the queues go.
  effectQueue_.reset();
  queue_.reset();
}

void PaintSelecotrEditViewController::calRawImageRect() {
  const double H = QVSkinFactory::getFullScreenHeight();
  // The view is H − 54 points tall, which is 2H − 108 screen pixels at two pixels per point.
  const double A = 2 * H - 108;  // the painting area's height in screen pixels
  // Clamping to 1 keeps an empty photo from dividing by zero.
  const double w = std::max(imgWidth_, 1), h = std::max(imgHeight_, 1);
  // Fits by the tighter side. For a 1280 × 960 photo with H = 480: A = 852, so scale_ =
  // min(640/1280, 852/960) = 0.5, and the rect is (0, 93, 320, 240) in points.
  scale_ = std::min(640 / w, A / h);
  rawImageRect_ = {(320 - w * scale_ / 2) / 2, (A / 2 - h * scale_ / 2) / 2, w * scale_ / 2, h * scale_ / 2};
}

Point PaintSelecotrEditViewController::photoPointFromContent(Point p) const {
  // The inverse of the fit: content points become screen pixels, the rect's offset is removed, and
  // the result is divided by scale_. With the example above, content (160, 213) maps to photo
  // (640, 480), the centre.
  return {(2 * p.x - 2 * rawImageRect_.x()) / scale_, (2 * p.y - 2 * rawImageRect_.y()) / scale_};
}

// ---------------------------------------------------------------- building

void PaintSelecotrEditViewController::viewDidLoad() {
  QVViewController::viewDidLoad();
  const double H = QVSkinFactory::getFullScreenHeight();
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  // Builds the scroll view and the engine first, so the preview, added next, lies above the
  // painting and the tool bar lies above both.
  creatShowView();
  previewView_ = std::make_shared<kit::ImageView>(Rect(0, 0, 320, H - kBarHeight));
  previewView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  previewView_->setUserInteractionEnabled(true);
  previewView_->setHidden(true);
  root->addSubview(previewView_);
  creatToolBar();
  // Starts in brush mode: the brush shows as the active tool and the preview is hidden.
  initAddState();
}

void PaintSelecotrEditViewController::creatShowView() {
  const double H = QVSkinFactory::getFullScreenHeight();
  // The scroll view reports strokes back through notifyTouchAndTouchType and draws the photo
  // inside rawImageRect_.
  scrollView_ = std::make_shared<PaintSelectorScrollView>(Rect(0, 0, 320, H - kBarHeight), this, rawImageRect_);
  view()->addSubview(scrollView_);
  initPaintSelector();
  // Until the engine publishes its first step, the visible layer is the plain photo.
  scrollView_->setShowImage(rawImage_);
}

void PaintSelecotrEditViewController::initPaintSelector() {
  paintselect::_Image paint = paintImageOf(rawImage_);
  // The first compose uses this unfeathered copy of the photo's bytes as its selection buffer.
  selectResult_ = std::make_shared<std::vector<uint8_t>>(paint.data);
  // Seen through the selection while painting: the photo darkened and tinted.
  std::vector<uint8_t> tinted(paint.data.size());
  paintselect::tintSelectionBackground(paint.data.data(), tinted.data(), paint.pixelCount());
  scrollView_->setBGImage(kit::Image::fromRGBA(std::move(tinted), imgWidth_, imgHeight_));
  // The engine is built and initialised on its own queue, ahead of every stroke.
  queue_ = std::make_unique<PaintSelectionQueue>(std::move(paint));
  queue_->setResultHandler([this](const PaintSelectionQueue::Snapshot&) {
    // Steps that land before the display catches up are shown together.
    if (showPending_) return;
    showPending_ = true;
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    kit::MainQueue::async([weak] {
      if (auto strong = weak.lock()) static_cast<PaintSelecotrEditViewController&>(*strong).updateShowImage();
    });
  });
  // A separate serial queue, so composing an effect never delays the engine's stroke steps.
  effectQueue_ = std::make_unique<kit::SerialQueue>("paintEffect");
}

void PaintSelecotrEditViewController::creatToolBar() {
  const double H = QVSkinFactory::getFullScreenHeight();
  // All five buttons are 50-point squares on this bar at y = 2, and each runs its member action on
  // touch-up inside.
  toolBar_ = QVBottomBar::createBottomBarWilthOffset({0, H - kBarHeight});
  auto make = [this](double x, const char* normal, const char* pressed, const char* disabled,
                     void (PaintSelecotrEditViewController::*action)()) {
    auto button = QVButton::buttonWithFrame(Rect(x, 2, 50, 50), std::string(normal), std::string(pressed),
                                            std::string(disabled));
    button->addTarget(this, [this, action](kit::Control&, const kit::Event*) { (this->*action)(); },
                      kit::ControlEventTouchUpInside);
    toolBar_->addSubview(button);
    return button;
  };
  backButton_ = make(10, "cross_normal.png", "cross_highlight.png", "cross_disalbe.png",
                     &PaintSelecotrEditViewController::backAction);
  brushButton_ = make(73, "paint_brush_normal.png", "paint_brush_normal.png", "paint_brush_disable.png",
                      &PaintSelecotrEditViewController::addAction);
  eraserButton_ = make(135, "paint_erase_normal.png", "paint_erase_normal.png", "paint_erase_disable.png",
                       &PaintSelecotrEditViewController::removeAction);
  previewButton_ = make(197, "paint_preview_normal.png", "paint_preview_normal.png", "paint_preview_disable.png",
                        &PaintSelecotrEditViewController::previewAction);
  doneButton_ = make(260, "tick_normal.png", "tick_highlight.png", "tick_disable.png",
                     &PaintSelecotrEditViewController::nextAction);
  view()->addSubview(toolBar_);
}

namespace {

// The active tool shows its highlight picture as the disabled button.
void setToolImages(QVButton& button, const char* normal, const char* active, bool isActive) {
  button.setImageName(normal, 0);
  button.setImageName(active, 2);
  button.setEnabled(!isActive);
}

}  // namespace

void PaintSelecotrEditViewController::initAddState() {
  scrollView_->setHidden(false);
  scrollView_->setScrollActive(true);
  setToolImages(*brushButton_, "paint_brush_normal.png", "paint_brush_highlight.png", true);
  setToolImages(*eraserButton_, "paint_eraser_normal.png", "paint_eraser_highlight.png", false);
  previewButton_->setImageName("paint_preview_normal.png", 0);
  previewButton_->setImageName("paint_preview_highlight.png", 1);
  previewView_->setHidden(true);
}

void PaintSelecotrEditViewController::viewWillAppear(bool animated) {
  QVViewController::viewWillAppear(animated);
  // The slide-in turns touches off until it completes.
  doAppearAnimation();
}

void PaintSelecotrEditViewController::setTouchable(bool on) {
  // Only the bar and the painting take touches, so turning both off is enough to freeze the screen
  // during the hints and animations.
  toolBar_->setUserInteractionEnabled(on);
  scrollView_->setUserInteractionEnabled(on);
}

void PaintSelecotrEditViewController::doAppearAnimation() {
  setTouchable(false);
  const Rect home = toolBar_->frame();
  // The bar starts just below the bottom edge and slides up to its laid-out frame over 0.4 s.
  toolBar_->setFrame({0, view()->bounds().height(), view()->bounds().width(), home.height()});
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      0.4, [&] { toolBar_->setFrame(home); },
      [weak](bool) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& editor = static_cast<PaintSelecotrEditViewController&>(*strong);
        // A screen that began closing during the slide keeps touches off and shows no hints.
        if (editor.closing_) return;
        editor.setTouchable(true);
        editor.doNotification();
      });
}

// The two-finger hint on the first two openings, then the tools' bubbles.
void PaintSelecotrEditViewController::doNotification() {
  // A counter of openings that showed the hint. Values 0 and 1 show it, so it appears on the first
  // two openings only.
  const int shown = QVSettingManager::get(setting::kPaint2FingerTips);
  if (shown > 1) {
    doNotificationTips();
    return;
  }
  setTouchable(false);
  // Half its picture's size in points: unlike the factory's guides it has a sharper
  // picture for the sharper screen.
  twoFingerHint_ = std::make_shared<QVGuideView>();
  twoFingerHint_->setImageName(QVDevice::language() == 2 ? "paint_notifation_tips_ch.png"
                                                          : "paint_notifation_tips_en.png");
  const kit::Size size = twoFingerHint_->image().size();
  twoFingerHint_->setFrame({0, 0, size.width / 2, size.height / 2});
  twoFingerHint_->setCenter(scrollView_->center());
  view()->addSubview(twoFingerHint_);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      0.7, 1.5, kit::ViewAnimationOptionCurveLinear, [&] { twoFingerHint_->setAlpha(0); },
      [weak](bool) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& editor = static_cast<PaintSelecotrEditViewController&>(*strong);
        // Runs whether or not the fade finished, so the hint never stays behind. After that,
        // closing again stops before touches return.
        if (editor.twoFingerHint_) editor.twoFingerHint_->removeFromSuperview();
        editor.twoFingerHint_.reset();
        if (editor.closing_) return;
        editor.setTouchable(true);
        editor.doNotificationTips();
      });
  // Counted as soon as the fade starts, so an opening that closes mid-fade still uses up one
  // showing.
  QVSettingManager::set(setting::kPaint2FingerTips, shown + 1);
}

void PaintSelecotrEditViewController::doNotificationTips() {
  // The bubbles sit 14 points above the tool bar.
  const double y = QVSkinFactory::getFullScreenHeight() - kBarHeight - 14;
  for (const BubbleTip& tip : kBubbleTips) {
    // The tool actions set these keys when first pressed, so a bubble stops appearing once its
    // tool has been used.
    if (QVSettingManager::get(tip.key)) continue;
    auto bubble = std::make_shared<QVBubbleTips>();
    bubble->setDelegate(this);
    bubble->initWithAlignmentAndPointAndText(3, {tip.x, y}, kit::Bundle::localizedString(tip.text));
    view()->addSubview(bubble);
    bubbles_.push_back(bubble);
  }
}

// ---------------------------------------------------------------- strokes

void PaintSelecotrEditViewController::notifyTouchAndTouchType(Point point, int type) {
  // Strokes are dropped once closing, and before the engine queue exists.
  if (!queue_ || closing_) return;
  const Point p = photoPointFromContent(point);
  // Casting to int truncates toward zero. Any point left of or above the photo in the range −1 < v
  // < 0 therefore lands on 0.
  const int x = int(p.x), y = int(p.y);  // toward zero
  // The radii follow the zoom: the brush stays the same size on the screen.
  const double zoom = scrollView_->zoomScale();
  // At zoom 2 the brush covers 5 photo pixels and the region 34.
  const double brush = kBrushRadius / zoom, region = kRegionRadius / zoom;
  // At most two moves waiting: the engine covers a longer gap as one segment.
  if (type == kMoved && queue_->queuedMoves() > 1) return;
  // Counted per accepted event. genEffectImage compares this count to decide whether its feathered
  // result still matches the selection.
  ++strokeEvents_;
  switch (type) {
    case kBegan:
      // Any accepted stroke makes the stored feathered selection stale, so the next compose
      // feathers again.
      bNeedBlue_ = true;
      queue_->touchBegin(x, y);
      break;
    case kMoved:
      bNeedBlue_ = true;
      queue_->touchMove(x, y, brush, region);
      break;
    case kEnded:
      bNeedBlue_ = true;
      queue_->touchEnd(x, y, brush, region);
      break;
    default: break;
  }
}

void PaintSelecotrEditViewController::updateShowImage() {
  showPending_ = false;
  if (!queue_) return;
  // Reads the latest published selection; steps still queued appear on a later redraw.
  const PaintSelectionQueue::Snapshot selection = queue_->selection();
  scrollView_->setShowImage(kit::Image::fromRGBA(selection->data, selection->width, selection->height));
}

// ---------------------------------------------------------------- tools

void PaintSelecotrEditViewController::addAction() {
  // Tools are locked while an effect is being composed.
  if (busy_) return;
  // Marks the select bubble as seen, so doNotificationTips skips it from then on.
  if (!QVSettingManager::get(setting::kPaintSelectTips))
    QVSettingManager::set(setting::kPaintSelectTips, true);
  ++numAdd_;
  scrollView_->setHidden(false);
  scrollView_->setScrollActive(true);
  // Later strokes add to the selection; the mode is set on the queue, so it applies in order after
  // strokes already queued.
  queue_->setSelectionMode(PaintSelection::kModeAdd);
  setToolImages(*brushButton_, "paint_brush_normal.png", "paint_brush_highlight.png", true);
  setToolImages(*eraserButton_, "paint_eraser_normal.png", "paint_eraser_highlight.png", false);
  previewButton_->setImageName("paint_preview_normal.png", 0);
  previewButton_->setImageName("paint_preview_highlight.png", 1);
  previewView_->setHidden(true);
}

void PaintSelecotrEditViewController::removeAction() {
  if (busy_) return;
  if (!QVSettingManager::get(setting::kPaintEraseTips))
    QVSettingManager::set(setting::kPaintEraseTips, true);
  ++numRemove_;
  scrollView_->setHidden(false);
  scrollView_->setScrollActive(true);
  // Later strokes take away from the selection.
  queue_->setSelectionMode(PaintSelection::kModeErase);
  setToolImages(*brushButton_, "paint_brush_normal.png", "paint_brush_highlight.png", false);
  setToolImages(*eraserButton_, "paint_eraser_normal.png", "paint_eraser_highlight.png", true);
  previewButton_->setImageName("paint_preview_normal.png", 0);
  previewButton_->setEnabled(true);
  previewView_->setHidden(true);
}

void PaintSelecotrEditViewController::previewAction() {
  if (busy_) return;
  if (!QVSettingManager::get(setting::kPaintPreviewTips))
    QVSettingManager::set(setting::kPaintPreviewTips, true);
  ++numPreview_;
  scrollView_->setScrollActive(false);
  scrollView_->setHidden(true);
  // When the preview is already showing, no new effect is computed and only the button pictures
  // are reset.
  if (!previewView_->isHidden()) {
    previewButtonAction();
    return;
  }
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  genEffectImage([weak](const kit::Image& effect) {
    auto strong = weak.lock();
    if (!strong) return;
    auto& editor = static_cast<PaintSelecotrEditViewController&>(*strong);
    // An empty image means the compose failed.
    if (effect.isEmpty()) {
      // Back to painting, with the reason.
      editor.scrollView_->setHidden(false);
      editor.scrollView_->setScrollActive(true);
      editor.showFailure();
      return;
    }
    editor.previewView_->setImage(effect);
    editor.previewView_->setHidden(false);
    editor.previewButtonAction();
  });
}

void PaintSelecotrEditViewController::previewButtonAction() {
  // Both tools lead back to painting.
  setToolImages(*brushButton_, "paint_brush_normal.png", "paint_brush_highlight.png", false);
  setToolImages(*eraserButton_, "paint_eraser_normal.png", "paint_eraser_highlight.png", false);
  // The preview button's picture follows whether the preview is visible.
  previewButton_->setImageName(previewView_->isHidden() ? "paint_preview_normal.png" : "paint_preview_highlight.png",
                               0);
}

// ---------------------------------------------------------------- effect

kit::Image PaintSelecotrEditViewController::composeBackgroundEffect(int filterID, const paintselect::_Image& selection,
                                                                    std::vector<uint8_t>& selectResult, bool feather) {
  const int w = selection.width, h = selection.height;
  // The photo with its unfeathered selection as transparency.
  kit::Image paint = kit::Image::fromRGBA(selection.data, w, h);
  // For any other filter id the photo is returned with its raw selection as alpha, unfeathered and
  // without an effect.
  if (filterID != QVPaintModelFilter::kGrayBackground && filterID != QVPaintModelFilter::kBlurBackground) return paint;
  kit::Image effect = QVPaintModelFilter().handleByFilterAndImage(filterID, paint);
  if (effect.isEmpty()) return {};
  // The blur comes at half size: drawn back over the whole photo.
  effect = effect.upright();
  // Resizing makes the effect's pixels line up one-to-one with the selection before the per-pixel
  // blend.
  if (effect.pixelWidth() != w || effect.pixelHeight() != h) effect = effect.resized(w, h, kit::ResizeFilter::Bilinear);
  // Without `feather`, the buffer from the last compose is used as it stands, which saves the blur
  // when no stroke has arrived since.
  if (feather) PaintSelection::blurBorder(selection.data.data(), selectResult.data(), w, h, 4, kFeatherRadius);
  std::vector<uint8_t> out(size_t(w) * h * 4);
  // Blends pixel by pixel through the feathered alpha: alpha 0 keeps the photo and the background
  // takes the effect.
  paintselect::composeEffect(selectResult.data(), effect.rgba(), out.data(), size_t(w) * h);
  return kit::Image::fromRGBA(std::move(out), w, h);
}

void PaintSelecotrEditViewController::genEffectImage(std::function<void(const kit::Image&)> then) {
  busy_ = true;
  // The flag pairs each begin with exactly one end, both here and in the destructor.
  if (!ignoringTouches_) {
    kit::Application::shared().beginIgnoringInteractionEvents();
    ignoringTouches_ = true;
  }
  if (!progress_) {
    progress_ = std::make_shared<QVProgressView>();
    progress_->initWithOffset({0, 0});
    // Below the tool bar, so the bar is drawn over the progress box.
    view()->insertSubviewBelow(progress_, toolBar_.get());
  }
  progress_->startProgress();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto finish = [weak, then](const kit::Image& effect, std::shared_ptr<std::vector<uint8_t>> selectResult,
                             bool feathered, uint64_t strokesSeen) {
    auto strong = weak.lock();
    if (!strong) return;
    auto& editor = static_cast<PaintSelecotrEditViewController&>(*strong);
    // The buffer lent to the worker comes back even when the compose failed, so the next compose
    // has one to use.
    editor.selectResult_ = std::move(selectResult);
    ++editor.effectsComputed_;
    // A finger that was already down may have painted on meanwhile.
    if (feathered && !effect.isEmpty() && strokesSeen == editor.strokeEvents_) editor.bNeedBlue_ = false;
    editor.busy_ = false;
    // Progress and touches come back before `then` runs, so a caller that shows a failure tip
    // leaves the screen usable.
    editor.progress_->stopProgress();
    if (editor.ignoringTouches_) {
      editor.ignoringTouches_ = false;
      kit::Application::shared().endIgnoringInteractionEvents();
    }
    then(effect);
  };
  // Read the selection once every step queued so far has been published.
  queue_->whenIdle([weak, finish] {
    auto strong = weak.lock();
    if (!strong) return;
    auto& editor = static_cast<PaintSelecotrEditViewController&>(*strong);
    PaintSelectionQueue::Snapshot selection = editor.queue_->selection();
    // Moved out, so the screen holds no buffer while the worker writes to it; busy_ stops a second
    // compose from taking the empty pointer.
    std::shared_ptr<std::vector<uint8_t>> selectResult = std::move(editor.selectResult_);
    // The feather choice, filter and stroke count are captured at the moment the selection is
    // read, so strokes that come later are judged against this snapshot.
    const bool feather = editor.bNeedBlue_;
    const int filterID = editor.filterID_;
    const uint64_t strokesSeen = editor.strokeEvents_;
    editor.effectQueue_->async([selection, selectResult, feather, filterID, strokesSeen, finish] {
      kit::Image effect = composeBackgroundEffect(filterID, *selection, *selectResult, feather);
      kit::MainQueue::async([finish, effect, selectResult, feather, strokesSeen] {
        finish(effect, selectResult, feather, strokesSeen);
      });
    });
  });
}

void PaintSelecotrEditViewController::showFailure() {
  // Clears any earlier failure tip before a new one replaces it, so only one is shown.
  if (failureTips_) failureTips_->clearTips();
  failureTips_ = std::make_shared<QVTips>();
  // Centred over the painting area, above the bar.
  failureTips_->initWithTypeAndOffset(7, {0, 0});
  failureTips_->setDescription(kit::Bundle::localizedString(kEffectFailed));
  failureTips_->setCenter(
      {QVSkinFactory::getFullScreenWidth() / 2, (QVSkinFactory::getFullScreenHeight() - kBarHeight) / 2});
  failureTips_->setDelegate(this);
  view()->addSubview(failureTips_);
}

void PaintSelecotrEditViewController::tipsWillRemove(QVTips& tips) {
  // Drops the pointer only for the current tip, so an older tip being removed cannot clear a newer
  // one.
  if (failureTips_.get() == &tips) failureTips_.reset();
}

// ---------------------------------------------------------------- done and cancel

void PaintSelecotrEditViewController::record(int saved) {
  auto& statistics = Statistics::instance();
  // Reports `saved` (1 when done succeeds, 0 on cancel), the filter, the scroll view's zoom and
  // drag counts, the time since the constructor and the tool press counts.
  statistics.addActionRecorder(DravoRecorder(saved, filterID_, scrollView_->numZoom(), scrollView_->numDrag(),
                                             statistics.getActionDuration(), numAdd_, numRemove_, numPreview_));
}

void PaintSelecotrEditViewController::nextAction() {
  // Ignored while composing or closing, so a double tap cannot hand two results to the hub.
  if (busy_ || closing_) return;
  // Done can be pressed during preview, with painting inactive; this turns painting back on before
  // the compose starts.
  scrollView_->setScrollActive(true);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  genEffectImage([weak](const kit::Image& result) {
    auto strong = weak.lock();
    if (!strong) return;
    auto& editor = static_cast<PaintSelecotrEditViewController&>(*strong);
    if (result.isEmpty()) {
      // Nothing is handed back: the user keeps the selection and can try again.
      editor.showFailure();
      return;
    }
    // Set only on success, so a failed compose leaves the screen open and done can be pressed
    // again.
    editor.closing_ = true;
    editor.record(1);
    // The hub gets the composed image before the bar slides away; without a hub the screen still
    // closes.
    if (auto hub = editor.editDelegate_.lock()) hub->updateImage(result);
    editor.doPopAnimation();
  });
}

void PaintSelecotrEditViewController::backAction() {
  if (busy_ || closing_) return;
  // Set before the slide, so the appear and hint callbacks that land meanwhile stop early.
  closing_ = true;
  record(0);
  doPopAnimation();
}

void PaintSelecotrEditViewController::doPopAnimation() {
  const Rect f = toolBar_->frame();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      0.3, [&] { toolBar_->setFrame({f.x(), QVSkinFactory::getFullScreenHeight(), f.width(), f.height()}); },
      [weak](bool) {
        if (auto strong = weak.lock()) static_cast<PaintSelecotrEditViewController&>(*strong).doPopAction();
      });
}

void PaintSelecotrEditViewController::doPopAction() {
  // Asks the hub to pop this screen with animation; nothing happens if the hub is gone.
  if (auto hub = editDelegate_.lock()) hub->popAnimationWithControl(true, this);
}
