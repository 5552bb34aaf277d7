// The paged photo viewer of the current album: one zoomable page per photo (only the
// current one and its two neighbours exist), a top bar (thumbnails, "n / N", camera) and a
// tool bar (edit, collage, share) that a single tap on the photo slides away for full
// screen and back, the delete button of full screen, bubble hints over the tool bar, and
// the placeholders of an empty album and of a library without access. The root pager's
// viewer page and the camera page's viewer are subclasses (QVPhotoRootController,
// QVPhotoSimpleController).
//
// The viewer keeps the screen state (bars or full screen, orientation, the album's
// callbacks) and hands the rest to its parts: the paging view and its pages
// (QVPhotoPager), the bars (QVPhotoBars), the delete (QVPhotoDeleteFlow), the share bar
// (QVPhotoShareFlow), the bubble hints (QVPhotoBubbleHints), the turns with the device
// (QVPhotoTurner) and the geometry (QVViewerGeometry).
//
// Everything runs on the main thread; full-screen images are read on the resource queue.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/album/AlbumModeDelegate.h"
#include "app/album/PhotoScrollViewAnimationDelegate.h"
#include "app/album/QVPhotoBars.h"
#include "app/album/QVPhotoBubbleHints.h"
#include "app/album/QVPhotoDeleteFlow.h"
#include "app/album/QVPhotoPager.h"
#include "app/album/QVPhotoShareFlow.h"
#include "app/album/QVPhotoTurner.h"
#include "app/album/QVPhotoView.h"
#include "app/album/QVViewerGeometry.h"
#include "app/base/QVPhotoDataDelegate.h"
#include "app/services/QVNavigator.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/frame/AnimationUIImageView.h"
#include "app/frame/QVBubbleTips.h"
#include "app/frame/QVTips.h"
#include "app/frame/QVViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScrollView.h"

class QVBottomBar;
class PhotoShareControl;
class QVButton;
class QVImageView;
class QVLabel;
class QVPhotoSharePanel;
class QVProgressView;
class QVTopBar;

class QVPhotoBaseController : public QVViewController,
                              public QVPhotoViewScroller,
                              public AlbumModeDelegate,
                              public PhotoScrollViewAnimationDelegate,
                              private kit::ScrollViewDelegate {
 public:
  // The grid offset that makes a thumbnail page open at its last rows.
  static constexpr double kThumbsBottomMarker = 2147483648.0;
  static constexpr double kBarHeight = QVViewerGeometry::kBarHeight;
  static constexpr double kPageGap = QVViewerGeometry::kPageGap;
  static constexpr double kFullScreenAnimationDuration = 0.3;
  // Delete button tags: a photo of this program (asks, then deletes) or another one.
  static constexpr int kDeleteOwnTag = 48;
  static constexpr int kDeleteForeignTag = 49;
  // How long a confirmed delete may keep the screen closed to touches while waiting for
  // the library's answer.
  static constexpr double kDeleteWatchdog = 5.0;
  static constexpr double kShareBarHeight = 100;
  static constexpr double kShareSlideDuration = 0.25;
  static constexpr double kShareControlDelay = 1.0;

  // Shows `index` of the data source's current album once the view is loaded.
  QVPhotoBaseController(std::shared_ptr<QVPhotoDataDelegate> dataSource, int index);
  ~QVPhotoBaseController() override;

  std::shared_ptr<QVRootControllerDelegate> qvRootController() const { return qvRootController_.lock(); }
  void setQvRootController(std::weak_ptr<QVRootControllerDelegate> root) { qvRootController_ = std::move(root); }
  const std::shared_ptr<QVPhotoDataDelegate>& dataSource() const { return dataSource_; }

  // Rebuilds every page from the album as it is now and shows `index` (clamped to the
  // newest photo).
  void reloadWithIndex(int index);
  // The same, showing `index` at once with `image` (or its full-screen image read now).
  void reloadWithIndexAndImage(int index, const kit::Image& image);
  // Reads the full-screen image of a loaded page on the resource queue.
  void loadBigPhoto(int index) { pager_.loadBigPhoto(index); }
  double lastThumbsOffsetY() const { return lastThumbsOffsetY_; }
  void setLastThumbsOffsetY(double y) { lastThumbsOffsetY_ = y; }
  bool enjoyFromThumb() const { return enjoyFromThumb_; }
  void setEnjoyFromThumb(bool on) { enjoyFromThumb_ = on; }
  // Clears the busy flag, so the bar buttons act again.
  void disableIgnore() { isIgNoreEvents_ = false; }
  bool isIgNoreEvents() const { return isIgNoreEvents_; }

  // --- Full screen.
  // A single tap: toggles between bars shown and full screen, with a 0.3 s animation.
  void changeFullScreen() override;
  bool bFullScreen() const { return bFullScreen_; }
  bool isFullScreenAnimationing() const { return isFullScreenAnimationing_; }
  // Full screen at once, without animation (back from the camera, albums ready).
  void changeToFullScreen();
  // Where the photo stands in either mode, for an image of width / height `rate`.
  kit::Rect getAnimationFrameByFullScreenAndImageRate(bool fullScreen, double rate) const;
  bool checkIsFullScreenRate(double rate) const;
  kit::AffineTransform getFullScreenAnimationTransform() const;
  void addNotifyTips();
  void removeNotifyTips();

  // --- Album callbacks, passed on by the root controller (any thread).
  virtual void albumDataReady();
  void ablumLibraryChanged();
  void albumFailure();
  // How the next album change reloads: 0 the newest photo, 1 stay, 2 after a delete,
  // 3 the newest photo once and then stay.
  int albumReloadType() const { return albumReloadType_; }
  void setAlbumReloadType(int type) { albumReloadType_ = type; }
  void changeAlbumMode(int type) override { setAlbumReloadType(type); }
  // An editor goes: the bars slide back to where they stand.
  void popAnimation() override;
  void doPopAnimationWhenFinish(double duration, std::function<void()> block);
  // May the root pager take a horizontal drag away from the viewer?
  bool superScrollShouldDrag();

  // --- Device orientation (codes 1 portrait, 2 upside down, 3 and 4 landscape).
  void changeOrientationViewWithShow(int orientation, bool show) { turner_.turn(orientation, show); }
  int orientation() const { return qvOrientation_; }

  // --- Bar buttons.
  void goToAlbum();
  void btnbackToCamera();
  void editImage();
  void btnPuzzlePressed();
  // The share button: opens or closes the share bar (not in full screen).
  void btnSharePress() { share_.btnSharePress(); }
  void doSharePress() { share_.doSharePress(); }
  void switchShareControl(bool open) { share_.switchShareControl(open); }
  // The share bar, null until it is loaded (1 s after the view).
  PhotoShareControl* shareControl() const { return share_.bar(); }
  bool isShareControlOpen() const { return share_.isOpen(); }
  void reloadShareButtons() { share_.reloadShareButtons(); }
  QVProgressView* processView() const { return share_.processView(); }
  // What the bar's targets do (app messages, logins, compose screens).
  QVPhotoSharePanel* sharePanel() const { return share_.panel(); }

  // The delete button's tap: a tip for another program's photo, else the confirmation.
  void onDeletePhotoWithIndex() { deleter_.onDeletePhotoWithIndex(); }
  kit::AlertView* alertView() const { return deleter_.alertView(); }
  QVTips* sysPhotoTips() const { return deleter_.sysPhotoTips(); }
  AnimationUIImageView* delPhotoAnimView() const { return deleter_.animView(); }
  bool fingerDirectionIsRight() const { return fingerDirectionRight_; }

  // --- Delete button (shown in full screen only).
  void hideDeleteBtnIfNeeded(bool hide) { deleter_.hideDeleteBtnIfNeeded(hide); }
  void updateDeleteBtnStateWithIndex(int index) { deleter_.updateDeleteBtnStateWithIndex(index); }
  void updateDeleteBtnWithOrientationAndIndex(int orientation, int index) {
    deleter_.updateDeleteBtnWithOrientationAndIndex(orientation, index);
  }
  kit::Point calcPointForDeleteBtnWhenOrientationChanged(int orientation) {
    return deleter_.calcPointForDeleteBtnWhenOrientationChanged(orientation);
  }
  // The rectangle of a scale-2 rendering of the screen in which the photo `imageSize`
  // stands, zoomed by `zoom`, with the paging view's centre `centre`.
  static kit::Rect imageCropRect(kit::Size imageSize, int orientation, double zoom, kit::Size screen,
                                 kit::Point centre) {
    return QVViewerGeometry::imageCropRect(imageSize, orientation, zoom, screen, centre);
  }

  // --- Geometry, for an orientation code, the mode and the screen size W x H.
  static kit::Rect frameForPagingScrollView(int orientation, bool fullScreen, double W, double H) {
    return QVViewerGeometry::frameForPagingScrollView(orientation, fullScreen, W, H);
  }
  static kit::Rect animationFrame(bool fullScreen, double rate, int orientation, double W, double H) {
    return QVViewerGeometry::animationFrame(fullScreen, rate, orientation, W, H);
  }
  static bool isFullScreenRate(double rate, int orientation, double H) {
    return QVViewerGeometry::isFullScreenRate(rate, orientation, H);
  }
  static kit::AffineTransform fullScreenAnimationTransform(int orientation) {
    return QVViewerGeometry::fullScreenAnimationTransform(orientation);
  }
  kit::Rect frameForPagingScrollView() const;
  kit::Rect frameForPageAtIndex(int index) const { return pager_.frameForPageAtIndex(index); }
  // The editor works on 640 x 852: camera-sized photos of 716 or 720 x 960 are scaled and cut.
  static kit::Image formatImageForEdit(const kit::Image& image) { return QVViewerGeometry::formatImageForEdit(image); }
  // What opens the photo editor (edit button) and the collage photo picker (collage
  // button): handed by whoever makes the viewer, and handed on to the pages it opens.
  void setNavigator(std::weak_ptr<QVNavigator> navigator) { navigator_ = std::move(navigator); }
  const std::weak_ptr<QVNavigator>& navigator() const { return navigator_; }

  // --- What tests and the root pager read.
  int currentIndex() const { return pager_.currentIndex(); }
  int photoCount() const { return pager_.photoCount(); }
  // The page of `index`, or null for a placeholder or an index outside the list.
  std::shared_ptr<QVPhotoView> pageAt(int index) const { return pager_.pageAt(index); }
  int loadedPageCount() const { return pager_.loadedPageCount(); }
  kit::ScrollView* scrollView() const { return pager_.scrollView(); }
  QVTopBar* navigationBar() const { return bars_.top().get(); }
  QVBottomBar* toolBar() const { return bars_.tool().get(); }
  QVImageView* shadowView() const { return bars_.shadow().get(); }
  QVButton* deleteButton() const { return deleter_.button(); }
  QVButton* thumbsButton() const { return bars_.thumbsButton(); }
  QVButton* cameraButton() const { return bars_.cameraButton(); }
  QVButton* editButton() const { return bars_.editButton(); }
  QVButton* puzzleButton() const { return bars_.puzzleButton(); }
  QVButton* shareButton() const { return bars_.shareButton(); }
  kit::View* emptyAlbumView() const { return bgView_.get(); }
  kit::View* failView() const { return failView_.get(); }
  std::string title() const;
  const std::vector<std::shared_ptr<QVBubbleTips>> bubbleTips() const { return hints_.shown(); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void updateSkin() override {}
  // The hints', the foreign-photo tip's and the delete flight's (their flows are the
  // delegates).
  void bubbleTipsWillRemove(QVBubbleTips& bubble) { hints_.bubbleTipsWillRemove(bubble); }
  void tipsWillRemove(QVTips& tips) { deleter_.tipsWillRemove(tips); }
  void saveAnimationDidStart() {}
  void saveAnimationDidStop() { deleter_.saveAnimationDidStop(); }

 protected:
  virtual void initAllBar();
  void initToolBar();
  void initNavigationBar();
  void initShadowView();
  void showBarsAtOnce();
  // Leaving full screen stops the root page's camera; the camera-opened viewer keeps it.
  virtual void doStopCameraWhenFullScreen(bool fullScreen);
  // While on the newest photos in full screen, dragging starts or stops the camera.
  virtual void changeCameraDeviceWhenScroll();
  void enableFailView(bool show);
  // Hands the prepared photo to the photo editor; without a navigator, nothing.
  virtual void pushPhotoEditor(const kit::Image& image) {
    if (auto navigator = navigator_.lock()) navigator->openEditor(*this, image);
  }
  // Opens the collage photo picker (which clears the busy flag when it cannot open);
  // without a navigator, the busy flag is cleared.
  virtual void pushCollagePicker() {
    if (auto navigator = navigator_.lock()) navigator->openCollagePicker(*this);
    else isIgNoreEvents_ = false;
  }

  // Runs `task` on the main thread: at once there, else posted without waiting.
  void onMain(std::function<void(QVPhotoBaseController&)> task);

  bool bFullScreen_ = false;
  int qvOrientation_ = 1;

 private:
  // The viewer's parts, which work on its state.
  friend class QVPhotoDeleteFlow;
  friend class QVPhotoPager;
  friend class QVPhotoShareFlow;
  friend class QVPhotoTurner;

  void scrollViewWillBeginDragging(kit::ScrollView&) override;
  void scrollViewDidScroll(kit::ScrollView&) override;
  void scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(kit::ScrollView&) override;

  void setLableValue();
  bool checkNoPhoto();
  // Counts the photos again and lays the pager and its page list out for them.
  void rebuildPager();
  // The page's picture laid over the pager, which hides while the picture moves.
  struct PageSnapshot {
    std::shared_ptr<kit::ImageView> view;
    double rate = 1;  // width / height
  };
  // Places the snapshot where the picture shows in the screen state `fullScreen`.
  PageSnapshot snapshotPage(const std::shared_ptr<QVPhotoView>& page, bool fullScreen);
  void animationFullScreenAndIndex(bool fullScreen, int index);
  void reloadWithIndexOnMain(int index);
  void updateFingerDirection(int index);
  bool updateFingerDirectionForThumbAndIndex(bool thumb, int index);
  std::shared_ptr<QVPhotoBaseController> self();

  std::shared_ptr<QVPhotoDataDelegate> dataSource_;
  std::weak_ptr<QVRootControllerDelegate> qvRootController_;
  std::weak_ptr<QVNavigator> navigator_;
  QVPhotoPager pager_;
  QVPhotoBars bars_{*this};
  std::shared_ptr<kit::View> bgView_;
  std::shared_ptr<kit::View> failView_;
  std::shared_ptr<kit::View> failGuide_;  // made when failView_ is first shown
  bool isFullScreenAnimationing_ = false;
  bool isIgNoreEvents_ = false;
  double lastThumbsOffsetY_ = kThumbsBottomMarker;
  bool enjoyFromThumb_ = false;
  int albumReloadType_ = 0;
  bool scrollBeginDrag_ = false;
  int prePhotoIndex_ = 0;
  bool fingerDirectionRight_ = true;
  QVPhotoBubbleHints hints_;
  QVPhotoDeleteFlow deleter_{*this};
  QVPhotoShareFlow share_{*this};
  QVPhotoTurner turner_{*this};
};
