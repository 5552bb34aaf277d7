/*
 * Runs the photo editor's hub: it builds the bars, the image view and the background-effect panel,
 * opens one tool at a time, takes the tools' results, and saves or drops the edits. The tool, save
 * and cancel handlers share a busy flag. It blocks taps from the first one until an animation ends
 * or a save fails. Opening a tool slides the bars out and moves the photo into the tool's box,
 * pushes the tool, then restores the hub's frames behind it. Saving goes through the data source,
 * then a fly-out animation, then the same closing path as cancel.
 */
#include "app/editor/screens/PhotoEditViewController.h"

#include <algorithm>
#include <cmath>

#include "app/album/QVPhotoBaseController.h"
#include "app/base/QVPhotoDataDelegate.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/editor/screens/FaceEditViewController.h"
#include "app/editor/screens/FilterEditViewController.h"
#include "app/editor/screens/PaintSelecotrEditViewController.h"
#include "app/editor/screens/PhotoTrimViewController.h"
#include "app/editor/screens/QVAxialTransferViewController.h"
#include "app/editor/screens/QVPaintModelFilter.h"
#include "app/engine/face/QVFaceHandle.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVReflectionView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/services/QVFeedBack.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"

using kit::AffineTransform;
using kit::Rect;

namespace editor_geometry {

// Fits by one scale for both sides, min(320 / width, (H − 54) / height), because the doubling and
// halving cancel, and centres the result. Example: 640×480 on H = 480 gives min(0.5, 0.8875) =
// 0.5, so the image is 320×240 at (0, 93).
kit::Rect fitInToolBox(kit::Size size, double H) {
  // A size with no area gets the whole box, so the divisions below never see zero.
  if (size.width <= 0 || size.height <= 0) return {0, 0, kScreenWidth, H - kBarHeight};
  const double s = std::min(2 * kScreenWidth / size.width, (2 * H - 2 * kBarHeight) / size.height);
  const double width = s * size.width / 2, height = s * size.height / 2;
  return {(kScreenWidth - width) / 2, (H - kBarHeight - height) / 2, width, height};
}

kit::Image screenCopy(const kit::Image& image, kit::Size box) {
  if (image.isEmpty()) return image;
  const double screenScale = kit::Screen::main().scale();
  // f is how far the image must shrink so that its upright pixels fit the box in screen pixels.
  // Example: a 320×372 box at scale 2 is 640×744 pixels, and a 3000×2000 image gives min(0.213,
  // 0.372) ≈ 0.213, so 640×427 pixels.
  const double f = std::min(box.width * screenScale / image.uprightPixelWidth(),
                            box.height * screenScale / image.uprightPixelHeight());
  // An image already no larger than the box is returned as it is and never enlarged.
  if (f >= 1) return image;
  // f is applied to the stored pixel sizes; it is the same for both sides, so orientation does not
  // change the result. Each side is at least 1 pixel.
  const int w = std::max(1, int(std::lround(image.pixelWidth() * f)));
  const int h = std::max(1, int(std::lround(image.pixelHeight() * f)));
  // Multiplying the scale by f keeps the point size: 640 pixels at scale 0.213 are still 3000
  // points.
  return image.resized(w, h, kit::ResizeFilter::Area).withScale(image.scale() * f);
}

}  // namespace editor_geometry

namespace {

// The rectangle the saved-photo animation is sent to in didFinishSave.
const Rect kSaveTarget{270, 34, 26, 26};

struct ToolButton {
  double x;
  const char* normal;
  const char* pressed;
  const char* disabled;
  PhotoEditViewController::Tool tool;
};
// One tool-bar button per entry, 64 points apart; a null image name becomes an empty optional, so
// the Size button has no disabled image.
const ToolButton kToolButtons[] = {
    {7, "size_normal.png", "size_highlight.png", nullptr, PhotoEditViewController::Tool::Size},
    {71, "pe_face_normal.png", "pe_face_highlight.png", "pe_face_disable.png", PhotoEditViewController::Tool::Face},
    {135, "group_normal.png", "group_pressed.png", "group_pressed.png", PhotoEditViewController::Tool::Filter},
    {199, "axialmove_normal.png", "axialmove_press.png", "axialmove_normal.png",
     PhotoEditViewController::Tool::AxialTransfer},
};


std::optional<std::string> optionalName(const char* name) {
  return name ? std::optional<std::string>(name) : std::nullopt;
}

}  // namespace

// Starts timing the editing session in the statistics slot; saving and cancelling both record its
// duration.
PhotoEditViewController::PhotoEditViewController(const kit::Image& image)
    : rawImage_(image), faceDetectQueue_(std::make_shared<kit::OperationQueue>("faceDetectQueue", 1)) {
  Statistics::instance().beginAction(kStatisticsSlot);
  // The face engine reads the stored bitmap: it gets the picture as shown.
  faceHandle_ = std::make_shared<QVFaceHandle>(image.upright(), cv::Rect(0, 0, 320, 54));
}

// Pending detections are dropped and a running one is waited for before the members go; the
// animation and tip views have their delegate pointers to this hub cleared.
PhotoEditViewController::~PhotoEditViewController() {
  faceDetectQueue_->cancelAllOperations();
  faceDetectQueue_->waitUntilAllOperationsAreFinished();
  if (saveAnimView_) {
    saveAnimView_->setDelegate(nullptr);
    saveAnimView_->removeAnimotion();
  }
  if (failureTips_) failureTips_->setDelegate(nullptr);
}

void PhotoEditViewController::openFromViewer(QVPhotoBaseController& viewer, const kit::Image& image) {
  if (image.isEmpty()) return;
  // The root navigation stack comes first; without a root controller or its stack, the viewer's
  // own is used, and with neither, nothing opens.
  kit::NavigationController* navigation = nullptr;
  if (auto root = viewer.qvRootController()) navigation = root->getRootNavigation();
  if (!navigation) navigation = viewer.navigationController();
  if (!navigation) return;
  auto hub = std::make_shared<PhotoEditViewController>(image);
  // Both callbacks hold the viewer weakly, so the hub never keeps it alive, and they do nothing
  // once it is gone.
  std::weak_ptr<kit::ViewController> weak = viewer.weak_from_this();
  hub->setAlbumModeDelegate([weak](int type) {
    if (auto v = weak.lock()) static_cast<QVPhotoBaseController&>(*v).setAlbumReloadType(type);
  });
  // The viewer's bars slide back in as the hub goes.
  hub->setPopAnimationdelegate([weak] {
    if (auto v = weak.lock()) static_cast<QVPhotoBaseController&>(*v).popAnimation();
  });
  hub->setRawImage(image);
  hub->setDataSource(viewer.dataSource());
  // If the view is not loaded yet this shows nothing, and viewDidLoad shows the image once its
  // image view exists.
  hub->showImage();
  navigation->pushViewController(hub, false);
}

std::shared_ptr<PhotoEditViewController> PhotoEditViewController::self() {
  // Needs the hub to be owned by a shared_ptr, as openFromViewer makes it.
  return std::static_pointer_cast<PhotoEditViewController>(shared_from_this());
}

void PhotoEditViewController::showImage() {
  // The view gets a copy sized for its bounds, not the full-size current image.
  if (showImageView_) showImageView_->setImage(editor_geometry::screenCopy(rawImage_, showImageView_->bounds().size));
}

Rect PhotoEditViewController::calRawImageRect() const {
  return editor_geometry::fitInToolBox(rawImage_.size(), QVSkinFactory::getFullScreenHeight());
}

QVButton* PhotoEditViewController::toolButton(Tool tool) const {
  switch (tool) {
    case Tool::Size: return sizeButton_;
    case Tool::Face: return faceButton_;
    case Tool::Filter: return filterButton_;
    case Tool::AxialTransfer: return faintButton_;
    // The two paint-selection tools have no tool-bar button and map to the scene button, which
    // opens their panel.
    default: return sceneButton_;
  }
}

// ---------------------------------------------------------------- building the view

void PhotoEditViewController::viewDidLoad() {
  const double H = QVSkinFactory::getFullScreenHeight(), W = QVSkinFactory::getFullScreenWidth();
  const double bar = QVToolBar::kBarHeight;
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());

  showImageView_ = std::make_shared<kit::ImageView>(Rect(0, bar, W, H - 2 * bar));
  showImageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  showImage();
  root->addSubview(showImageView_);

  topBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, false);
  cancelButton_ = std::make_shared<QVLabelButton>();
  cancelButton_->setLabelText(kit::Bundle::localizedString("取消"));
  cancelButton_->setLeftCenter({10, 27});
  cancelButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { backToFarther(); },
                           kit::ControlEventTouchUpInside);
  topBar_->addSubview(cancelButton_);
  topBar_->creatLabel(Rect(80, 16, 160, 22));
  topBar_->setTitle(kit::Bundle::localizedString("相片编辑"));
  saveButton_ = std::make_shared<QVLabelButton>();
  saveButton_->setLabelText(kit::Bundle::localizedString("保存"));
  saveButton_->setRightCeneter({310, 27});
  saveButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { savePhoto(); },
                         kit::ControlEventTouchUpInside);
  // Save stays off until a tool result arrives through updateImage.
  saveButton_->setEnabled(false);
  topBar_->addSubview(saveButton_);
  root->addSubview(topBar_);

  // The background-effect panel slides up from behind the tool bar.
  paintModelView_ = std::make_shared<kit::View>(Rect(0, H - bar - kPanelHeight, W, kPanelHeight));
  auto panelBackground = std::make_shared<kit::ImageView>(Rect(0, 36, W, 64));
  panelBackground->setImage(QVSkinFactory::getResourceDefaultImage("paint_bg.png"));
  paintModelView_->addSubview(panelBackground);
  auto makeModel = [&](const Rect& frame, const char* image, const char* label, Tool tool) {
    auto button = std::make_shared<QVReflectionLabelButton>(frame);
    button->setImageName(image, 0);
    button->setLabelText(kit::Bundle::localizedString(label));
    button->setStyle(2);
    button->addTarget(this, [this, tool](kit::Control&, const kit::Event*) { openTool(tool); },
                      kit::ControlEventTouchUpInside);
    paintModelView_->addSubview(button);
    return button;
  };
  grayModelButton_ = makeModel(Rect(173, 25, 67, 75), "paint_icon_model_2.png", "背景黑白", Tool::PaintGray);
  faintModelButton_ = makeModel(Rect(240, 25, 67, 75), "paint_icon_model_1.png", "背景虚化", Tool::PaintFaint);
  // The panel starts hidden and pushed down by its own height; because it is added before the tool
  // bar, it lies under the bar and slides up from behind it.
  paintModelView_->setHidden(true);
  paintModelView_->setTransform(AffineTransform::translation(0, kPanelHeight));
  root->addSubview(paintModelView_);

  toolBar_ = QVBottomBar::createBottomBarWilthOffset({0, H - bar});
  for (const ToolButton& b : kToolButtons) {
    QVButton* button = toolBar_->createButtonWithImageNormalAndOtherAndEnable(
        Rect(b.x, 2, 50, 50), b.normal, optionalName(b.pressed), optionalName(b.disabled));
    Tool tool = b.tool;
    button->addTarget(this, [this, tool](kit::Control&, const kit::Event*) { openTool(tool); },
                      kit::ControlEventTouchUpInside);
    (tool == Tool::Size ? sizeButton_ : tool == Tool::Face ? faceButton_ : tool == Tool::Filter ? filterButton_
                                                                                                 : faintButton_) =
        button;
  }
  sceneButton_ = toolBar_->createButtonWithImageNormalAndOtherAndEnable(
      Rect(263, 2, 50, 50), "pe_scene_normal.png", std::string("pe_scene_highlight.png"),
      std::string("pe_scene_disable.png"));
  sceneButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { editScene(); },
                          kit::ControlEventTouchUpInside);
  root->addSubview(toolBar_);

  queueFaceDetection();

  myProgressView_ = std::make_shared<QVProgressView>();
  myProgressView_->initWithOffset({0, 0});
  root->addSubview(myProgressView_);
}

void PhotoEditViewController::viewWillAppear(bool) {
  // The bars slide in, every time the hub comes on screen (also back from a tool).
  const Rect tool = toolBar_->frame(), top = topBar_->frame();
  // Each bar is moved off screen by its own height, then animated back to the frame saved above.
  toolBar_->setFrame({tool.x(), tool.y() + tool.height(), tool.width(), tool.height()});
  topBar_->setFrame({top.x(), -top.height(), top.width(), top.height()});
  kit::ViewAnimation::animate(0.4, 0, 0, [&] {
    toolBar_->setFrame(tool);
    topBar_->setFrame(top);
  });
}

void PhotoEditViewController::queueFaceDetection() {
  ++detectionsQueued_;
  std::shared_ptr<QVFaceHandle> handle = faceHandle_;
  // The operation holds its own reference to the face engine; on the one-wide queue, detections
  // run one at a time in the order they were queued.
  faceDetectQueue_->addOperation([handle] { handle->detectHumanFace(); });
}

// ---------------------------------------------------------------- tools

std::shared_ptr<kit::ViewController> PhotoEditViewController::makeTool(Tool tool) {
  // Tools hold the hub weakly, as PhotoEditDelegate asks; the axial tool takes it through a setter
  // instead of its constructor.
  std::weak_ptr<PhotoEditDelegate> hub = std::static_pointer_cast<PhotoEditDelegate>(self());
  switch (tool) {
    case Tool::Size: return std::make_shared<PhotoTrimViewController>(rawImage_, hub);
    case Tool::Face: return std::make_shared<FaceEditViewController>(rawImage_, hub);
    case Tool::AxialTransfer: {
      auto axial = std::make_shared<QVAxialTransferViewController>(rawImage_);
      axial->setDelegate(hub);
      return axial;
    }
    case Tool::Filter: return std::make_shared<FilterEditViewController>(rawImage_, hub);
    case Tool::PaintGray:
      return std::make_shared<PaintSelecotrEditViewController>(rawImage_, hub, QVPaintModelFilter::kGrayBackground);
    case Tool::PaintFaint:
      return std::make_shared<PaintSelecotrEditViewController>(rawImage_, hub, QVPaintModelFilter::kBlurBackground);
  }
  return nullptr;
}

void PhotoEditViewController::openTool(Tool tool) {
  // The busy flag turns away taps from the first one until the push animation ends, so a tool is
  // made and pushed only once.
  if (bEngoreButtonEvent_) return;
  bEngoreButtonEvent_ = true;
  const double duration = tool == Tool::AxialTransfer ? 0.3 : 0.4;
  std::weak_ptr<PhotoEditViewController> weak = self();
  doPushAnimation(duration, [weak, tool] {
    auto hub = weak.lock();
    if (!hub) return;
    // Cleared before the push, so the hub takes taps again once it is back on top.
    hub->bEngoreButtonEvent_ = false;
    auto controller = hub->makeTool(tool);
    if (!controller || !hub->navigationController()) return;
    hub->navigationController()->pushViewController(controller, false);
    // The face editor shares the hub's engine and queue, so it sees the detections the hub queued.
    if (auto face = std::dynamic_pointer_cast<FaceEditViewController>(controller)) {
      face->setFaceHandle(hub->faceHandle_);
      face->setQueue(hub->faceDetectQueue_);
    }
  });
}

void PhotoEditViewController::doPushAnimation(double duration, const std::function<void()>& whenFinish) {
  const Rect T = toolBar_->frame(), N = topBar_->frame(), I = showImageView_->frame();
  const Rect target = calRawImageRect();
  std::weak_ptr<PhotoEditViewController> weak = self();
  // The bars leave and the photo moves into the tool's box, where the tool's own picture sits. At
  // the end the tool is pushed first; then the hub's frames and panel are put back behind it,
  // ready for the bars to slide in when the tool returns.
  kit::ViewAnimation::animate(
      duration, 0, 0,
      [&] {
        toolBar_->setFrame({T.x(), T.y() + T.height(), T.width(), T.height()});
        topBar_->setFrame({N.x(), -N.height(), N.width(), N.height()});
        showImageView_->setFrame(target);
        paintModelView_->setAlpha(0);
      },
      [weak, whenFinish, T, N, I](bool) {
        auto hub = weak.lock();
        if (!hub) return;
        whenFinish();
        hub->showImageView_->setFrame(I);
        hub->toolBar_->setFrame(T);
        hub->topBar_->setFrame(N);
        hub->resetPanel();
      });
}

void PhotoEditViewController::resetPanel() {
  // Undoes the fade from the push or close animation and closes the panel; the scene button's
  // images go back to normal and highlighted.
  paintModelView_->setAlpha(1);
  paintModelView_->setHidden(true);
  paintModelView_->setTransform(AffineTransform::translation(0, kPanelHeight));
  sceneButton_->setImageName("pe_scene_normal.png", 0);
  sceneButton_->setImageName("pe_scene_highlight.png", 1);
}

void PhotoEditViewController::editScene() {
  // Opening swaps the scene button's two images, so it shows highlighted while the panel is open.
  if (paintModelView_->isHidden()) {
    sceneButton_->setImageName("pe_scene_highlight.png", 0);
    sceneButton_->setImageName("pe_scene_normal.png", 1);
    paintModelView_->setHidden(false);
    kit::ViewAnimation::animate(0.25, 0, kit::ViewAnimationOptionCurveEaseIn,
                                [&] { paintModelView_->setTransform(AffineTransform::identity()); });
    return;
  }
  sceneButton_->setImageName("pe_scene_normal.png", 0);
  sceneButton_->setImageName("pe_scene_highlight.png", 1);
  std::weak_ptr<kit::View> panel = paintModelView_;
  // Closing slides the panel down by its height and hides it only at the end.
  kit::ViewAnimation::animate(
      0.25, 0, kit::ViewAnimationOptionCurveEaseIn,
      [&] { paintModelView_->setTransform(AffineTransform::translation(0, kPanelHeight)); },
      [panel](bool) {
        // Only when no later press opened it again meanwhile.
        if (auto p = panel.lock(); p && !p->transform().isIdentity()) p->setHidden(true);
      });
}

void PhotoEditViewController::popAnimationWithControl(bool showTransform, kit::ViewController* control) {
  auto keep = self();
  // Pops only while something is above the hub, so a repeated call never pops the hub itself.
  if (auto* navigation = navigationController(); navigation && navigation->topViewController() != this)
    navigation->popViewControllerAnimated(false);
  if (!isViewLoaded()) return;
  const Rect T = toolBar_->frame(), N = topBar_->frame(), I = showImageView_->frame();
  const double H = QVSkinFactory::getFullScreenHeight();
  // The bars start off screen and, with showTransform, the photo starts in the tool's box; all
  // three then animate to the frames saved above.
  toolBar_->setFrame({T.x(), H, T.width(), T.height()});
  topBar_->setFrame({N.x(), -N.height(), N.width(), N.height()});
  if (showTransform) showImageView_->setFrame(calRawImageRect());
  kit::ViewAnimation::animate(0.4, 0, 0, [&] {
    toolBar_->setFrame(T);
    topBar_->setFrame(N);
    showImageView_->setFrame(I);
  });
}

void PhotoEditViewController::updateImage(const kit::Image& image) {
  // An empty result is ignored and leaves the save button as it was.
  if (image.isEmpty()) return;
  rawImage_ = image;
  showImage();
  if (saveButton_) saveButton_->setEnabled(true);
  // The engine is reset to the new picture, upright as in the constructor, and a fresh detection
  // is queued behind any that are still pending.
  faceHandle_->setDone(false);
  faceHandle_->setImage(image.upright());
  queueFaceDetection();
}

// ---------------------------------------------------------------- save and cancel

void PhotoEditViewController::savePhoto() {
  if (bEngoreButtonEvent_) return;
  // The viewer is given reload type 3 before the save starts.
  if (changeAlbumMode_) changeAlbumMode_(3);
  bEngoreButtonEvent_ = true;
  saveEditWithImage(this, rawImage_);
}

void PhotoEditViewController::saveEditWithImage(kit::ViewController*, const kit::Image& image) {
  bEngoreButtonEvent_ = true;
  if (myProgressView_) myProgressView_->startProgress();
  // Without a data source, the save fails at once with code −1.
  if (!dataSource_) {
    saveFailed(-1);
    return;
  }
  std::weak_ptr<PhotoEditViewController> weak = self();
  // Only result 1 counts as saved; any other code goes to saveFailed, and a hub that is already
  // gone ignores the result.
  dataSource_->saveImageBlock(image, [weak, image](int result) {
    auto hub = weak.lock();
    if (!hub) return;
    if (hub->myProgressView_) hub->myProgressView_->stopProgress();
    if (result != 1) {
      hub->saveFailed(result);
      return;
    }
    // Records the session with result 1, where cancel records 0.
    Statistics::instance().addActionRecorder(
        EditPhotoRecorder(1, Statistics::instance().getActionDuration(kStatisticsSlot)));
    QVFeedBack::addfeedBackCheck(0);
    hub->didFinishSave(image);
  });
}

// The photo was not written: the hub stays with every edit, says so, and takes taps again.
void PhotoEditViewController::saveFailed(int code) {
  KIT_LOGE("photo editor: the edited photo was not saved (%d)", code);
  if (myProgressView_) myProgressView_->stopProgress();
  bEngoreButtonEvent_ = false;
  if (!isViewLoaded()) return;
  // Any earlier tip is cleared first, so only one is shown; it is centred over the area above the
  // tool bar.
  if (failureTips_) failureTips_->clearTips();
  failureTips_ = std::make_shared<QVTips>();
  failureTips_->initWithTypeAndOffset(7, {0, 0});
  failureTips_->setDescription(kit::Bundle::localizedString("保存失败"));
  const double H = QVSkinFactory::getFullScreenHeight();
  failureTips_->setCenter({QVSkinFactory::getFullScreenWidth() / 2, (H - QVToolBar::kBarHeight) / 2});
  failureTips_->setDelegate(this);
  view()->addSubview(failureTips_);
}

void PhotoEditViewController::tipsWillRemove(QVTips& tips) {
  // Only the current tip releases its reference; an older tip that was cleared does nothing here.
  if (failureTips_.get() == &tips) failureTips_.reset();
}

void PhotoEditViewController::didFinishSave(const kit::Image& image) {
  // Taps are ignored until saveAnimationDidStop ends this; each begin here must be paired with
  // that end.
  kit::Application::shared().beginIgnoringInteractionEvents();
  if (saveAnimView_) {
    saveAnimView_->setDelegate(nullptr);
    saveAnimView_->removeAnimotion();
    saveAnimView_->removeFromSuperview();
  }
  const Rect I = showImageView_->frame();
  // The animated copy starts 320 points to the left, at the image view's y and size.
  saveAnimView_ = std::make_shared<AnimationUIImageView>(Rect(-320, I.y(), I.width(), I.height()), image);
  saveAnimView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  view()->addSubview(saveAnimView_);
  saveAnimView_->setDelegate(this);
  saveAnimView_->savePhotoAnimationToRectAfterDelay(I, kSaveTarget, 0);
}

void PhotoEditViewController::saveAnimationDidStop() {
  if (saveAnimView_) {
    saveAnimView_->setDelegate(nullptr);
    saveAnimView_->removeFromSuperview();
    saveAnimView_.reset();
  }
  // Balances the beginIgnoringInteractionEvents from didFinishSave, then closes the hub the same
  // way cancel does.
  kit::Application::shared().endIgnoringInteractionEvents();
  doPopToFarther();
}

void PhotoEditViewController::backToFarther() {
  if (bEngoreButtonEvent_) return;
  bEngoreButtonEvent_ = true;
  Statistics::instance().addActionRecorder(
      EditPhotoRecorder(0, Statistics::instance().getActionDuration(kStatisticsSlot)));
  doPopToFarther();
}

void PhotoEditViewController::doPopToFarther() {
  const Rect T = toolBar_->frame(), N = topBar_->frame();
  const double H = QVSkinFactory::getFullScreenHeight();
  std::weak_ptr<PhotoEditViewController> weak = self();
  // The bars leave and the panel fades; at the end the viewer is told first, the busy flag clears,
  // and the hub is popped only if it is still on top.
  kit::ViewAnimation::animate(
      0.4, 0, 0,
      [&] {
        toolBar_->setFrame({T.x(), H, T.width(), T.height()});
        topBar_->setFrame({N.x(), -N.height(), N.width(), N.height()});
        paintModelView_->setAlpha(0);
      },
      [weak](bool) {
        auto hub = weak.lock();
        if (!hub) return;
        if (hub->popAnimation_) hub->popAnimation_();
        hub->bEngoreButtonEvent_ = false;
        if (auto* navigation = hub->navigationController(); navigation && navigation->topViewController() == hub.get())
          navigation->popViewControllerAnimated(false);
      });
}
