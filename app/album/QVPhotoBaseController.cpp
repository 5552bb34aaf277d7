/*
 * Drives the paged photo viewer. It builds the view stack (paging view, delete button, bars and
 * two hidden covers), follows the user's paging through the scroll view callbacks, and toggles
 * between bars mode and full screen. The toggle uses an animated snapshot of the current page,
 * which stands in for the hidden pager. Album callbacks may arrive on any thread and are moved
 * onto the main thread with onMain, holding the viewer only weakly. The bar buttons share one busy
 * flag that stops a second action from starting while one is under way. Timed tasks are tagged
 * with the viewer, so the destructor can cancel them.
 */
#include "app/album/QVPhotoBaseController.h"

#include <cmath>

#include "app/album/QVThumbsViewController.h"
#include "app/album/QVTurnedFrame.h"
#include "app/base/QVAuthorization.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/base/QVSettingManager.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVViewFactory.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/share/PhotoShareControl.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

namespace {

using kit::AffineTransform;
using kit::Rect;
using kit::Size;

// Statistics recorder IDs, counted by goToAlbum and btnPuzzlePressed.
constexpr int kThumbsPageCounter = 13;
constexpr int kCollageCounter = 63;

// The screen size is read from the skin factory on each call, never cached.
double screenWidth() { return QVSkinFactory::getFullScreenWidth(); }
double screenHeight() { return QVSkinFactory::getFullScreenHeight(); }

}  // namespace

// pager_ gets the starting index; the other parts are built by their member initializers with a
// reference to this viewer.
QVPhotoBaseController::QVPhotoBaseController(std::shared_ptr<QVPhotoDataDelegate> dataSource, int index)
    : dataSource_(std::move(dataSource)), pager_(*this, index) {}

QVPhotoBaseController::~QVPhotoBaseController() {
  // Cancels the delayed bar and share-bar setups tagged with this viewer, so none of them runs on
  // a destroyed object. The parts are then told the viewer is going.
  kit::RunLoop::main().cancelAll(this);
  deleter_.viewerWillGo();
  share_.viewerWillGo();
  pager_.detach();
  hints_.detach();
}

std::shared_ptr<QVPhotoBaseController> QVPhotoBaseController::self() {
  // Requires the viewer to be owned by a shared_ptr.
  return std::static_pointer_cast<QVPhotoBaseController>(shared_from_this());
}

void QVPhotoBaseController::onMain(std::function<void(QVPhotoBaseController&)> task) {
  // On the main thread the task runs at once. Otherwise it is posted, and a viewer destroyed
  // before the task runs is skipped through the weak pointer.
  if (kit::RunLoop::main().isMainThread()) {
    task(*this);
    return;
  }
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::MainQueue::async([weak, task] {
    if (auto strong = weak.lock()) task(static_cast<QVPhotoBaseController&>(*strong));
  });
}

// ---------------------------------------------------------------- building the view

void QVPhotoBaseController::loadView() {
  // Subviews added later stack above earlier ones: background, pager, delete button, tool bar, top
  // bar, shadow, and finally the two covers over everything.
  double W = screenWidth(), H = screenHeight();
  auto root = std::make_shared<kit::View>(Rect(0, 0, W, H));
  setView(root);
  bFullScreen_ = false;
  root->addSubview(QVSkinFactory::getBackgroundView());

  // The viewer is the paging view's scroll delegate, which feeds the paging callbacks below.
  root->addSubview(pager_.makeScrollView(frameForPagingScrollView(), this));

  bars_.make(W, H);

  // The delete button lies under the bars.
  root->addSubview(deleter_.makeButton(qvOrientation_));
  root->addSubview(bars_.tool());
  root->addSubview(bars_.top());
  root->addSubview(bars_.shadow());

  // A hidden full-screen cover on the skin's background with a picture in its centre.
  auto makeCover = [&](const std::shared_ptr<kit::View>& picture) {
    auto cover = QVSkinFactory::getBackgroundView();
    cover->setUserInteractionEnabled(true);
    cover->setHidden(true);
    if (picture) {
      picture->setCenter({W / 2, H / 2});
      cover->addSubview(picture);
    }
    return cover;
  };

  // The empty album.
  bgView_ = makeCover(QVViewFactory::createNoPhotoView());
  // Both covers get their own top bar with a back button, because the normal bars lie beneath the
  // covers.
  auto emptyBar = bars_.makeBackTopBar();
  emptyBar->creatLabel({80, 16, 160, 22})->setText(kit::Bundle::localizedString("相机胶卷"));
  bgView_->addSubview(emptyBar);
  root->addSubview(bgView_);

  // No access to the photo library. Its guide (a full screen of pixels) is made when the
  // cover is first shown.
  failView_ = makeCover(nullptr);
  auto failBar = bars_.makeBackTopBar();
  auto titleImage = std::make_shared<QVImageView>(Rect(103, 16, 112, 24));
  titleImage->setImageName("ap_title.png");
  failBar->addSubview(titleImage);
  failView_->addSubview(failBar);
  root->addSubview(failView_);

  // The bars exist from make on, but their buttons and title come from initAllBar.
  initAllBar();
}

void QVPhotoBaseController::initAllBar() {
  // The bar setups are staggered at 0.2, 0.3 and 0.4 s after load and tagged with this viewer for
  // cancellation. QVPhotoBars ignores a repeated setup.
  kit::RunLoop::main().after(0.2, [this] { initToolBar(); }, this);
  kit::RunLoop::main().after(0.3, [this] { initNavigationBar(); }, this);
  kit::RunLoop::main().after(0.4, [this] { initShadowView(); }, this);
}

void QVPhotoBaseController::initToolBar() { bars_.initToolBar(); }

void QVPhotoBaseController::initNavigationBar() { bars_.initNavigationBar(); }

void QVPhotoBaseController::initShadowView() { bars_.initShadowView(); }

void QVPhotoBaseController::showBarsAtOnce() { bars_.showBarsAtOnce(); }

void QVPhotoBaseController::viewDidLoad() {
  // The share bar is loaded kShareControlDelay seconds later; until then shareControl() is null.
  kit::RunLoop::main().after(kShareControlDelay, [this] { share_.loadShareControl(); }, this);
  pager_.countPhotos();
  // Starts one past the last index, the reference that updateFingerDirection compares the next
  // page against.
  prePhotoIndex_ = pager_.photoCount();
}

void QVPhotoBaseController::viewWillAppear(bool animated) {
  // Returning to the viewer clears the busy flag, so the bar buttons act again after an editor,
  // the thumbnails or the camera.
  isIgNoreEvents_ = false;
  // The content size is set before scrolling, so the offset for the current index lies inside the
  // content.
  pager_.setScrollViewContentSize();
  updateDeleteBtnStateWithIndex(currentIndex());
  pager_.setCurrentIndex(currentIndex());
  pager_.scrollToIndex(currentIndex());
  pager_.loadBigPhoto(currentIndex());
  // Without library access the fail cover is shown; checkNoPhoto then covers an empty album.
  if (!QVAuthorization::acquire()) albumFailure();
  checkNoPhoto();
  hideDeleteBtnIfNeeded(true);
}

// ---------------------------------------------------------------- geometry

Rect QVPhotoBaseController::frameForPagingScrollView() const {
  return frameForPagingScrollView(qvOrientation_, bFullScreen_, screenWidth(), screenHeight());
}

// ---------------------------------------------------------------- pages

void QVPhotoBaseController::rebuildPager() {
  // Shows or hides the empty-album cover before the pages are laid out again for the new frame.
  checkNoPhoto();
  pager_.rebuild(frameForPagingScrollView());
}

void QVPhotoBaseController::reloadWithIndex(int index) {
  // Calling view() forces the view to load, so the pager, bars and covers exist before they are
  // used.
  if (!isViewLoaded()) view();
  if (dataSource_->isAlbumFailure()) {
    albumFailure();
    return;
  }
  // Only an entry from the thumbnails sets the finger direction, and only then is the delete
  // button's state updated here.
  if (updateFingerDirectionForThumbAndIndex(enjoyFromThumb_, index)) updateDeleteBtnStateWithIndex(index);
  rebuildPager();
  pager_.setCurrentIndex(index);
  pager_.scrollToIndex(index);
  // Reads currentIndex() back instead of using `index`, then loads the full-screen images of the
  // current page and its two neighbours.
  pager_.loadBigPhoto(currentIndex());
  pager_.loadBigPhoto(currentIndex() + 1);
  pager_.loadBigPhoto(currentIndex() - 1);
}

void QVPhotoBaseController::reloadWithIndexAndImage(int index, const kit::Image& image) {
  if (!isViewLoaded()) view();
  if (dataSource_->isAlbumFailure()) {
    albumFailure();
    return;
  }
  rebuildPager();
  // Unlike reloadWithIndex, this shows the given image directly and loads no neighbours.
  pager_.setCurrentIndexDirectlyAndImage(index, image);
  pager_.scrollToIndex(index);
}

void QVPhotoBaseController::setLableValue() { bars_.setTitle(currentIndex(), dataSource_->numberOfPhotos()); }

std::string QVPhotoBaseController::title() const { return bars_.title(); }

bool QVPhotoBaseController::checkNoPhoto() {
  // An empty album hides the delete button and uncovers the empty-album view, then returns true.
  if (dataSource_->numberOfPhotos() == 0) {
    hideDeleteBtnIfNeeded(true);
    bgView_->setHidden(false);
    return true;
  }
  bgView_->setHidden(true);
  return false;
}

// ---------------------------------------------------------------- paging by the user

void QVPhotoBaseController::scrollViewWillBeginDragging(kit::ScrollView&) {
  // Marks a user drag until it ends without coasting or the coasting stops. The delete button
  // takes no taps meanwhile.
  scrollBeginDrag_ = true;
  deleter_.button()->setUserInteractionEnabled(false);
  // When the root pager may take the drag, the root is told a scroll is under way.
  if (superScrollShouldDrag())
    if (auto root = qvRootController()) root->updateScrollState(true);
}

void QVPhotoBaseController::scrollViewDidScroll(kit::ScrollView& scroll) {
  double width = scroll.bounds().width();
  // A zero width would divide by zero, so nothing changes.
  if (width <= 0) return;
  // The next photo becomes current 100 points before its page is in place.
  int index = int(std::floor((scroll.contentOffset().x + 100) / width));
  // Any drag by the user ends the state of having entered from the thumbnails.
  if (scroll.isDragging()) enjoyFromThumb_ = false;
  // Offsets below -100 give negative indexes, which are ignored.
  if (index != currentIndex() && index >= 0) {
    pager_.setCurrentIndex(index);
    // A page reached while the paging view still coasts from the user's drag counts.
    if (scrollBeginDrag_) updateFingerDirection(currentIndex());
  }
}

void QVPhotoBaseController::scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) {
  if (!willDecelerate) {
    // Nothing coasts: the drag ends here, and so does the delete button's pause.
    scrollBeginDrag_ = false;
    deleter_.button()->setUserInteractionEnabled(true);
  }
  // Called at the end of every drag, whether or not the view coasts.
  changeCameraDeviceWhenScroll();
}

void QVPhotoBaseController::changeCameraDeviceWhenScroll() {
  // Only acts in full screen. With 10 photos, ending a drag on index 9 starts the camera, on index
  // 8 stops it, and on any other index does nothing.
  if (!bFullScreen_) return;
  auto root = qvRootController();
  if (!root) return;
  if (currentIndex() == photoCount() - 1) root->startCameraDevice();
  else if (currentIndex() == photoCount() - 2) root->stopCameraDevice();
}

void QVPhotoBaseController::scrollViewDidEndDecelerating(kit::ScrollView&) {
  // Coasting has stopped: the delete button takes taps again and reflects the new current photo,
  // and the photo and its neighbours get full-screen images.
  scrollBeginDrag_ = false;
  deleter_.button()->setUserInteractionEnabled(true);
  updateDeleteBtnStateWithIndex(currentIndex());
  pager_.loadBigPhoto(currentIndex());
  pager_.loadBigPhoto(currentIndex() + 1);
  pager_.loadBigPhoto(currentIndex() - 1);
}

// ---------------------------------------------------------------- full screen

Rect QVPhotoBaseController::getAnimationFrameByFullScreenAndImageRate(bool fullScreen, double rate) const {
  return animationFrame(fullScreen, rate, qvOrientation_, screenWidth(), screenHeight());
}

bool QVPhotoBaseController::checkIsFullScreenRate(double rate) const {
  return isFullScreenRate(rate, qvOrientation_, screenHeight());
}

AffineTransform QVPhotoBaseController::getFullScreenAnimationTransform() const {
  return fullScreenAnimationTransform(qvOrientation_);
}

void QVPhotoBaseController::changeFullScreen() {
  auto page = pageAt(currentIndex());
  // A zoomed page or a running toggle ignores the tap.
  if (page && page->isZoomed()) return;
  if (isFullScreenAnimationing_) return;
  isFullScreenAnimationing_ = true;
  // The mode flips before the animation, so the reload below lays the pager out with the new
  // mode's frame.
  bFullScreen_ = !bFullScreen_;
  if (bFullScreen_) {
    // Entering full screen closes the share bar at once; leaving it hides the delete button.
    share_.setButtonOpen(false);
    share_.closeAtOnce();
  } else {
    hideDeleteBtnIfNeeded(true);
  }
  animationFullScreenAndIndex(bFullScreen_, currentIndex());
  reloadWithIndex(currentIndex());
  // Keeps the current page in view in the resized pager: index 3 at a width of 320 gives an offset
  // of 960.
  scrollView()->setContentOffset({scrollView()->bounds().width() * currentIndex(), 0});
}

void QVPhotoBaseController::doStopCameraWhenFullScreen(bool fullScreen) {
  // The target is full screen, so nothing is stopped; only a change to bars mode stops the camera.
  if (fullScreen) return;
  if (auto root = qvRootController()) root->stopCameraDevice();
}

QVPhotoBaseController::PageSnapshot QVPhotoBaseController::snapshotPage(const std::shared_ptr<QVPhotoView>& page,
                                                                      bool fullScreen) {
  // A missing page gives an empty image and a rate of 1.
  kit::Image image = page ? page->getImage() : kit::Image();
  const bool fill = page && page->isFillMode();
  auto snapshot = std::make_shared<kit::ImageView>(image);
  snapshot->setContentMode(kit::ContentMode::ScaleAspectFit);
  snapshot->setBackgroundColor(kit::Color::clear());
  view()->addSubview(snapshot);
  // The pager hides while the snapshot stands in for it; the animation's completion shows the
  // pager again.
  scrollView()->setHidden(true);

  kit::Size size = image.size();
  // The rate is width over height: 960 x 720 gives 1.333. A zero height falls back to 1.
  const double rate = !image.isEmpty() && size.height > 0 ? size.width / size.height : 1;
  Rect a = getAnimationFrameByFullScreenAndImageRate(fullScreen, rate);
  snapshot->setTransform(getFullScreenAnimationTransform());
  // Full screen, a fitted picture spans the whole width.
  setTurnedFrame(*snapshot, fullScreen && !fill ? Rect(0, a.y(), 320, a.height()) : a);
  return {std::move(snapshot), rate};
}

void QVPhotoBaseController::animationFullScreenAndIndex(bool fullScreen, int index) {
  doStopCameraWhenFullScreen(fullScreen);
  auto page = pageAt(index);
  // A page zoomed away from scale 1 gets no animation, and the running flag is cleared so later
  // taps act.
  if (page && page->zoomScale() != 1) {
    isFullScreenAnimationing_ = false;
    return;
  }
  // The bars are unhidden first so they can be seen sliding.
  bars_.setHidden(false);
  hints_.clear();

  // The snapshot starts where the picture stands in the mode being left, and the animation moves
  // it to the new mode's frame.
  const PageSnapshot shot = snapshotPage(page, !fullScreen);
  const auto& snapshot = shot.view;
  Rect to = getAnimationFrameByFullScreenAndImageRate(fullScreen, shot.rate);

  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kFullScreenAnimationDuration, 0, 0,
      [&] {
        setTurnedFrame(*snapshot, to);
        bars_.setShown(!fullScreen);
      },
      [weak, snapshot, fullScreen](bool) {
        snapshot->removeFromSuperview();
        auto strong = weak.lock();
        if (!strong) return;
        auto& viewer = static_cast<QVPhotoBaseController&>(*strong);
        viewer.scrollView()->setHidden(false);
        if (fullScreen) {
          // In full screen the delete button shows, the bars (now off the screen) are hidden and
          // the hints go; in bars mode the hints return.
          viewer.hideDeleteBtnIfNeeded(false);
          viewer.bars_.setHidden(true);
          viewer.removeNotifyTips();
        } else {
          viewer.addNotifyTips();
        }
        // Cleared last, so a tap during the animation is ignored.
        viewer.isFullScreenAnimationing_ = false;
      });
}

void QVPhotoBaseController::changeToFullScreen() {
  if (!isViewLoaded()) view();
  // Any open delete confirmation is dismissed first.
  deleter_.dismissAlert();
  if (dataSource_->isAlbumFailure()) {
    // When the album fails, the viewer does not enter full screen: the top bar and shadow are put
    // at their shown places, where the fail cover's top bar lies.
    bars_.top()->setTransform(QVPhotoBars::topBarShown());
    bars_.shadow()->setTransform(QVPhotoBars::shadowShown());
    return;
  }
  bFullScreen_ = true;
  hideDeleteBtnIfNeeded(false);
  // The three bars go off the screen and are hidden with no animation.
  for (kit::View* bar : {(kit::View*)bars_.tool().get(), (kit::View*)bars_.top().get(),
                         (kit::View*)bars_.shadow().get()}) {
    bar->setTransform(AffineTransform::identity());
    bar->setHidden(true);
  }
  if (isShareControlOpen()) doSharePress();
}

// ---------------------------------------------------------------- bubble hints

void QVPhotoBaseController::addNotifyTips() {
  // No hints are shown for an empty album.
  if (dataSource_->numberOfPhotos() == 0) return;
  // The hints stand just above the tool bar: a 480-point screen with a 49-point bar gives 431.
  hints_.show(*view(), screenHeight() - bars_.tool()->bounds().height());
}

void QVPhotoBaseController::removeNotifyTips() { hints_.clear(); }

// ---------------------------------------------------------------- bar buttons

void QVPhotoBaseController::goToAlbum() {
  // The busy flag stays set after the push, until viewWillAppear or disableIgnore clears it.
  // Without a root navigation nothing happens and the flag is left as it was.
  if (isIgNoreEvents_) return;
  auto root = qvRootController();
  if (!root || !root->getRootNavigation()) return;
  isIgNoreEvents_ = true;
  Statistics::instance().getStatRecorderByID(kThumbsPageCounter)->addCount();
  auto thumbs = std::make_shared<QVThumbsRootViewController>(lastThumbsOffsetY_);
  thumbs->setParentViewer(self());
  thumbs->setQvRootController(qvRootController_);
  thumbs->setDataSource(dataSource_);
  // An album without a name gives the thumbnails an empty name.
  thumbs->setAlbumName(dataSource_->getCurrentAlbumName().value_or(""));
  auto animation = QVNavigationAnimation::animationWithNavigation(root->getRootNavigation());
  animation->setType(QVNavigationAnimation::kTypePush);
  animation->setDirection(2);
  animation->pushViewControllerAndImage(thumbs, {});
  if (isShareControlOpen()) switchShareControl(false);
}

void QVPhotoBaseController::btnbackToCamera() {
  if (isIgNoreEvents_) return;
  isIgNoreEvents_ = true;
  // The next thumbnails page opens at its last rows. The busy flag is set even if no root is left
  // to act.
  lastThumbsOffsetY_ = kThumbsBottomMarker;
  if (auto root = qvRootController()) root->qvBackToCamera();
}

void QVPhotoBaseController::editImage() {
  if (isIgNoreEvents_) return;
  // The tip setting is stored before the index check, so it is set even when there is no photo to
  // edit.
  QVSettingManager::set(setting::kEditPhotoTips, true);
  if (currentIndex() < 0 || currentIndex() >= photoCount()) return;
  isIgNoreEvents_ = true;
  kit::Image image = formatImageForEdit(dataSource_->imageAtIndex(currentIndex()));
  // These are the shown places the bars return to once the editor is pushed.
  AffineTransform toolShown = bars_.tool()->transform(), topShown = bars_.top()->transform();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  const bool shareOpen = isShareControlOpen();
  PhotoShareControl* shareBar = share_.bar();
  // An open share bar takes no touches while the bars and share bar fade out; otherwise the two
  // bars slide off the screen.
  if (shareOpen) shareBar->setUserInteractionEnabled(false);
  kit::ViewAnimation::animate(
      0.4, 0, kit::ViewAnimationOptionAllowUserInteraction,
      [&] {
        if (shareOpen) {
          for (kit::View* bar : {(kit::View*)bars_.tool().get(), (kit::View*)bars_.top().get(),
                                 (kit::View*)shareBar})
            bar->setAlpha(0);
          return;
        }
        bars_.tool()->setTransform(AffineTransform::identity());
        bars_.top()->setTransform(AffineTransform::identity());
      },
      [weak, image, toolShown, topShown](bool) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& viewer = static_cast<QVPhotoBaseController&>(*strong);
        // The bars are restored to the shown places and full alpha right after the push.
        // popAnimation's slideBack later starts from these places.
        viewer.pushPhotoEditor(image);
        viewer.bars_.tool()->setTransform(toolShown);
        viewer.bars_.top()->setTransform(topShown);
        viewer.bars_.tool()->setAlpha(1);
        viewer.bars_.top()->setAlpha(1);
        if (PhotoShareControl* bar = viewer.share_.bar()) {
          bar->setUserInteractionEnabled(true);
          bar->setAlpha(1);
        }
        viewer.share_.closeAtOnce();
        viewer.share_.setButtonOpen(false);
        if (auto page = viewer.pageAt(viewer.currentIndex())) page->turnOffZoom();
        // The busy flag clears only when the animation completes and the viewer still exists.
        viewer.isIgNoreEvents_ = false;
      });
}

void QVPhotoBaseController::btnPuzzlePressed() {
  if (isIgNoreEvents_) return;
  Statistics::instance().getStatRecorderByID(kCollageCounter)->addCount();
  isIgNoreEvents_ = true;
  QVSettingManager::set(setting::kPuzzleTips, true);
  // pushCollagePicker clears the busy flag itself when the picker cannot open.
  pushCollagePicker();
  if (isShareControlOpen()) switchShareControl(false);
}

// ---------------------------------------------------------------- album callbacks

void QVPhotoBaseController::albumDataReady() {
  onMain([](QVPhotoBaseController& viewer) {
    // Taken before the reload; an empty album gives -1.
    int last = viewer.dataSource_->numberOfPhotos() - 1;
    viewer.enableFailView(false);
    viewer.changeToFullScreen();
    // The delete button is placed for the last photo in the current orientation, then the last
    // photo is shown.
    viewer.updateDeleteBtnWithOrientationAndIndex(viewer.qvOrientation_, last);
    viewer.reloadWithIndex(last);
  });
}

void QVPhotoBaseController::reloadWithIndexOnMain(int index) {
  // After a library change, the next thumbnails page opens at its last rows.
  lastThumbsOffsetY_ = kThumbsBottomMarker;
  reloadWithIndex(index);
  // The delete button is shown and placed only when the album has photos.
  if (!checkNoPhoto()) {
    hideDeleteBtnIfNeeded(false);
    updateDeleteBtnWithOrientationAndIndex(qvOrientation_, currentIndex());
  }
}

void QVPhotoBaseController::ablumLibraryChanged() {
  onMain([](QVPhotoBaseController& viewer) {
    if (!viewer.isViewLoaded()) viewer.view();
    int count = viewer.dataSource_->numberOfPhotos();
    int type = viewer.albumReloadType_;
    // Type 3 reloads to the newest photo once and leaves type 1, so the next change stays on the
    // current photo.
    if (type == 3) {
      viewer.albumReloadType_ = 1;
      type = 0;
    }
    if (type == 2) {
      // A change caused by a delete is handed to the delete flow instead of reloading here.
      viewer.deleter_.deleteWentThrough();
    } else if (type == 1) {
      viewer.reloadWithIndexOnMain(viewer.currentIndex());
    } else {
      viewer.reloadWithIndexOnMain(count - 1);
    }
  });
}

void QVPhotoBaseController::albumFailure() {
  onMain([](QVPhotoBaseController& viewer) {
    // The failure is not caused by missing access, so it is logged and the fail cover is hidden.
    if (QVAuthorization::acquire()) {
      KIT_LOGE("albumFailure data  error   but QVAuthorization is OK");
      viewer.enableFailView(false);
    } else {
      viewer.enableFailView(true);
    }
  });
}

void QVPhotoBaseController::enableFailView(bool show) {
  if (!isViewLoaded()) view();
  if (show) {
    scrollView()->setScrollEnabled(false);
    // The full-screen guide is made only on the first show and placed at the screen centre. Index
    // 0 puts it under the cover's top bar.
    if (!failGuide_) {
      failGuide_ = QVViewFactory::createAuthorizedGuide();
      failGuide_->setCenter({screenWidth() / 2, screenHeight() / 2});
      failView_->insertSubview(failGuide_, 0);
    }
    failView_->setHidden(false);
    hideDeleteBtnIfNeeded(true);
  } else {
    hideDeleteBtnIfNeeded(false);
    scrollView()->setScrollEnabled(true);
    failView_->setHidden(true);
  }
}

bool QVPhotoBaseController::superScrollShouldDrag() {
  // Without access, the root pager always takes the drag.
  if (!QVAuthorization::acquire()) return true;
  int count = dataSource_->numberOfPhotos();
  bool system = dataSource_->isCurrentSystemAlbum();
  if (system && count == 0) return true;
  if (!system) return false;
  // In the system album the root pager takes the drag only on the last two photos: with 10 photos,
  // on index 9 or 8. In other albums it never does.
  return currentIndex() == count - 1 || currentIndex() == count - 2;
}

// ---------------------------------------------------------------- delete

void QVPhotoBaseController::updateFingerDirection(int index) {
  // Before the last photo the direction is right when the index did not grow and is above 0: from
  // 5 to 4 gives right, from 3 to 4 does not. The last photo always gives right.
  if (index < photoCount() - 1) fingerDirectionRight_ = prePhotoIndex_ >= currentIndex() && currentIndex() > 0;
  else if (index == photoCount() - 1) fingerDirectionRight_ = true;
  // Stored in every case, so the next page change compares against this index.
  prePhotoIndex_ = index;
}

bool QVPhotoBaseController::updateFingerDirectionForThumbAndIndex(bool thumb, int index) {
  // Entering from the thumbnails on the last photo, or past it, gives right; any other index gives
  // left.
  if (thumb) fingerDirectionRight_ = index >= photoCount() - 1;
  prePhotoIndex_ = index;
  // Returns `thumb`, so the caller updates the delete button only for an entry from the
  // thumbnails.
  return thumb;
}

// ---------------------------------------------------------------- editors' return

void QVPhotoBaseController::popAnimation() { doPopAnimationWhenFinish(0.4, nullptr); }

void QVPhotoBaseController::doPopAnimationWhenFinish(double duration, std::function<void()> block) {
  // The view is loaded first, so the bars exist before they slide.
  if (!isViewLoaded()) view();
  bars_.slideBack(duration, std::move(block));
}
