// The camera page: page 1 of the root pager and the screen the program opens on. It
// builds and wires the capture view, the tool bar, the mode bar, the filter strip, the
// self-timer and countdown, the volume-key shutter and the orientation sensing. The road
// of a photo from the shutter to the saved-photos album is its shot flow's
// (CameraShotFlow); the page's shot operations hand over to it. It also opens the viewer
// and the settings page, and serves the chat app when that app asked the camera for a
// picture.
//
// One object per process. Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/services/QVNavigator.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/base/QVAuthorization.h"
#include "app/camera/CameraModeBar.h"
#include "app/camera/CameraShotFlow.h"
#include "app/camera/CameraTouchGate.h"
#include "app/filters/FilterEditController.h"
#include "app/camera/QVCameraToolBar.h"
#include "app/camera/QVCameraView.h"
#include "app/camera/QVCountdownView.h"
#include "app/filters/QVFilterGroupView.h"
#include "app/camera/QVImageCompareView.h"
#include "app/camera/QVImagePreviewView.h"
#include "app/camera/QVOrientationDelegate.h"
#include "app/camera/QVTimerView.h"
#include "app/frame/AnimationUIImageView.h"
#include "app/frame/QVTips.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/media/PhotoLibrary.h"

class QVAlbumData;
class QVImageView;
class QVProgressView;
class VolumeKeyCapture;

class FilterCameraViewController : public FilterEditController,
                                   public QVCameraViewDelegate,
                                   public QVCameraToolBarDelegate,
                                   public QVOrientationDelegate,
                                   public QVAuthorizationDelegate {
 public:
  // Shot sources.
  enum Source { kSourceButton = 0, kSourceVolumeKey = 1, kSourceCountdown = 2 };
  // Shooting modes of the mode bar.
  enum Mode { kModeNormal = 1, kModeCountdown = 2, kModeNight = 3, kModeAuto = 4 };
  // Tool bar buttons other than the shutter.
  static constexpr int kAllButShutter = QVCameraToolBar::kAlbum | QVCameraToolBar::kGroup |
                                        QVCameraToolBar::kSetting | QVCameraToolBar::kMode;
  // Above this many photos waiting, the touch gate stays on after a save.
  static constexpr size_t kMaxQueuedWithTouches = 7;
  static constexpr double kLoadRestDelay = 0.05;
  // The rest of the start is loaded anyway when the camera has not run by then.
  static constexpr double kCameraStartGrace = 3.0;
  static constexpr double kActiveDelay = 1.0;
  static constexpr double kResumeDelay = 0.05;
  static constexpr double kFlightDelay = 0.2;
  static constexpr double kCompareFade = 0.2;
  static constexpr int kNightFilterID = 13, kAutoFilterID = 96;
  static constexpr int kNightFilterIndex = 21, kAutoFilterIndex = 39;

  // The page (allocated, not initialised, on the first call).
  static std::shared_ptr<FilterCameraViewController> getInstance();
  // Tests: drops the page.
  static void resetForTesting();

  FilterCameraViewController();
  ~FilterCameraViewController() override;
  // Once, by the root pager.
  void init();

  void setQVControlDelegate(std::weak_ptr<QVRootControllerDelegate> root) { qvRootController_ = std::move(root); }
  std::shared_ptr<QVRootControllerDelegate> qvRootController() const { return qvRootController_.lock(); }
  void setAlbumData(std::shared_ptr<QVAlbumData> album) { albumData_ = std::move(album); }
  // What opens the settings page (the settings button; without a page the button only
  // stops the camera) and switches the pager's paging (the zoom knob); handed on to the
  // viewer the album button opens.
  void setNavigator(std::weak_ptr<QVNavigator> navigator);
  const std::shared_ptr<QVAlbumData>& albumData() const { return albumData_; }

  // --- Asked by the root pager and the application delegate.
  void startCamera();
  void stopCamera();
  // 0 entered the background, 1 active again after it.
  void applicationEvent(int event);
  void setFromOhterApp(bool fromOtherApp);
  bool fromOhterApp() const;
  void setTakePhotoEnabled(bool enabled) { takePhotoEnabled_ = enabled; }
  bool takePhotoEnabled() const { return takePhotoEnabled_; }
  bool canResponseTouches() const { return canResponseTouches_ || !canBeDragged_; }
  void checkCanBeDragged(const kit::TouchList& touches);
  void backToCamera();
  void rootScrollDelayLoadView();

  // --- The shot (the shot flow does the work).
  void takePhotoFrom(int source) { shot_.takePhotoFrom(source); }
  void doTakePhoto() { shot_.doTakePhoto(); }
  void savePhoto(const kit::Image& image, const kit::Data& data) { shot_.savePhoto(image, data); }
  bool isDuringCompare() const { return shot_.isDuringCompare(); }
  void removeCompareView(bool animated) { shot_.removeCompareView(animated); }
  void doCancel() { shot_.doCancel(); }
  void checkAndOpenAlbum();
  void openAlbum();
  void backtoApp();
  void doCountDown();
  void startCountDown();
  void stopCountDown();
  void modeSelected(int mode);
  void setEnable_CountDown(bool enabled);
  void setEnable_FilterGroup(bool enabled);
  void enableCameraEvents();
  void disableCameraEvents();
  void enableCameraEventsExceptPhoto();
  void disableCameraEventsExceptPhoto();
  void changeImageViewTransFormToDefault(bool up, bool animated);
  bool pointInFrame(kit::Point p);
  kit::AffineTransform getSlideTipsTransform();
  void cameraActive();

  // --- State read by tests and the pager.
  QVCameraView* cameraView() const { return cameraView_.get(); }
  QVCameraToolBar* toolbar() const { return toolbar_.get(); }
  QVFilterGroupView* filterGroup();
  CameraModeBar* cameraModeBar();
  QVCountdownView* countdown() const { return countdown_.get(); }
  QVTimerView* timeView() const { return timeView_.get(); }
  QVImageCompareView* compareView() const { return shot_.compareView(); }
  QVImagePreviewView* previewView() const { return shot_.previewView(); }
  AnimationUIImageView* animView() const { return shot_.animView(); }
  QVTipsLarge* slideTips() const { return shot_.slideTips(); }
  QVProgressView* progress() const { return shot_.progress(); }
  VolumeKeyCapture* volumeKeys() const { return volCapture_.get(); }
  size_t queuedPhotos() const { return shot_.queuedPhotos(); }
  int photoOrientation() const { return shot_.photoOrientation(); }
  int mode() const;
  bool isDidAppear() const { return isDidAppear_; }
  bool isUseTimer() const { return isUseTimer_; }
  // The touch gate this page holds (0 or 1).
  int touchGateCount() const { return gate_.held() ? 1 : 0; }
  // The screen is tall enough for the title bar above the preview.
  bool tallLayout() const { return needChangeView_; }

  // --- View life
  void loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void updateSkin() override;

  // QVCameraViewDelegate
  void cameraStarted() override { enableCameraEvents(); scheduleRestLoad(kLoadRestDelay); }
  void cameraStopped() override {}
  void videoFrameStarted() override { enableCameraEvents(); scheduleRestLoad(kLoadRestDelay); }
  void cameraPositionChanged(bool front) override;
  void photoCapturedWithImageAndData(const kit::Image& image, const std::vector<uint8_t>& data) override {
    shot_.photoCapturedWithImageAndData(image, data);
  }
  void photoProcessStarted() override { shot_.photoProcessStarted(); }
  void photoSucceedWithRawAndProcessedShouldVS(const kit::Image& raw, const kit::Image& processed,
                                               bool shouldVS) override {
    shot_.photoSucceedWithRawAndProcessedShouldVS(raw, processed, shouldVS);
  }
  void isCameraRresponding(bool responding) override { canResponseTouches_ = responding; }
  void snapshotPhotosStarted() override { shot_.snapshotPhotosStarted(); }
  void photoCaptureError() override { shot_.photoCaptureError(); }

  // QVCameraToolBarDelegate
  void btnAlbumPressed(QVButton&) override { checkAndOpenAlbum(); }
  void btnPhotoPressed(QVButton&) override { takePhotoFrom(kSourceButton); }
  void btnGroupPressed(QVButton& button, std::function<void()> doWhenFinish) override;
  void btnSettingPressed(QVButton& button) override;
  void btnBackPressed(QVButton&) override { backtoApp(); }
  void btnModePressed(QVButton& button, std::function<void()> doWhenFinish) override;

  // The filter strip's, the countdown's and the timer's (through controls_).
  void switchFilterWithIndex(int index);
  void selectingGroup(bool selecting);
  void countdownIsOver();
  void countdownIsShutdown() { stopCountDown(); }
  void countdownTypeChangeNotify(int type);

  // The compare view's, the send-back preview's, the flight's and the slide hint's (the
  // shot flow is their delegate).
  void compareCancel() { shot_.compareCancel(); }
  bool compareOk(const kit::Image& image) { return shot_.compareOk(image); }
  void previewBackToCamera() { shot_.previewBackToCamera(); }
  void previewSendToApp(const kit::Image& image) { shot_.previewSendToApp(image); }
  void saveAnimationDidStart() { shot_.saveAnimationDidStart(); }
  void saveAnimationDidStop() { shot_.saveAnimationDidStop(); }
  void tipsWillRemove(QVTips& tips) { shot_.tipsWillRemove(tips); }

  // QVOrientationDelegate
  void qvOrientationChangedNotify(int orientation) override;

  // QVAuthorizationDelegate
  void authorizationDetermined(bool granted) override;

 private:
  // Hands the mode bar's, the filter strip's, the countdown's and the timer's calls to the
  // page's operations of the same names.
  class Controls : public CameraModeBarDelegate,
                   public QVFilterGroupViewDelegate,
                   public QVCountdownViewDelegate,
                   public QVTimerViewDelegate {
   public:
    explicit Controls(FilterCameraViewController& page) : page_(page) {}
    void modeSelected(int mode) override { page_.modeSelected(mode); }
    void switchFilterWithIndex(int index) override { page_.switchFilterWithIndex(index); }
    void selectingGroup(bool selecting) override { page_.selectingGroup(selecting); }
    void countdownIsOver() override { page_.countdownIsOver(); }
    void countdownIsShutdown() override { page_.countdownIsShutdown(); }
    void countdownTypeChangeNotify(int type) override { page_.countdownTypeChangeNotify(type); }

   private:
    FilterCameraViewController& page_;
  };

  void loadSubviews();
  void doChangeImageViewTransFormToDefault(bool up);
  void doOrientationChanged(int orientation);
  void delayToResumeCamera();
  void scheduleRestLoad(double delay);
  void pushScreen(kit::ViewControllerPtr controller);
  void normalModeSelected();
  void countdownModeSelected();
  void nightModeSelected();
  void autoModeSelected();

  std::shared_ptr<QVCameraView> cameraView_;
  std::shared_ptr<QVFilterGroupView> filterGroup_;
  std::shared_ptr<QVCameraToolBar> toolbar_;
  std::shared_ptr<CameraModeBar> cameraModeBar_;
  std::shared_ptr<QVCountdownView> countdown_;
  std::shared_ptr<QVTimerView> timeView_;
  std::shared_ptr<QVImageView> camTitle_;
  std::unique_ptr<VolumeKeyCapture> volCapture_;
  std::weak_ptr<QVRootControllerDelegate> qvRootController_;
  std::weak_ptr<QVNavigator> navigator_;
  std::shared_ptr<QVAlbumData> albumData_;
  CameraTouchGate gate_;
  Controls controls_{*this};
  CameraShotFlow shot_{*this, gate_};

  bool initialised_ = false;
  bool needChangeView_ = false;
  bool isDidAppear_ = false;
  bool isUseTimer_ = false;
  bool canResponseTouches_ = false;
  bool canBeDragged_ = true;
  bool takePhotoEnabled_ = true;
  bool isAntiShakePressed_ = false;
  bool restLoaded_ = false;
  kit::RunLoop::CallId activeCall_ = 0;
  kit::RunLoop::CallId restLoadCall_ = 0;
};
