/*
 * Builds the root screen: a two-page horizontal pager whose page 0 holds the photo viewer and page
 * 1 the camera, under a navigation stack with the root controller at its bottom. The singleton
 * controller makes the stack, the navigator and the pager in init(), then forwards camera, album,
 * share-panel, appearance and orientation calls to the pager. The pager owns the album data, the
 * camera controller and the viewer, which is built later. At launch the camera loads at once, and
 * the viewer and album data follow on run-loop delays while touches stay blocked until the viewer
 * exists. Going to the background may cover the window with the launch picture; coming back pops
 * to the camera and lifts the cover after a delay.
 */
#include "app/root/QVRootScrollViewController.h"

#include <cmath>

#include "app/album/QVAlbumData.h"
#include "app/album/QVAlbumPickerController.h"
#include "app/album/QVPhotoRootController.h"
#include "app/album/QVThumbsViewController.h"
#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/camera/FilterCameraViewController.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVNavigationAnimation.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

// Id of the statistics counter bumped each time the pager turns from the camera page to the viewer
// page.
constexpr int kSlideToViewerCounter = 15;

// Only a photo viewer has a share panel; any other screen, or null, counts as closed.
bool sharePanelOpen(const kit::ViewController* screen) {
  auto* viewer = dynamic_cast<const QVPhotoBaseController*>(screen);
  return viewer && viewer->isShareControlOpen();
}
// Does nothing for screens that are not photo viewers.
void reloadSharePanel(kit::ViewController* screen) {
  if (auto* viewer = dynamic_cast<QVPhotoBaseController*>(screen)) viewer->reloadShareButtons();
}

double screenWidth() { return QVSkinFactory::getFullScreenWidth(); }
double screenHeight() { return QVSkinFactory::getFullScreenHeight(); }

}  // namespace

// --- QVNavgation

QVNavgation::QVNavgation(kit::ViewControllerPtr root) : kit::NavigationController(std::move(root)) {
  setNavigationBarHidden(true);
}

// The root pager, photo viewers and the camera may turn to any orientation but upside down; any
// other screen on top of the stack stays portrait.
unsigned QVNavgation::supportedInterfaceOrientations() const {
  kit::ViewController* top = topViewController();
  if (dynamic_cast<QVRootScrollViewController*>(top) || dynamic_cast<QVPhotoBaseController*>(top) ||
      dynamic_cast<FilterCameraViewController*>(top))
    return kit::InterfaceOrientationMaskAllButUpsideDown;
  return kit::InterfaceOrientationMaskPortrait;
}

// --- QVRootScrollView

QVRootScrollView::QVRootScrollView(const kit::Rect& frame, QVRootScrollViewController* root)
    : kit::ScrollView(kit::Rect(frame.x() - kPageMargin, frame.y(), frame.width() + 2 * kPageMargin,
                                frame.height())),
      root_(root) {
  // The frame above is widened by kPageMargin on each side, so each paged step is one screen plus
  // two margins and the pages have a gap between them. For example, with screen width 320 the
  // pager starts at x = -kPageMargin and is 320 + 2·kPageMargin wide.
  setPagingEnabled(true);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setDelegate(this);
  setUserInteractionEnabled(true);
  // Touches reach the pages at once and are cancelled if a scroll starts;
  // touchesShouldCancelInContentView decides which touches may be taken over.
  setDelaysContentTouches(false);
  setCanCancelContentTouches(true);
  setBounces(false);
  setDirectionalLockEnabled(true);
  setContentMode(kit::ContentMode::Center);
  setBackgroundColor(kit::Color::clear());
  // Runs after the frame is set: loadView sizes the content and places the camera from these
  // bounds.
  loadView();
  // Starts at code 1, the same fallback checkToChangeRotation uses for codes outside 1 to 4.
  qvCurrentOrientation_ = 1;
}

// Cancels delayed loads still pending under this view's tag. It ends the touch block if the viewer
// was never built to end it.
QVRootScrollView::~QVRootScrollView() {
  kit::RunLoop::main().cancelAll(this);
  if (ignoringTouches_) kit::Application::shared().endIgnoringInteractionEvents();
}

void QVRootScrollView::loadView() {
  // Nothing may be touched until the viewer page exists (delayed load 1).
  kit::Application::shared().beginIgnoringInteractionEvents();
  // The flag pairs this begin with a single end, either when the viewer is attached or in the
  // destructor.
  ignoringTouches_ = true;
  // Two pages wide; the bounds already include both margins.
  setContentSize(kit::Size{2 * bounds().width(), screenHeight()});
  albumData_ = std::make_shared<QVAlbumData>();

  cameraController_ = FilterCameraViewController::getInstance();
  cameraController_->setNavigator(root_->navigator());
  cameraController_->init();
  kit::ViewPtr cameraView = cameraController_->view();
  // The camera sits on page 1: one pager width in, plus the margin that the widened frame added.
  cameraView->setFrame(kit::Rect(bounds().width() + kPageMargin, 0, screenWidth(), screenHeight()));
  addSubview(cameraView);
  cameraController_->setQVControlDelegate(
      std::static_pointer_cast<QVRootScrollViewController>(root_->shared_from_this()));
  cameraController_->setAlbumData(albumData_);
  cameraView->setUserInteractionEnabled(true);

  // Starts on the camera page, scrolled one pager width in.
  currentPage_ = 1;
  setContentOffset(kit::Point{bounds().width(), 0});
}

// Asked for once; later calls return here. Both steps carry this view as their tag so the
// destructor can cancel them.
void QVRootScrollView::loadDelayedView() {
  if (delayedLoadAsked_) return;
  delayedLoadAsked_ = true;
  kit::RunLoop::main().after(kDelayedLoad1, [this] { loadDelayedView1(); }, this);
  kit::RunLoop::main().after(kDelayedLoad2, [this] { loadDelayedView2(); }, this);
}

void QVRootScrollView::loadDelayedView1() {
  // Runs once; a viewer already built is kept.
  if (photoController_) return;
  // The album data is not started yet: the viewer opens on no photo (index -1) and shows
  // the newest one when the albums are ready.
  photoController_ =
      std::make_shared<QVPhotoRootController>(albumData_, albumData_->numberOfPhotos() - 1);
  photoController_->setNavigator(root_->navigator());
  // The viewer's view is attached on a later main-queue turn. resetViews lays out both pages with
  // it in place, and only then are touches let through.
  kit::MainQueue::async([this] {
    photoController_->setQvRootController(
        std::static_pointer_cast<QVRootScrollViewController>(root_->shared_from_this()));
    kit::ViewPtr viewerView = photoController_->view();
    addSubview(viewerView);
    viewerView->setUserInteractionEnabled(true);
    resetViews();
    // Guarded so the end matches the single begin from loadView.
    if (ignoringTouches_) {
      ignoringTouches_ = false;
      kit::Application::shared().endIgnoringInteractionEvents();
    }
  });
}

// Runs on the second delay. The album data gets the root controller before any albums are read.
void QVRootScrollView::loadDelayedView2() {
  albumData_->initwithRootDelegate(
      std::static_pointer_cast<QVRootScrollViewController>(root_->shared_from_this()));
  // The photo library is not read at start until the user has opened the album once.
  if (QVSettingManager::get(setting::kClickedAlbum)) albumData_->initAlbums();
}

// Finds the page the offset has come to rest on and switches only when it differs from
// currentPage_. For example, at width w and offset 0.9w, floor((0.9w + kPageThreshold) / w) is 1
// whenever kPageThreshold is at least 0.1w, so a nearly finished swipe counts as reaching the
// camera page.
void QVRootScrollView::settle() {
  double width = bounds().width();
  // A zero width before layout would divide by zero.
  if (width <= 0) return;
  int page = int(std::floor((contentOffset().x + kPageThreshold) / width));
  if (page == currentPage_) return;
  // With two pages, any page other than the current one is the other page, so changePage's toggle
  // lands on it and snaps the offset there.
  changePage();
  if (isCameraPage()) {
    backToCameraAction();
  } else {
    // Preloads the large images of the two newest photos for the viewer being entered. With one
    // photo the second index is -1; with none, both indices are negative.
    if (photoController_) {
      int count = albumData_->numberOfPhotos();
      photoController_->loadBigPhoto(count - 1);
      photoController_->loadBigPhoto(count - 2);
    }
    cameraStopAction();
  }
}

void QVRootScrollView::scrollViewDidEndDecelerating(kit::ScrollView&) { settle(); }

// A drag that stops without momentum settles here; otherwise the end of the deceleration settles
// it.
void QVRootScrollView::scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) {
  if (!willDecelerate) settle();
}

// Toggles between the pages, sends the camera its leaving or entering appearance calls, and sets
// the viewer's album reload type: 1 on the viewer page, 0 on the camera page. The offset is
// snapped to the new page even outside a scroll, as qvBackToCamera relies on.
void QVRootScrollView::changePage() {
  if (currentPage_ == 1) {
    Statistics::instance().getStatRecorderByID(kSlideToViewerCounter)->addCount();
    currentPage_ = 0;
    if (photoController_) photoController_->changeScrolltoPhoto();
    cameraController_->beginAppearanceTransition(false, true);
    cameraController_->endAppearanceTransition();
    // Records once that the user has slid to the photos.
    if (!QVSettingManager::get(setting::kSlideToPhotoTips))
      QVSettingManager::set(setting::kSlideToPhotoTips, true);
    if (photoController_) photoController_->setAlbumReloadType(1);
  } else {
    currentPage_ = 1;
    if (photoController_) photoController_->changeScrollfromPhoto();
    cameraController_->beginAppearanceTransition(true, true);
    cameraController_->endAppearanceTransition();
    if (photoController_) photoController_->setAlbumReloadType(0);
  }
  setContentOffset(kit::Point{bounds().width() * currentPage_, contentOffset().y});
}

// Decides at each touch start whether the pager may scroll: on the viewer page the viewer decides,
// and on the camera page the saved album-opened flag does. The touch itself always begins.
bool QVRootScrollView::touchesShouldBegin(const kit::TouchList& touches, const kit::Event&, kit::View*) {
  if (currentPage_ == 0) {
    if (photoController_) setScrollEnabled(photoController_->superScrollShouldDrag());
  } else {
    cameraController_->checkCanBeDragged(touches);
    // Before the user has opened the album once from the camera, the camera cannot be
    // swiped away.
    setScrollEnabled(QVSettingManager::get(setting::kClickedAlbum));
  }
  return true;
}

// On the viewer page the pager may always take over a touch for scrolling; on the camera page it
// may only while the camera is not taking touches.
bool QVRootScrollView::touchesShouldCancelInContentView(kit::View*) {
  if (!isCameraPage()) return true;
  return !cameraController_->canResponseTouches();
}

// Pins the root view to the origin and places each page one margin inside its slot, one screen
// wide, since the pager bounds include both margins. Then it forwards the appearance to the
// current page.
void QVRootScrollView::viewDidAppear(bool animated) {
  kit::View* rootView = root_->view().get();
  rootView->setFrame(kit::Rect(kit::Point{0, 0}, rootView->frame().size));
  double w = bounds().width(), h = bounds().height();
  if (photoController_) photoController_->view()->setFrame(kit::Rect(kPageMargin, 0, w - 2 * kPageMargin, h));
  cameraController_->view()->setFrame(kit::Rect(w + kPageMargin, 0, w - 2 * kPageMargin, h));
  forwardAppearance(true, animated);
  forwardAppearanceEnd();
}

// Only the visible page hears appearance calls: the camera on page 1, the viewer on page 0, or no
// page while the viewer is not built.
void QVRootScrollView::forwardAppearance(bool appearing, bool animated) {
  kit::ViewController* page = currentPage_ != 0 ? static_cast<kit::ViewController*>(cameraController_.get())
                                                 : photoController_.get();
  if (page) page->beginAppearanceTransition(appearing, animated);
}

void QVRootScrollView::forwardAppearanceEnd() {
  kit::ViewController* page = currentPage_ != 0 ? static_cast<kit::ViewController*>(cameraController_.get())
                                                 : photoController_.get();
  if (page) page->endAppearanceTransition();
}

void QVRootScrollView::qvOrientationChanged(int orientation) {
  qvCurrentOrientation_ = orientation;
  resetViews();
}

void QVRootScrollView::resetViews() {
  // The window of this platform never turns the interface, so the counter-turn that
  // keeps both pages upright while the interface is in landscape is no turn at all:
  // both pages keep the portrait layout, and the viewer turns its photos itself.
  int code = qvCurrentOrientation_;
  // Codes outside 1 to 4 leave the layout alone and only reach the viewer below.
  if (code >= 1 && code <= 4) {
    double w = screenWidth(), h = screenHeight();
    kit::View* rootView = root_->view().get();
    rootView->setFrame(kit::Rect(0, 0, w, h));
    // The same widened frame as at construction, recomputed from the current screen size.
    setFrame(kit::Rect(-kPageMargin, 0, w + 2 * kPageMargin, h));
    double pageWidth = frame().width();
    setContentSize(kit::Size{2 * pageWidth, frame().height()});
    if (photoController_) {
      photoController_->view()->setTransform(kit::AffineTransform());
      photoController_->view()->setFrame(kit::Rect(kPageMargin, 0, w, h));
    }
    cameraController_->view()->setTransform(kit::AffineTransform());
    cameraController_->view()->setFrame(kit::Rect(pageWidth + kPageMargin, 0, w, h));
    // Keeps the current page in view after the sizes change.
    setContentOffset(kit::Point{pageWidth * currentPage_, 0});
  }
  // The viewer gets the code and whether it is the visible page.
  if (photoController_) photoController_->changeOrientationViewWithShow(code, currentPage_ == 0);
}

// Logs the library's shape: type 0 when the albums first load and 1 on a change, with the group
// count and the system album's photo count (0 when there is no system album).
void QVRootScrollView::recordAlbumLibrary(int type) {
  auto album = albumData_->sysAssetGroup();
  int photos = album ? album->numberOfAssets() : 0;
  Statistics::instance().addActionRecorder(
      AlbumLibrayRecord(type, int(albumData_->assetGroups().size()), photos));
}

void QVRootScrollView::albumDataReady() {
  recordAlbumLibrary(0);
  if (photoController_) photoController_->albumDataReady();
}

void QVRootScrollView::ablumLibraryChanged() {
  recordAlbumLibrary(1);
  if (photoController_) photoController_->ablumLibraryChanged();
}

void QVRootScrollView::albumFailure() {
  if (photoController_) photoController_->albumFailure();
}

bool QVRootScrollView::isAlbumFailure() const { return albumData_->albumFail(); }

// True only while the viewer page is shown, the viewer is built and its share panel is open.
bool QVRootScrollView::isShareControlOn() const {
  return currentPage_ == 0 && photoController_ && sharePanelOpen(photoController_.get());
}

void QVRootScrollView::checkShareControlStatus() {
  if (photoController_) reloadSharePanel(photoController_.get());
}

void QVRootScrollView::locationStatusChangedTo(bool granted) {
  albumData_->locationStatusChangedTo(granted);
}

// Returns to the camera from a pushed screen with an animation. On the camera page the stack pops
// with a reveal and the camera is told to return. On the viewer page the pop uses a push animation
// and the pager turns to the camera. Either way, backToCameraAction then resets the album group
// and the viewer.
void QVRootScrollView::qvBackToCamera() {
  // Read before changePage can flip it.
  int page = currentPage_;
  kit::NavigationController* navigation = root_->getRootNavigation();
  if (page == 1) {
    auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
    animation->setType(QVNavigationAnimation::kTypeReveal);
    animation->setDirection(0);
    animation->popToRootViewControllerWithImage({});
    setScrollEnabled(true);
    cameraController_->backToCamera();
  } else {
    auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
    animation->setType(QVNavigationAnimation::kTypePush);
    animation->setDirection(3);
    animation->popToRootViewControllerWithImage({});
    changePage();
  }
  backToCameraAction();
}

// The same return without animation, used when the program comes back to the foreground.
void QVRootScrollView::qvBackToCameraByHome() {
  int page = currentPage_;
  root_->getRootNavigation()->popToRootViewControllerAnimated(false);
  if (page == 1) {
    setScrollEnabled(true);
    cameraController_->backToCamera();
  } else {
    changePage();
  }
  backToCameraAction();
}

// Switches the album data back to the system album when there is one, shows the newest photo in
// the viewer and unlocks paging.
void QVRootScrollView::backToCameraAction() {
  if (auto system = albumData_->getSystemAlbum()) albumData_->changeCurrentGroup(system);
  if (photoController_) showNewestInViewer();
  setScrollEnabled(true);
}

// The newest photo is the last index; with no photos it is -1 and is passed on as is.
void QVRootScrollView::showNewestInViewer() {
  int newest = albumData_->numberOfPhotos() - 1;
  photoController_->changeToFullScreen();
  photoController_->updateDeleteBtnWithOrientationAndIndex(photoController_->orientation(), newest);
  photoController_->reloadWithIndex(newest);
}

// A skin change keeps the pager transparent.
void QVRootScrollView::updateSkin() { setBackgroundColor(kit::Color::clear()); }

// --- QVRootScrollViewController

namespace {
// Holds the single root controller, made on first use.
std::shared_ptr<QVRootScrollViewController>& rootInstance() {
  static std::shared_ptr<QVRootScrollViewController> instance;
  return instance;
}
}  // namespace

// Makes and initialises the singleton on the first call. init needs shared_from_this, which cannot
// work inside the constructor, so it runs here once the shared pointer exists.
std::shared_ptr<QVRootScrollViewController> QVRootScrollViewController::defaultQVRootScrollView() {
  auto& instance = rootInstance();
  if (!instance) {
    instance = std::make_shared<QVRootScrollViewController>();
    instance->init();
  }
  return instance;
}

// Lifts any cover and detaches the views before the instance is dropped, then clears the shared
// camera as well, so a test starts from nothing.
void QVRootScrollViewController::resetForTesting() {
  auto& instance = rootInstance();
  if (instance) {
    instance->removeCover();
    // The stack holds the root controller: let go of both.
    if (instance->navigation_) {
      instance->navigation_->view()->removeFromSuperview();
      instance->navigation_.reset();
    }
    if (instance->scrollView_) instance->scrollView_->removeFromSuperview();
  }
  instance.reset();
  FilterCameraViewController::resetForTesting();
}

QVRootScrollViewController::QVRootScrollViewController() = default;

// Cancels the cover removal and delayed album-ready calls scheduled under this controller's tag.
QVRootScrollViewController::~QVRootScrollViewController() { kit::RunLoop::main().cancelAll(this); }

// Must run after the controller is owned by a shared pointer, since the stack takes
// shared_from_this.
void QVRootScrollViewController::init() {
  navigation_ = std::make_shared<QVNavgation>(shared_from_this());
  navigation_->setNavigationBarHidden(true);
  // Made before the pages, which get it as they are made.
  navigator_ = std::make_shared<QVRootNavigator>(*this);
  // The pager is built from the root view's full-screen frame and widens it by the page margins
  // itself.
  scrollView_ = std::make_shared<QVRootScrollView>(view()->frame(), this);
  view()->addSubview(scrollView_);
  // The device's turns reach the layout through the interface-rotation callbacks; the
  // code is also kept for the return from the background.
  orientationObservation_ = kit::NotificationCenter::defaultCenter().observe(
      kit::kDeviceOrientationDidChange, [this](const kit::Notification& n) {
        // Stores the raw code; checkToChangeRotation falls back to 1 for codes outside 1 to 4.
        deviceOrientation_ = int(n.userInfo[kit::kOrientationKey].toInt());
      });
}

void QVRootScrollViewController::loadView() {
  setView(std::make_shared<kit::View>(QVSkinFactory::getFullScreenBound()));
  // Its launch picture (a full screen of pixels) is decoded when the cover is first shown.
  blackView_ = std::make_shared<QVImageView>(QVSkinFactory::getFullScreenBound());
}

// Null until init has built the pager.
FilterCameraViewController* QVRootScrollViewController::cameraController() {
  return scrollView_ ? scrollView_->cameraController() : nullptr;
}

void QVRootScrollViewController::setScrollEnabled(bool enabled) {
  if (scrollView_) scrollView_->setScrollEnabled(enabled);
}

bool QVRootScrollViewController::scrollEnabled() {
  return scrollView_ && scrollView_->isScrollEnabled();
}

// Has no effect on the camera page, where touchesShouldBegin sets paging from the album-opened
// flag at each touch.
void QVRootScrollViewController::updateScrollState(bool enabled) {
  if (scrollView_ && !scrollView_->isCameraPage()) scrollView_->setScrollEnabled(enabled);
}

void QVRootScrollViewController::loadDelayedView() {
  if (scrollView_) scrollView_->loadDelayedView();
}

void QVRootScrollViewController::qvBackToCamera() {
  if (scrollView_) scrollView_->qvBackToCamera();
}

void QVRootScrollViewController::backToCameraAction() {
  if (scrollView_) scrollView_->backToCameraAction();
  // The camera page handles this return, but the cover may be up all the same: the pager
  // was still turning to the camera page when the program went away, and the page took
  // over only meanwhile. It comes down as any return's does.
  if (cover()) removeCoverSoon();
}

// After the pager is back on the camera, the layout is refreshed for the last device orientation
// seen.
void QVRootScrollViewController::qvBackToCameraByHome() {
  if (scrollView_) scrollView_->qvBackToCameraByHome();
  checkToChangeRotation();
}

void QVRootScrollViewController::checkToChangeRotation() {
  int orientation = deviceOrientation_;
  // For example, a stored code of 0 or 6 becomes 1 before the layout is reset.
  if (orientation < 1 || orientation > 4) orientation = 1;
  qvOrientationChanged(orientation);
}

void QVRootScrollViewController::qvOrientationChanged(int orientation) {
  if (scrollView_) scrollView_->qvOrientationChanged(orientation);
}

// Reports the camera page (1) until the pager exists.
int QVRootScrollViewController::getCurrentPage() const {
  return scrollView_ ? scrollView_->getCurrentPage() : 1;
}

bool QVRootScrollViewController::isShareControlOn() const {
  return scrollView_ && scrollView_->isShareControlOn();
}

void QVRootScrollViewController::checkShareControlStatus() {
  if (scrollView_) scrollView_->checkShareControlStatus();
}

// The last controller on the stack, or null when there is no stack or it is empty. It is returned
// shared so callers can keep it alive while they pop.
kit::ViewControllerPtr QVRootScrollViewController::topController() const {
  if (!navigation_ || navigation_->viewControllers().empty()) return nullptr;
  return navigation_->viewControllers().back();
}

// --- Album callbacks

void QVRootScrollViewController::albumDataReady() {
  if (!scrollView_ || !navigation_) return;
  const auto& stack = navigation_->viewControllers();
  // With only the root on the stack, the pager hears at once. Otherwise each viewer pushed above
  // hears first, and the pager's own viewer hears only after kPushedReadyDelay, under this
  // controller's tag.
  if (stack.size() <= 1) {
    scrollView_->albumDataReady();
    return;
  }
  // Index 0 is this root controller, so the loop starts at 1.
  for (size_t i = 1; i < stack.size(); ++i) {
    if (auto* viewer = dynamic_cast<QVPhotoBaseController*>(stack[i].get())) viewer->albumDataReady();
  }
  kit::RunLoop::main().after(QVRootScrollView::kPushedReadyDelay, [this] {
    if (scrollView_) scrollView_->albumDataReady();
  }, this);
}

void QVRootScrollViewController::ablumLibraryChanged() {
  if (!scrollView_ || !navigation_) return;
  // The pager hears first, then each pushed viewer, thumbnail list or album picker.
  scrollView_->ablumLibraryChanged();
  const auto& stack = navigation_->viewControllers();
  for (size_t i = 1; i < stack.size(); ++i) {
    if (auto* viewer = dynamic_cast<QVPhotoBaseController*>(stack[i].get())) viewer->ablumLibraryChanged();
    else if (auto* thumbs = dynamic_cast<QVThumbsViewController*>(stack[i].get())) thumbs->ablumLibraryChanged();
    else if (auto* albums = dynamic_cast<QVAlbumPickerController*>(stack[i].get())) albums->ablumLibraryChanged();
  }
}

void QVRootScrollViewController::albumFailure() {
  if (!scrollView_ || !navigation_) return;
  scrollView_->albumFailure();
  const auto& stack = navigation_->viewControllers();
  for (size_t i = 1; i < stack.size(); ++i) {
    if (auto* viewer = dynamic_cast<QVPhotoBaseController*>(stack[i].get())) viewer->albumFailure();
  }
}

bool QVRootScrollViewController::isAlbumFailure() { return scrollView_ && scrollView_->isAlbumFailure(); }

QVPhotoRootController* QVRootScrollViewController::getPhotoScrollController() {
  return scrollView_ ? scrollView_->getPhotoScrollController() : nullptr;
}

void QVRootScrollViewController::locationStatusChangedTo(bool granted) {
  if (scrollView_) scrollView_->locationStatusChangedTo(granted);
}

void QVRootScrollViewController::startCameraDevice() {
  if (auto* camera = cameraController()) camera->startCamera();
}

void QVRootScrollViewController::stopCameraDevice() {
  if (auto* camera = cameraController()) camera->stopCamera();
}

// --- Background cover and return

bool QVRootScrollViewController::isAlbumScreen(kit::ViewController* top, bool rootIncluded) {
  // Album screens are photo viewers, thumbnail roots and album pickers, plus the root pager itself
  // when rootIncluded is set.
  return (rootIncluded && dynamic_cast<QVRootScrollViewController*>(top)) ||
         dynamic_cast<QVPhotoBaseController*>(top) || dynamic_cast<QVThumbsRootViewController*>(top) ||
         dynamic_cast<QVAlbumPickerController*>(top);
}

// The cover counts as shown only while the image view is in a view hierarchy.
kit::View* QVRootScrollViewController::cover() const {
  return blackView_ && blackView_->superview() ? blackView_.get() : nullptr;
}

void QVRootScrollViewController::removeCover() {
  // A pending delayed removal is cancelled first, so it cannot later take down a cover added after
  // this call.
  if (coverRemoval_) kit::RunLoop::main().cancel(coverRemoval_);
  coverRemoval_ = 0;
  if (blackView_) blackView_->removeFromSuperview();
}

// On going to the background, covers the window with the launch picture when an album screen or
// the root pager is on top, unless its share panel is open. For example, a pushed viewer with its
// panel closed gets the cover, while the same viewer with the panel open gets none.
void QVRootScrollViewController::qvDidBackGroud() {
  kit::ViewControllerPtr held = topController();
  kit::ViewController* top = held.get();
  if (top == this && isShareControlOn()) return;
  if (dynamic_cast<QVPhotoBaseController*>(top) && sharePanelOpen(top)) return;
  if (!isAlbumScreen(top, true)) return;
  removeCover();
  // Hides the last screen while the program is away.
  if (!qvwindow_) return;
  // The picture is loaded once and reused; the taller-screen file is chosen when the screen is
  // over 480 points high.
  if (blackView_->image().isEmpty()) {
    const char* image = screenHeight() > 480 ? "Default-568h@2x.png" : "Default.png";
    blackView_->setImage(QVSkinFactory::getResourceDefaultImage(image));
  }
  qvwindow_->addSubview(blackView_);
}

// On return, a return from another app is first brought back to the camera. An open share panel is
// then left in place and refreshed; otherwise an album screen on top is popped back to the camera,
// and the cover is lifted after kCoverRemovalDelay. Every check uses the top screen as it was on
// entry.
void QVRootScrollViewController::qvWillForeGround() {
  // Taken once at the start, and kept alive while the steps below pop it.
  kit::ViewControllerPtr held = topController();
  kit::ViewController* top = held.get();
  FilterCameraViewController* camera = cameraController();
  // A return from another app goes to the camera, with the cover removed at once rather than after
  // the delay.
  if (camera && camera->fromOhterApp()) {
    qvBackToCameraByHome();
    removeCover();
  }
  if (dynamic_cast<QVPhotoBaseController*>(top) && sharePanelOpen(top)) {
    reloadSharePanel(top);
    return;
  }
  if (top == this && isShareControlOn()) {
    checkShareControlStatus();
    return;
  }
  // Screens outside isAlbumScreen stay where they were.
  if (isAlbumScreen(top, true)) {
    qvBackToCameraByHome();
    removeCoverSoon();
  }
}

// Replaces any pending removal, so only the latest request fires. The callback clears the id
// before removing, so removeCover does not try to cancel the task that is running.
void QVRootScrollViewController::removeCoverSoon() {
  if (coverRemoval_) kit::RunLoop::main().cancel(coverRemoval_);
  coverRemoval_ = kit::RunLoop::main().after(kCoverRemovalDelay, [this] {
    coverRemoval_ = 0;
    removeCover();
  }, this);
}

// --- Appearance and rotation

void QVRootScrollViewController::viewWillAppear(bool animated) {
  // Appearance calls go to the current page only: the will-calls begin the transition and the
  // did-calls end it.
  if (scrollView_) scrollView_->forwardAppearance(true, animated);
}

void QVRootScrollViewController::viewDidAppear(bool animated) {
  if (scrollView_) scrollView_->viewDidAppear(animated);
}

void QVRootScrollViewController::viewWillDisappear(bool animated) {
  if (scrollView_) scrollView_->forwardAppearance(false, animated);
}

void QVRootScrollViewController::viewDidDisappear(bool animated) {
  if (scrollView_) scrollView_->forwardAppearanceEnd();
}

void QVRootScrollViewController::willRotateToInterfaceOrientation(int, double) {
  // Layout changes made during the turn apply without animation; didRotate turns animations back
  // on.
  kit::ViewAnimation::setAnimationsEnabled(false);
}

void QVRootScrollViewController::didRotateFromInterfaceOrientation(int) {
  kit::ViewAnimation::setAnimationsEnabled(true);
  // The interface has just taken the device's orientation.
  qvOrientationChanged(interfaceOrientation());
}
