// The camera page: page 1 of the root pager and the screen the program opens on. It
// builds and wires the capture view, the tool bar, the mode bar, the filter strip, the
// self-timer and countdown, the volume-key shutter and the orientation sensing, and owns
// the road of a photo from the shutter to the saved-photos album: when a shot may start,
// whether the compare view or the send-back preview shows, the save queue that writes
// one photo at a time with its orientation, the statistics of each shot and the
// thumbnail that flies to the album button. It also opens the viewer and the settings
// page, and serves the chat app when that app asked the camera for a picture.
//
// One object per process. Everything runs on the main thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "app/services/QVNavigator.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/base/QVAuthorization.h"
#include "app/camera/CameraModeBar.h"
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
                                   public CameraModeBarDelegate,
                                   public QVFilterGroupViewDelegate,
                                   public QVCountdownViewDelegate,
                                   public QVTimerViewDelegate,
                                   public QVImageCompareViewDelegate,
                                   public QVImagePreviewDelegate,
                                   public AnimationUIImageViewDelegate,
                                   public QVTipsDelegate,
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

  // --- The shot.
  void takePhotoFrom(int source);
  void doTakePhoto();
  void savePhoto(const kit::Image& image, const kit::Data& data);
  bool isDuringCompare() const { return compareView_ != nullptr; }
  void removeCompareView(bool animated);
  void doCancel();
  void checkAndOpenAlbum();
  void openAlbum();
  void backtoApp();
  void doCountDown();
  void startCountDown();
  void stopCountDown();
  void modeSelected(int mode) override;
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
  QVImageCompareView* compareView() const { return compareView_.get(); }
  QVImagePreviewView* previewView() const { return previewView_.get(); }
  AnimationUIImageView* animView() const { return animView_.get(); }
  QVTipsLarge* slideTips() const { return slideTips_.get(); }
  QVProgressView* progress() const { return progress_.get(); }
  VolumeKeyCapture* volumeKeys() const { return volCapture_.get(); }
  size_t queuedPhotos() const { return saveImages_.size(); }
  int photoOrientation() const { return photo_orientation_; }
  int mode() const;
  bool isDidAppear() const { return isDidAppear_; }
  bool isUseTimer() const { return isUseTimer_; }
  // The touch gate this page holds (0 or 1).
  int touchGateCount() const { return ignoring_ ? 1 : 0; }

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
  void photoCapturedWithImageAndData(const kit::Image& image, const std::vector<uint8_t>& data) override;
  void photoProcessStarted() override;
  void photoSucceedWithRawAndProcessedShouldVS(const kit::Image& raw, const kit::Image& processed,
                                               bool shouldVS) override;
  void isCameraRresponding(bool responding) override { canResponseTouches_ = responding; }
  void snapshotPhotosStarted() override { isNightProcessing_ = isAnimating_ = true; }
  void photoCaptureError() override;

  // QVCameraToolBarDelegate
  void btnAlbumPressed(QVButton&) override { checkAndOpenAlbum(); }
  void btnPhotoPressed(QVButton&) override { takePhotoFrom(kSourceButton); }
  void btnGroupPressed(QVButton& button, std::function<void()> doWhenFinish) override;
  void btnSettingPressed(QVButton& button) override;
  void btnBackPressed(QVButton&) override { backtoApp(); }
  void btnModePressed(QVButton& button, std::function<void()> doWhenFinish) override;

  // QVFilterGroupViewDelegate
  void switchFilterWithIndex(int index) override;
  void selectingGroup(bool selecting) override;

  // QVCountdownViewDelegate
  void countdownIsOver() override;
  void countdownIsShutdown() override { stopCountDown(); }

  // QVTimerViewDelegate
  void countdownTypeChangeNotify(int type) override;

  // QVImageCompareViewDelegate, QVImagePreviewDelegate
  void compareCancel() override;
  bool compareOk(const kit::Image& image) override;
  void previewBackToCamera() override;
  void previewSendToApp(const kit::Image& image) override;

  // AnimationUIImageViewDelegate
  void saveAnimationDidStart() override;
  void saveAnimationDidStop() override;

  // QVTipsDelegate
  void tipsWillRemove(QVTips& tips) override;

  // QVOrientationDelegate
  void qvOrientationChangedNotify(int orientation) override;

  // QVAuthorizationDelegate
  void authorizationDetermined(bool granted) override;

 private:
  struct QueuedPhoto {
    kit::Image image;
    kit::Data data;
  };

  void loadSubviews();
  void savePhotoToAlbum(const kit::Image& image, const kit::Data& data);
  void saveOrientationData(const kit::Data& data, const kit::Image& image);
  void saveOrirntationRudareNight(const kit::Image& image);
  void savePhotoComplete(const std::optional<kit::PhotoError>& error);
  void saveAnimation(const kit::Image& image);
  void addCompareViewWithOriginAndResult(const kit::Image& raw, const kit::Image& processed);
  int compareFilterID();
  void addCompareRecord(bool saved);
  void doChangeImageViewTransFormToDefault(bool up);
  void doOrientationChanged(int orientation);
  void delayToResumeCamera();
  void scheduleRestLoad(double delay);
  void beginIgnoringInteractionEvents();
  void endIgnoringInteractionEvents();
  void pushScreen(kit::ViewControllerPtr controller);
  std::shared_ptr<kit::PhotoLibrary> library();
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
  std::shared_ptr<QVProgressView> progress_;
  std::shared_ptr<QVTipsLarge> slideTips_;
  std::shared_ptr<QVImageCompareView> compareView_;
  std::shared_ptr<QVImagePreviewView> previewView_;
  std::shared_ptr<AnimationUIImageView> animView_;
  std::deque<QueuedPhoto> saveImages_;
  std::unique_ptr<VolumeKeyCapture> volCapture_;
  std::weak_ptr<QVRootControllerDelegate> qvRootController_;
  std::weak_ptr<QVNavigator> navigator_;
  std::shared_ptr<QVAlbumData> albumData_;
  // Writes go here while the album data has no library of its own yet.
  std::shared_ptr<kit::PhotoLibrary> ownLibrary_;

  bool initialised_ = false;
  bool needChangeView_ = false;
  bool isNightProcessing_ = false;
  bool isDidAppear_ = false;
  bool isUseTimer_ = false;
  bool useVolumeKey_ = false;
  bool useCountDown_ = false;
  int photo_orientation_ = 1;
  bool canResponseTouches_ = false;
  bool canBeDragged_ = true;
  bool takePhotoEnabled_ = true;
  bool isAnimating_ = false;
  bool isAntiShakePressed_ = false;
  bool restLoaded_ = false;
  bool ignoring_ = false;
  kit::RunLoop::CallId activeCall_ = 0;
  kit::RunLoop::CallId restLoadCall_ = 0;
};
