// The paged photo viewer of the current album: one zoomable page per photo (only the
// current one and its two neighbours exist), a top bar (thumbnails, "n / N", camera) and a
// tool bar (edit, collage, share) that a single tap on the photo slides away for full
// screen and back, the delete button of full screen, bubble hints over the tool bar, and
// the placeholders of an empty album and of a library without access. The root pager's
// viewer page and the camera page's viewer are subclasses (QVPhotoRootController,
// QVPhotoSimpleController).
//
// Everything runs on the main thread; full-screen images are read on the resource queue.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/album/AlbumModeDelegate.h"
#include "app/album/PhotoScrollViewAnimationDelegate.h"
#include "app/base/QVPhotoDataDelegate.h"
#include "app/album/QVPhotoView.h"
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
                              public QVBubbleTipsDelegate,
                              public AlbumModeDelegate,
                              public PhotoScrollViewAnimationDelegate,
                              public QVTipsDelegate,
                              public AnimationUIImageViewDelegate,
                              private kit::ModalPanelDelegate,
                              private kit::ScrollViewDelegate {
 public:
  // The grid offset that makes a thumbnail page open at its last rows.
  static constexpr double kThumbsBottomMarker = 2147483648.0;
  static constexpr double kBarHeight = 54;
  static constexpr double kPageGap = 30;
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
  void loadBigPhoto(int index);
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
  void changeOrientationViewWithShow(int orientation, bool show);
  int orientation() const { return qvOrientation_; }

  // --- Bar buttons.
  void goToAlbum();
  void btnbackToCamera();
  void editImage();
  void btnPuzzlePressed();
  // The share button: opens or closes the share bar (not in full screen).
  void btnSharePress();
  void doSharePress();
  void switchShareControl(bool open);
  // The share bar, null until it is loaded (1 s after the view).
  PhotoShareControl* shareControl() const;
  bool isShareControlOpen() const;
  void reloadShareButtons();
  QVProgressView* processView() const { return processView_.get(); }
  // What the bar's targets do (app messages, logins, compose screens).
  QVPhotoSharePanel* sharePanel() const { return sharePanel_.get(); }

  // The delete button's tap: a tip for another program's photo, else the confirmation.
  void onDeletePhotoWithIndex();
  kit::AlertView* alertView() const { return alertView_.get(); }
  QVTips* sysPhotoTips() const { return sysPhotoTips_.get(); }
  AnimationUIImageView* delPhotoAnimView() const { return delPhotoAnimView_.get(); }
  bool fingerDirectionIsRight() const { return fingerDirectionRight_; }

  // --- Delete button (shown in full screen only).
  void hideDeleteBtnIfNeeded(bool hide);
  void updateDeleteBtnStateWithIndex(int index);
  void updateDeleteBtnWithOrientationAndIndex(int orientation, int index);
  kit::Point calcPointForDeleteBtnWhenOrientationChanged(int orientation);
  // The rectangle of a scale-2 rendering of the screen in which the photo `imageSize`
  // stands, zoomed by `zoom`, with the paging view's centre `centre`.
  static kit::Rect imageCropRect(kit::Size imageSize, int orientation, double zoom, kit::Size screen,
                                 kit::Point centre);

  // --- Geometry, for an orientation code, the mode and the screen size W x H.
  static kit::Rect frameForPagingScrollView(int orientation, bool fullScreen, double W, double H);
  static kit::Rect animationFrame(bool fullScreen, double rate, int orientation, double W, double H);
  static bool isFullScreenRate(double rate, int orientation, double H);
  static kit::AffineTransform fullScreenAnimationTransform(int orientation);
  kit::Rect frameForPagingScrollView() const;
  kit::Rect frameForPageAtIndex(int index) const;
  // The editor works on 640 x 852: camera-sized photos of 716 or 720 x 960 are scaled and cut.
  static kit::Image formatImageForEdit(const kit::Image& image);
  // What opens the photo editor (edit button) and the collage photo picker (collage
  // button): handed by whoever makes the viewer, and handed on to the pages it opens.
  void setNavigator(std::weak_ptr<QVNavigator> navigator) { navigator_ = std::move(navigator); }
  const std::weak_ptr<QVNavigator>& navigator() const { return navigator_; }

  // --- What tests and the root pager read.
  int currentIndex() const { return currentIndex_; }
  int photoCount() const { return photoCount_; }
  // The page of `index`, or null for a placeholder or an index outside the list.
  std::shared_ptr<QVPhotoView> pageAt(int index) const;
  int loadedPageCount() const;
  kit::ScrollView* scrollView() const { return scrollView_.get(); }
  QVTopBar* navigationBar() const { return qvNavigationBar_.get(); }
  QVBottomBar* toolBar() const { return qvToolBar_.get(); }
  QVImageView* shadowView() const { return qvShadowView_.get(); }
  QVButton* deleteButton() const { return delPhotoBtn_.get(); }
  QVButton* thumbsButton() const { return thumbsButton_; }
  QVButton* cameraButton() const { return cameraButton_; }
  QVButton* editButton() const { return editButton_; }
  QVButton* puzzleButton() const { return puzzleButton_; }
  QVButton* shareButton() const { return shareButton_; }
  kit::View* emptyAlbumView() const { return bgView_.get(); }
  kit::View* failView() const { return failView_.get(); }
  std::string title() const;
  const std::vector<std::shared_ptr<QVBubbleTips>> bubbleTips() const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void updateSkin() override {}
  void bubbleTipsWillRemove(QVBubbleTips& bubble) override;
  void tipsWillRemove(QVTips& tips) override;
  void saveAnimationDidStart() override {}
  void saveAnimationDidStop() override;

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
  void scrollViewWillBeginDragging(kit::ScrollView&) override;
  void scrollViewDidScroll(kit::ScrollView&) override;
  void scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(kit::ScrollView&) override;

  std::shared_ptr<QVTopBar> makeBackTopBar();
  void setScrollViewContentSize();
  void scrollToIndex(int index);
  void setCurrentIndex(int index);
  void setCurrentIndexDirectlyAndImage(int index, const kit::Image& image);
  void loadPhoto(int index);
  void loadPhotoDirectlyAndImage(int index, const kit::Image& image);
  void unloadPhoto(int index);
  std::shared_ptr<QVPhotoView> makePage(int index, const kit::Image& image);
  void bigPhotoLoaded(const std::shared_ptr<QVPhotoView>& page, const kit::Image& image);
  void setLableValue();
  bool checkNoPhoto();
  void rebuildPageList();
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
  void doChangeOrientation(int orientation);
  void orientationAnimotion(int orientation);
  void updateFingerDirection(int index);
  bool updateFingerDirectionForThumbAndIndex(bool thumb, int index);
  void clickedButtonAtIndex(kit::ModalPanel& panel, int index) override;
  void dismissAlert();
  // The confirmed delete's touch gate: begun once, ended once by whichever comes first
  // of the failure answer, the end of the delete animation and the watchdog.
  void beginDeleteState();
  void endDeleteState();
  void startDelPhotoAnimation();
  kit::Image animationImageWithIndex(int index);
  kit::Rect imageCropRectWithOrientation(const kit::Image& image, int orientation, double zoom) const;
  void loadShareControl();
  std::shared_ptr<QVPhotoBaseController> self();

  std::shared_ptr<QVPhotoDataDelegate> dataSource_;
  std::weak_ptr<QVRootControllerDelegate> qvRootController_;
  std::weak_ptr<QVNavigator> navigator_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  int currentIndex_;
  int photoCount_ = 0;
  std::vector<std::shared_ptr<QVPhotoView>> photoViews_;  // null = placeholder
  // The photos (by their URLs) whose full-screen image is being decoded.
  std::vector<kit::Value> bigPhotosLoading_;
  std::shared_ptr<QVTopBar> qvNavigationBar_;
  std::shared_ptr<QVBottomBar> qvToolBar_;
  std::shared_ptr<QVImageView> qvShadowView_;
  QVLabel* titleLabel_ = nullptr;
  QVButton* thumbsButton_ = nullptr;
  QVButton* cameraButton_ = nullptr;
  QVButton* editButton_ = nullptr;
  QVButton* puzzleButton_ = nullptr;
  QVButton* shareButton_ = nullptr;
  std::shared_ptr<kit::View> bgView_;
  std::shared_ptr<kit::View> failView_;
  std::shared_ptr<QVButton> delPhotoBtn_;
  kit::Point deleteBtnOffset_;
  double delBtnCGAngle_ = 0;
  bool isFullScreenAnimationing_ = false;
  bool isIgNoreEvents_ = false;
  double lastThumbsOffsetY_ = kThumbsBottomMarker;
  bool enjoyFromThumb_ = false;
  std::shared_ptr<QVBubbleTips> editTips_, puzzleTips_, shareTips_;
  int albumReloadType_ = 0;
  bool scrollBeginDrag_ = false;
  int prePhotoIndex_ = 0;
  bool fingerDirectionRight_ = true;
  int plusOnOrientationX_ = 1, plusOnOrientationY_ = 1;
  std::shared_ptr<AnimationUIImageView> delPhotoAnimView_;
  std::shared_ptr<kit::AlertView> alertView_;
  std::shared_ptr<QVTips> sysPhotoTips_;
  bool deleting_ = false;
  kit::RunLoop::CallId deleteWatchdog_{};
  std::shared_ptr<QVPhotoSharePanel> sharePanel_;
  std::shared_ptr<PhotoShareControl> shareBar_;
  std::shared_ptr<QVProgressView> processView_;
};
