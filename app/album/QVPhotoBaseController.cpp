#include "app/album/QVPhotoBaseController.h"

#include <cmath>
#include <numbers>

#include "app/album/QVPhotoSharePanel.h"
#include "app/album/QVThumbsViewController.h"
#include "app/album/QVTurnedFrame.h"
#include "app/base/QVAuthorization.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/DIYUIImageUtils.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVProgressView.h"
#include "app/base/QVSettingManager.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVViewFactory.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/share/PhotoShareControl.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"

namespace {

using kit::AffineTransform;
using kit::Point;
using kit::Rect;
using kit::Size;

constexpr double kPi = std::numbers::pi;
constexpr double kBarHeight = QVPhotoBaseController::kBarHeight;
constexpr int kThumbsPageCounter = 13;
constexpr int kCollageCounter = 63;
constexpr int kShareCounter = 62;

double screenWidth() { return QVSkinFactory::getFullScreenWidth(); }
double screenHeight() { return QVSkinFactory::getFullScreenHeight(); }

// The shown positions of the bars; the identity puts them off the screen.
AffineTransform toolBarShown() { return AffineTransform::translation(0, -kBarHeight); }
AffineTransform topBarShown() { return AffineTransform::translation(0, kBarHeight); }
AffineTransform shadowShown() { return AffineTransform::translation(0, kBarHeight + 2); }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// The bubble hints over the tool bar: setting that turns each off, arrow side, x, text.
struct HintSpec {
  const SettingKey<bool>& setting;
  int alignment;
  double x;
  const char* text;
};
constexpr HintSpec kHints[] = {
    {setting::kEditPhotoTips, 1, 11, "编辑"},
    {setting::kPuzzleTips, 3, 160, "拼图"},
    {setting::kSharePhotoTips, 2, 309, "分享"},
};

}  // namespace

QVPhotoBaseController::QVPhotoBaseController(std::shared_ptr<QVPhotoDataDelegate> dataSource, int index)
    : dataSource_(std::move(dataSource)), currentIndex_(index) {}

QVPhotoBaseController::~QVPhotoBaseController() {
  kit::RunLoop::main().cancelAll(this);
  deleteWatchdog_ = 0;
  if (alertView_) alertView_->setDelegate(nullptr);
  dismissAlert();
  if (sysPhotoTips_) sysPhotoTips_->setDelegate(nullptr);
  if (delPhotoAnimView_) delPhotoAnimView_->setDelegate(nullptr);
  endDeleteState();
  if (sharePanel_) sharePanel_->viewerWillGo();
  for (auto& page : photoViews_)
    if (page) page->setScroller(nullptr);
  if (scrollView_) scrollView_->setDelegate(nullptr);
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (*tips) (*tips)->setDelegate(nullptr);
}

std::shared_ptr<QVPhotoBaseController> QVPhotoBaseController::self() {
  return std::static_pointer_cast<QVPhotoBaseController>(shared_from_this());
}

void QVPhotoBaseController::onMain(std::function<void(QVPhotoBaseController&)> task) {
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

std::shared_ptr<QVTopBar> QVPhotoBaseController::makeBackTopBar() {
  auto bar = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  auto back = std::make_shared<QVLabelButton>(Rect(0, 0, 60, 49));
  back->setLabelText(kit::Bundle::localizedString("返回"));
  back->setLeftCenter({10, 27});
  back->addTarget(this, [this](kit::Control&, const kit::Event*) { btnbackToCamera(); },
                  kit::ControlEventTouchUpInside);
  bar->addSubview(back);
  return bar;
}

void QVPhotoBaseController::loadView() {
  double W = screenWidth(), H = screenHeight();
  auto root = std::make_shared<kit::View>(Rect(0, 0, W, H));
  setView(root);
  bFullScreen_ = false;
  root->addSubview(QVSkinFactory::getBackgroundView());

  scrollView_ = std::make_shared<kit::ScrollView>(frameForPagingScrollView());
  scrollView_->setDelegate(this);
  scrollView_->setAutoresizesSubviews(true);
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setDelaysContentTouches(true);
  scrollView_->setCanCancelContentTouches(false);
  root->addSubview(scrollView_);

  qvToolBar_ = QVBottomBar::createBottomBarWilthOffset({0, H});
  qvNavigationBar_ = QVTopBar::createTopBarWilthOffset({0, -kBarHeight}, false);
  qvShadowView_ = std::make_shared<QVImageView>(Rect(0, -12, W, 12));
  qvToolBar_->setHidden(true);
  qvNavigationBar_->setHidden(true);
  qvShadowView_->setHidden(true);

  // The delete button lies under the bars.
  Point at = calcPointForDeleteBtnWhenOrientationChanged(qvOrientation_);
  delPhotoBtn_ = std::make_shared<QVButton>(Rect(at.x, at.y, 50, 50));
  delPhotoBtn_->addTarget(this, [this](kit::Control&, const kit::Event*) { onDeletePhotoWithIndex(); },
                          kit::ControlEventTouchUpInside);
  root->addSubview(delPhotoBtn_);
  root->addSubview(qvToolBar_);
  root->addSubview(qvNavigationBar_);
  root->addSubview(qvShadowView_);

  // A hidden full-screen cover on the skin's background with a picture in its centre.
  auto makeCover = [&](const std::shared_ptr<kit::View>& picture) {
    auto cover = QVSkinFactory::getBackgroundView();
    cover->setUserInteractionEnabled(true);
    cover->setHidden(true);
    picture->setCenter({W / 2, H / 2});
    cover->addSubview(picture);
    return cover;
  };

  // The empty album.
  bgView_ = makeCover(QVViewFactory::createNoPhotoView());
  auto emptyBar = makeBackTopBar();
  emptyBar->creatLabel({80, 16, 160, 22})->setText(kit::Bundle::localizedString("相机胶卷"));
  bgView_->addSubview(emptyBar);
  root->addSubview(bgView_);

  // No access to the photo library.
  failView_ = makeCover(QVViewFactory::createAuthorizedGuide());
  auto failBar = makeBackTopBar();
  auto titleImage = std::make_shared<QVImageView>(Rect(103, 16, 112, 24));
  titleImage->setImageName("ap_title.png");
  failBar->addSubview(titleImage);
  failView_->addSubview(failBar);
  root->addSubview(failView_);

  initAllBar();
}

void QVPhotoBaseController::initAllBar() {
  kit::RunLoop::main().after(0.2, [this] { initToolBar(); }, this);
  kit::RunLoop::main().after(0.3, [this] { initNavigationBar(); }, this);
  kit::RunLoop::main().after(0.4, [this] { initShadowView(); }, this);
}

void QVPhotoBaseController::initToolBar() {
  if (editButton_) return;
  auto action = [this](void (QVPhotoBaseController::*step)()) {
    return [this, step](kit::Control&, const kit::Event*) { (this->*step)(); };
  };
  editButton_ = qvToolBar_->createButtonWithImageNormalAndOtherAndEnable(
      {7, 2, 50, 50}, "ps_edit_normal.png", "ps_edit_highlight.png", "ps_edit_disable.png");
  editButton_->addTarget(this, action(&QVPhotoBaseController::editImage), kit::ControlEventTouchUpInside);
  puzzleButton_ = qvToolBar_->createButtonWithImageNormalAndOtherAndEnable(
      {135, 2, 50, 50}, "puzzle_button_normal.png", "puzzle_button_pressed.png", "puzzle_button_highlight.png");
  puzzleButton_->addTarget(this, action(&QVPhotoBaseController::btnPuzzlePressed),
                           kit::ControlEventTouchUpInside);
  shareButton_ = qvToolBar_->createButtonWithImageNormalAndOtherAndEnable(
      {263, 2, 50, 50}, "share_normal.png", "share_normal.png", "share_disable.png");
  shareButton_->addTarget(this, action(&QVPhotoBaseController::btnSharePress), kit::ControlEventTouchUpInside);
}

void QVPhotoBaseController::initNavigationBar() {
  if (thumbsButton_) return;
  thumbsButton_ = qvNavigationBar_->createButtonWithImageNormalAndOtherAndEnable(
      {7, 3, 50, 50}, "ps_tothumbs_normal.png", "ps_tothumbs_highlight.png", "ps_tothumbs_disable.png");
  thumbsButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { goToAlbum(); },
                           kit::ControlEventTouchUpInside);
  cameraButton_ = qvNavigationBar_->createButtonWithImageNormalAndOtherAndEnable(
      {263, 3, 50, 50}, "camera_normal.png", "camera_highlight.png", std::nullopt);
  cameraButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnbackToCamera(); },
                           kit::ControlEventTouchUpInside);
  titleLabel_ = qvNavigationBar_->creatLabel({80, 16, 160, 22});
  setLableValue();
}

void QVPhotoBaseController::initShadowView() { qvShadowView_->setImageName("ap_navigator_bottom.png"); }

void QVPhotoBaseController::showBarsAtOnce() {
  qvToolBar_->setTransform(toolBarShown());
  qvNavigationBar_->setTransform(topBarShown());
  qvShadowView_->setTransform(shadowShown());
  qvToolBar_->setHidden(false);
  qvNavigationBar_->setHidden(false);
  qvShadowView_->setHidden(false);
}

void QVPhotoBaseController::viewDidLoad() {
  kit::RunLoop::main().after(kShareControlDelay, [this] { loadShareControl(); }, this);
  photoCount_ = dataSource_->numberOfPhotos();
  prePhotoIndex_ = photoCount_;
  setScrollViewContentSize();
  photoViews_.assign(size_t(std::max(photoCount_, 0)), nullptr);
}

void QVPhotoBaseController::viewWillAppear(bool animated) {
  isIgNoreEvents_ = false;
  setScrollViewContentSize();
  updateDeleteBtnStateWithIndex(currentIndex_);
  setCurrentIndex(currentIndex_);
  scrollToIndex(currentIndex_);
  loadBigPhoto(currentIndex_);
  if (!QVAuthorization::acquire()) albumFailure();
  checkNoPhoto();
  hideDeleteBtnIfNeeded(true);
}

// ---------------------------------------------------------------- geometry

Rect QVPhotoBaseController::frameForPagingScrollView(int orientation, bool fullScreen, double W, double H) {
  Rect f(0, 0, W, H);
  if (!isLandscape(orientation)) {
    f = Rect(f.x() - kPageGap / 2, f.y(), f.width() + kPageGap, f.height());
    if (!fullScreen) f = Rect(f.x(), kBarHeight, f.width(), f.height() - 2 * kBarHeight);
  } else {
    f = Rect(f.x(), f.y() - kPageGap / 2, f.width(), f.height() + kPageGap);
    if (!fullScreen) f = Rect(f.x(), f.y() + kBarHeight, f.width(), f.height() - 2 * kBarHeight);
  }
  return f;
}

Rect QVPhotoBaseController::frameForPagingScrollView() const {
  return frameForPagingScrollView(qvOrientation_, bFullScreen_, screenWidth(), screenHeight());
}

Rect QVPhotoBaseController::frameForPageAtIndex(int index) const {
  const Rect& b = scrollView_->bounds();
  return {b.width() * index + kPageGap / 2, b.y(), b.width() - kPageGap, b.height()};
}

void QVPhotoBaseController::setScrollViewContentSize() {
  if (!scrollView_) return;
  const Rect& b = scrollView_->bounds();
  scrollView_->setContentSize({b.width() * std::max(photoCount_, 1), b.height()});
}

void QVPhotoBaseController::scrollToIndex(int index) {
  const Rect& b = scrollView_->bounds();
  scrollView_->scrollRectToVisible({b.width() * index, 0, b.width(), b.height()}, false);
}

// ---------------------------------------------------------------- pages

std::shared_ptr<QVPhotoView> QVPhotoBaseController::pageAt(int index) const {
  if (index < 0 || size_t(index) >= photoViews_.size()) return nullptr;
  return photoViews_[size_t(index)];
}

int QVPhotoBaseController::loadedPageCount() const {
  int n = 0;
  for (auto& page : photoViews_) n += page != nullptr;
  return n;
}

void QVPhotoBaseController::setCurrentIndex(int index) {
  int count = dataSource_->numberOfPhotos();
  if (index < 0 || index >= count) {
    if (count == 0) return;
    index = count - 1;
  }
  currentIndex_ = index;
  loadPhoto(index);
  loadPhoto(index + 1);
  loadPhoto(index - 1);
  unloadPhoto(index + 2);
  unloadPhoto(index - 2);
  setLableValue();
}

std::shared_ptr<QVPhotoView> QVPhotoBaseController::makePage(int index, const kit::Image& image) {
  auto page = std::make_shared<QVPhotoView>(frameForPageAtIndex(index));
  page->setScroller(this);
  page->setIndex(index);
  page->setBackgroundColor(kit::Color::clear());
  page->setQvRawImage(image);
  page->setImage(image);
  page->changeContenMode(bFullScreen_);
  scrollView_->addSubview(page);
  photoViews_[size_t(index)] = page;
  return page;
}

void QVPhotoBaseController::loadPhoto(int index) {
  if (index < 0 || index >= photoCount_ || size_t(index) >= photoViews_.size()) return;
  if (auto page = photoViews_[size_t(index)]) {
    page->turnOffZoom();
    return;
  }
  makePage(index, dataSource_->aspectRatioThumbImageAtIndex(index));
}

void QVPhotoBaseController::loadPhotoDirectlyAndImage(int index, const kit::Image& image) {
  if (index < 0 || size_t(index) >= photoViews_.size() || photoViews_[size_t(index)]) return;
  auto page = makePage(index, image.isEmpty() ? dataSource_->imageAtIndex(index) : image);
  page->setBBigPhoto(true);
}

void QVPhotoBaseController::unloadPhoto(int index) {
  if (index < 0 || size_t(index) >= photoViews_.size()) return;
  if (auto& page = photoViews_[size_t(index)]) {
    page->removeFromSuperview();
    page = nullptr;
  }
}

void QVPhotoBaseController::loadBigPhoto(int index) {
  if (index < 0 || index >= photoCount_) return;
  auto page = pageAt(index);
  if (!page || page->bBigPhoto()) return;
  // A photo already on its way is not decoded again when its page is made anew (the
  // page list is rebuilt when the album data arrives): the image goes to whichever page
  // shows that photo when it comes.
  kit::Value photo = dataSource_->answers(QVPhotoDataDelegate::Optional::imageURLsAtIndex)
                         ? dataSource_->imageURLsAtIndex(index)
                         : kit::Value();
  if (!photo.isNull()) {
    for (auto& loading : bigPhotosLoading_)
      if (loading == photo) return;
    bigPhotosLoading_.push_back(photo);
  }
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  std::weak_ptr<QVPhotoView> target = page;
  // Only the main thread holds pages (views are made and let go there); the data source
  // travels back with the image so that it is never let go on the resource queue.
  ResourceLoaderQueue::AddTask([target, index, weak, photo, source = dataSource_]() mutable {
    kit::Image image = source->imageAtIndex(index);
    kit::MainQueue::async([target, source = std::move(source), image, weak, index, photo] {
      auto strong = weak.lock();
      if (!strong) return;
      auto& self = static_cast<QVPhotoBaseController&>(*strong);
      auto page = target.lock();
      if (!photo.isNull()) {
        std::erase(self.bigPhotosLoading_, photo);
        if (!page || !page->superview()) {
          page = self.pageAt(index);
          if (page && self.dataSource_->imageURLsAtIndex(index) != photo) page = nullptr;
        }
        // The photo moved (one before it went): its new page asks again.
        if (!page) {
          for (int i : {self.currentIndex_, self.currentIndex_ + 1, self.currentIndex_ - 1})
            self.loadBigPhoto(i);
          return;
        }
      }
      if (page) self.bigPhotoLoaded(page, image);
    });
  });
}

void QVPhotoBaseController::bigPhotoLoaded(const std::shared_ptr<QVPhotoView>& page, const kit::Image& image) {
  if (image.isEmpty()) return;  // the page keeps its placeholder
  page->setQvRawImage(image);
  page->setImage(image);
  page->setBBigPhoto(true);
}

void QVPhotoBaseController::rebuildPageList() {
  for (auto& view : std::vector<kit::ViewPtr>(scrollView_->subviews())) view->removeFromSuperview();
  for (auto& page : photoViews_)
    if (page) page->setScroller(nullptr);
  photoViews_.assign(size_t(std::max(photoCount_, 0)), nullptr);
}

void QVPhotoBaseController::rebuildPager() {
  checkNoPhoto();
  photoCount_ = dataSource_->numberOfPhotos();
  setTurnedFrame(*scrollView_, frameForPagingScrollView());
  setScrollViewContentSize();
  rebuildPageList();
  setScrollViewContentSize();
}

void QVPhotoBaseController::reloadWithIndex(int index) {
  if (!isViewLoaded()) view();
  if (dataSource_->isAlbumFailure()) {
    albumFailure();
    return;
  }
  if (updateFingerDirectionForThumbAndIndex(enjoyFromThumb_, index)) updateDeleteBtnStateWithIndex(index);
  rebuildPager();
  setCurrentIndex(index);
  scrollToIndex(index);
  loadBigPhoto(currentIndex_);
  loadBigPhoto(currentIndex_ + 1);
  loadBigPhoto(currentIndex_ - 1);
}

void QVPhotoBaseController::reloadWithIndexAndImage(int index, const kit::Image& image) {
  if (!isViewLoaded()) view();
  if (dataSource_->isAlbumFailure()) {
    albumFailure();
    return;
  }
  rebuildPager();
  setCurrentIndexDirectlyAndImage(index, image);
  scrollToIndex(index);
}

void QVPhotoBaseController::setCurrentIndexDirectlyAndImage(int index, const kit::Image& image) {
  int count = dataSource_->numberOfPhotos();
  if (index < 0 || index >= count) {
    currentIndex_ = count - 1;
    return;
  }
  currentIndex_ = index;
  loadPhotoDirectlyAndImage(index, image);
  loadPhoto(index + 1);
  loadPhoto(index - 1);
  loadBigPhoto(index + 1);
  loadBigPhoto(index - 1);
  setLableValue();
}

void QVPhotoBaseController::setLableValue() {
  if (!titleLabel_) return;
  int count = dataSource_->numberOfPhotos();
  std::string text = kit::Bundle::localizedString("%1$i / %2$i");
  text = replaceAll(text, "%1$i", std::to_string(std::min(currentIndex_ + 1, count)));
  text = replaceAll(text, "%2$i", std::to_string(count));
  qvNavigationBar_->setTitle("");
  qvNavigationBar_->setTitle(text);
}

std::string QVPhotoBaseController::title() const { return titleLabel_ ? titleLabel_->text() : std::string(); }

bool QVPhotoBaseController::checkNoPhoto() {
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
  scrollBeginDrag_ = true;
  delPhotoBtn_->setUserInteractionEnabled(false);
  if (superScrollShouldDrag())
    if (auto root = qvRootController()) root->updateScrollState(true);
}

void QVPhotoBaseController::scrollViewDidScroll(kit::ScrollView& scroll) {
  double width = scroll.bounds().width();
  if (width <= 0) return;
  // The next photo becomes current 100 points before its page is in place.
  int index = int(std::floor((scroll.contentOffset().x + 100) / width));
  if (scroll.isDragging()) enjoyFromThumb_ = false;
  if (index != currentIndex_ && index >= 0) {
    setCurrentIndex(index);
    // A page reached while the paging view still coasts from the user's drag counts.
    if (scrollBeginDrag_) updateFingerDirection(currentIndex_);
  }
}

void QVPhotoBaseController::scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) {
  if (!willDecelerate) {
    // Nothing coasts: the drag ends here, and so does the delete button's pause.
    scrollBeginDrag_ = false;
    delPhotoBtn_->setUserInteractionEnabled(true);
  }
  changeCameraDeviceWhenScroll();
}

void QVPhotoBaseController::changeCameraDeviceWhenScroll() {
  if (!bFullScreen_) return;
  auto root = qvRootController();
  if (!root) return;
  if (currentIndex_ == photoCount_ - 1) root->startCameraDevice();
  else if (currentIndex_ == photoCount_ - 2) root->stopCameraDevice();
}

void QVPhotoBaseController::scrollViewDidEndDecelerating(kit::ScrollView&) {
  scrollBeginDrag_ = false;
  delPhotoBtn_->setUserInteractionEnabled(true);
  updateDeleteBtnStateWithIndex(currentIndex_);
  loadBigPhoto(currentIndex_);
  loadBigPhoto(currentIndex_ + 1);
  loadBigPhoto(currentIndex_ - 1);
}

// ---------------------------------------------------------------- full screen

Rect QVPhotoBaseController::animationFrame(bool fullScreen, double rate, int orientation, double W, double H) {
  W = std::floor(W);
  if (!fullScreen) return {0, kBarHeight, W, H - 2 * kBarHeight};
  if (isFullScreenRate(rate, orientation, H)) {
    double width = isLandscape(orientation) ? H / rate : H * rate;
    return {(W - width) / 2, 0, width, H};
  }
  return {0, 0, W, H};
}

bool QVPhotoBaseController::isFullScreenRate(double rate, int orientation, double H) {
  if (H > QVPhotoView::kShortScreenHeight || rate <= 0) return false;
  double k = isLandscape(orientation) ? 852.0 / 640.0 : 640.0 / 852.0;
  double q = k / rate;
  return q > 0.95 && q < 1.05;
}

AffineTransform QVPhotoBaseController::fullScreenAnimationTransform(int orientation) {
  switch (orientation) {
    case 1: return AffineTransform::rotation(0);
    case 2: return AffineTransform::rotation(kPi);
    case 3: return AffineTransform::rotation(kPi / 2);
    case 4: return AffineTransform::rotation(-kPi / 2);
    default: return AffineTransform::identity();
  }
}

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
  auto page = pageAt(currentIndex_);
  if (page && page->isZoomed()) return;
  if (isFullScreenAnimationing_) return;
  isFullScreenAnimationing_ = true;
  bFullScreen_ = !bFullScreen_;
  if (bFullScreen_) {
    if (shareButton_) {
      shareButton_->setImageName("share_normal.png", 0);
      shareButton_->setImageName("share_normal.png", 1);
    }
    if (shareBar_) {
      shareBar_->setHidden(true);
      shareBar_->setTransform(AffineTransform::identity());
    }
  } else {
    hideDeleteBtnIfNeeded(true);
  }
  animationFullScreenAndIndex(bFullScreen_, currentIndex_);
  reloadWithIndex(currentIndex_);
  scrollView_->setContentOffset({scrollView_->bounds().width() * currentIndex_, 0});
}

void QVPhotoBaseController::doStopCameraWhenFullScreen(bool fullScreen) {
  if (fullScreen) return;
  if (auto root = qvRootController()) root->stopCameraDevice();
}

QVPhotoBaseController::PageSnapshot QVPhotoBaseController::snapshotPage(const std::shared_ptr<QVPhotoView>& page,
                                                                      bool fullScreen) {
  kit::Image image = page ? page->getImage() : kit::Image();
  const bool fill = page && page->isFillMode();
  auto snapshot = std::make_shared<kit::ImageView>(image);
  snapshot->setContentMode(kit::ContentMode::ScaleAspectFit);
  snapshot->setBackgroundColor(kit::Color::clear());
  view()->addSubview(snapshot);
  scrollView_->setHidden(true);

  kit::Size size = image.size();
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
  if (page && page->zoomScale() != 1) {
    isFullScreenAnimationing_ = false;
    return;
  }
  qvToolBar_->setHidden(false);
  qvNavigationBar_->setHidden(false);
  qvShadowView_->setHidden(false);
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (auto bubble = *tips) bubble->clearBubbleTips();

  const PageSnapshot shot = snapshotPage(page, !fullScreen);
  const auto& snapshot = shot.view;
  Rect to = getAnimationFrameByFullScreenAndImageRate(fullScreen, shot.rate);

  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kFullScreenAnimationDuration, 0, 0,
      [&] {
        setTurnedFrame(*snapshot, to);
        qvToolBar_->setTransform(fullScreen ? AffineTransform::identity() : toolBarShown());
        qvNavigationBar_->setTransform(fullScreen ? AffineTransform::identity() : topBarShown());
        qvShadowView_->setTransform(fullScreen ? AffineTransform::identity() : shadowShown());
      },
      [weak, snapshot, fullScreen](bool) {
        snapshot->removeFromSuperview();
        auto strong = weak.lock();
        if (!strong) return;
        auto& viewer = static_cast<QVPhotoBaseController&>(*strong);
        viewer.scrollView_->setHidden(false);
        if (fullScreen) {
          viewer.hideDeleteBtnIfNeeded(false);
          viewer.qvToolBar_->setHidden(true);
          viewer.qvNavigationBar_->setHidden(true);
          viewer.qvShadowView_->setHidden(true);
          viewer.removeNotifyTips();
        } else {
          viewer.addNotifyTips();
        }
        viewer.isFullScreenAnimationing_ = false;
      });
}

void QVPhotoBaseController::changeToFullScreen() {
  if (!isViewLoaded()) view();
  dismissAlert();
  if (dataSource_->isAlbumFailure()) {
    qvNavigationBar_->setTransform(topBarShown());
    qvShadowView_->setTransform(shadowShown());
    return;
  }
  bFullScreen_ = true;
  hideDeleteBtnIfNeeded(false);
  for (kit::View* bar : {(kit::View*)qvToolBar_.get(), (kit::View*)qvNavigationBar_.get(),
                         (kit::View*)qvShadowView_.get()}) {
    bar->setTransform(AffineTransform::identity());
    bar->setHidden(true);
  }
  if (isShareControlOpen()) doSharePress();
}

// ---------------------------------------------------------------- bubble hints

void QVPhotoBaseController::addNotifyTips() {
  if (dataSource_->numberOfPhotos() == 0) return;
  double y = screenHeight() - qvToolBar_->bounds().height() - 14;
  std::shared_ptr<QVBubbleTips>* fields[] = {&editTips_, &puzzleTips_, &shareTips_};
  for (size_t i = 0; i < 3; ++i) {
    auto& field = *fields[i];
    if (field) field->clearBubbleTips();
    if (QVSettingManager::get(kHints[i].setting)) continue;
    field = std::make_shared<QVBubbleTips>();
    field->setDelegate(this);
    field->initWithAlignmentAndPointAndText(kHints[i].alignment, {kHints[i].x, y},
                                           kit::Bundle::localizedString(kHints[i].text));
    view()->addSubview(field);
  }
}

void QVPhotoBaseController::removeNotifyTips() {
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (auto bubble = *tips) bubble->clearBubbleTips();
}

void QVPhotoBaseController::bubbleTipsWillRemove(QVBubbleTips& bubble) {
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (tips->get() == &bubble) tips->reset();
}

const std::vector<std::shared_ptr<QVBubbleTips>> QVPhotoBaseController::bubbleTips() const {
  std::vector<std::shared_ptr<QVBubbleTips>> shown;
  for (auto* tips : {&editTips_, &puzzleTips_, &shareTips_})
    if (*tips) shown.push_back(*tips);
  return shown;
}

// ---------------------------------------------------------------- bar buttons

void QVPhotoBaseController::goToAlbum() {
  if (isIgNoreEvents_) return;
  auto root = qvRootController();
  if (!root || !root->getRootNavigation()) return;
  isIgNoreEvents_ = true;
  Statistics::instance().getStatRecorderByID(kThumbsPageCounter)->addCount();
  auto thumbs = std::make_shared<QVThumbsRootViewController>(lastThumbsOffsetY_);
  thumbs->setParentViewer(self());
  thumbs->setQvRootController(qvRootController_);
  thumbs->setDataSource(dataSource_);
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
  lastThumbsOffsetY_ = kThumbsBottomMarker;
  if (auto root = qvRootController()) root->qvBackToCamera();
}

kit::Image QVPhotoBaseController::formatImageForEdit(const kit::Image& image) {
  if (image.isEmpty()) return image;
  kit::Size size = image.size();
  double scaledHeight;
  if (size.width == 716 && size.height == 960) scaledHeight = 858.1;
  else if (size.width == 720 && size.height == 960) scaledHeight = 640.0 * 960.0 / 720.0;
  else return image;
  double s = image.scale();
  kit::Image upright = image.upright();
  kit::Image scaled = upright.resized(int(std::lround(640 * s)), int(std::lround(scaledHeight * s)));
  return scaled.cropped({0, 0, int(std::lround(640 * s)), int(std::lround(852 * s))}).withScale(s);
}

void QVPhotoBaseController::editImage() {
  if (isIgNoreEvents_) return;
  QVSettingManager::set(setting::kEditPhotoTips, true);
  if (currentIndex_ < 0 || currentIndex_ >= photoCount_) return;
  isIgNoreEvents_ = true;
  kit::Image image = formatImageForEdit(dataSource_->imageAtIndex(currentIndex_));
  AffineTransform toolShown = qvToolBar_->transform(), topShown = qvNavigationBar_->transform();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  const bool shareOpen = isShareControlOpen();
  if (shareOpen) shareBar_->setUserInteractionEnabled(false);
  kit::ViewAnimation::animate(
      0.4, 0, kit::ViewAnimationOptionAllowUserInteraction,
      [&] {
        if (shareOpen) {
          for (kit::View* bar : {(kit::View*)qvToolBar_.get(), (kit::View*)qvNavigationBar_.get(),
                                 (kit::View*)shareBar_.get()})
            bar->setAlpha(0);
          return;
        }
        qvToolBar_->setTransform(AffineTransform::identity());
        qvNavigationBar_->setTransform(AffineTransform::identity());
      },
      [weak, image, toolShown, topShown](bool) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& viewer = static_cast<QVPhotoBaseController&>(*strong);
        viewer.pushPhotoEditor(image);
        viewer.qvToolBar_->setTransform(toolShown);
        viewer.qvNavigationBar_->setTransform(topShown);
        viewer.qvToolBar_->setAlpha(1);
        viewer.qvNavigationBar_->setAlpha(1);
        if (auto& bar = viewer.shareBar_) {
          bar->setUserInteractionEnabled(true);
          bar->setAlpha(1);
          bar->setHidden(true);
          bar->setTransform(AffineTransform::identity());
        }
        if (viewer.shareButton_) {
          viewer.shareButton_->setImageName("share_normal.png", 0);
          viewer.shareButton_->setImageName("share_normal.png", 1);
        }
        if (auto page = viewer.pageAt(viewer.currentIndex_)) page->turnOffZoom();
        viewer.isIgNoreEvents_ = false;
      });
}

void QVPhotoBaseController::btnPuzzlePressed() {
  if (isIgNoreEvents_) return;
  Statistics::instance().getStatRecorderByID(kCollageCounter)->addCount();
  isIgNoreEvents_ = true;
  QVSettingManager::set(setting::kPuzzleTips, true);
  pushCollagePicker();
  if (isShareControlOpen()) switchShareControl(false);
}

// ---------------------------------------------------------------- album callbacks

void QVPhotoBaseController::albumDataReady() {
  onMain([](QVPhotoBaseController& viewer) {
    int last = viewer.dataSource_->numberOfPhotos() - 1;
    viewer.enableFailView(false);
    viewer.changeToFullScreen();
    viewer.updateDeleteBtnWithOrientationAndIndex(viewer.qvOrientation_, last);
    viewer.reloadWithIndex(last);
  });
}

void QVPhotoBaseController::reloadWithIndexOnMain(int index) {
  lastThumbsOffsetY_ = kThumbsBottomMarker;
  reloadWithIndex(index);
  if (!checkNoPhoto()) {
    hideDeleteBtnIfNeeded(false);
    updateDeleteBtnWithOrientationAndIndex(qvOrientation_, currentIndex_);
  }
}

void QVPhotoBaseController::ablumLibraryChanged() {
  onMain([](QVPhotoBaseController& viewer) {
    if (!viewer.isViewLoaded()) viewer.view();
    int count = viewer.dataSource_->numberOfPhotos();
    int type = viewer.albumReloadType_;
    if (type == 3) {
      viewer.albumReloadType_ = 1;
      type = 0;
    }
    if (type == 2) {
      // A confirmed delete went through: show the neighbour in the user's direction.
      Statistics::instance().addActionRecorder(DeleteCallBackRecord());
      if (viewer.currentIndex_ >= viewer.photoCount_ - 1) viewer.fingerDirectionRight_ = true;
      else if (viewer.currentIndex_ < 1) viewer.fingerDirectionRight_ = false;
      int shown = viewer.fingerDirectionRight_ ? viewer.currentIndex_ - 1 : viewer.currentIndex_;
      viewer.prePhotoIndex_ = shown;
      viewer.albumReloadType_ = 1;
      viewer.lastThumbsOffsetY_ = kThumbsBottomMarker;
      auto neighbour = viewer.pageAt(shown != viewer.currentIndex_ && shown >= 0 ? shown : shown + 1);
      kit::Image image = neighbour && neighbour->bBigPhoto() ? neighbour->getImage() : kit::Image();
      viewer.startDelPhotoAnimation();
      viewer.reloadWithIndexAndImage(shown, image);
      viewer.updateDeleteBtnStateWithIndex(shown);
    } else if (type == 1) {
      viewer.reloadWithIndexOnMain(viewer.currentIndex_);
    } else {
      viewer.reloadWithIndexOnMain(count - 1);
    }
  });
}

void QVPhotoBaseController::albumFailure() {
  onMain([](QVPhotoBaseController& viewer) {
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
    scrollView_->setScrollEnabled(false);
    failView_->setHidden(false);
    hideDeleteBtnIfNeeded(true);
  } else {
    hideDeleteBtnIfNeeded(false);
    scrollView_->setScrollEnabled(true);
    failView_->setHidden(true);
  }
}

bool QVPhotoBaseController::superScrollShouldDrag() {
  if (!QVAuthorization::acquire()) return true;
  int count = dataSource_->numberOfPhotos();
  bool system = dataSource_->isCurrentSystemAlbum();
  if (system && count == 0) return true;
  if (!system) return false;
  return currentIndex_ == count - 1 || currentIndex_ == count - 2;
}

// ---------------------------------------------------------------- orientation

namespace {
int rememberedOrientation = 1;  // the last code asked for, for a turn that waits
}

void QVPhotoBaseController::changeOrientationViewWithShow(int orientation, bool show) {
  if (!isViewLoaded()) view();
  rememberedOrientation = orientation;
  if (show && currentIndex_ >= 0 && size_t(currentIndex_) < photoViews_.size()) {
    auto page = photoViews_[size_t(currentIndex_)];
    if (!page) return;
    if (page->isZoomed()) {
      kit::ViewAnimation::animate(0.2, [page] { page->turnOffZoom(); });
      kit::RunLoop::main().after(0.2, [this] { orientationAnimotion(rememberedOrientation); }, this);
    } else {
      orientationAnimotion(orientation);
    }
    return;
  }
  doChangeOrientation(orientation);
}

void QVPhotoBaseController::orientationAnimotion(int orientation) {
  kit::Application::shared().beginIgnoringInteractionEvents();
  const PageSnapshot shot = snapshotPage(pageAt(currentIndex_), bFullScreen_);
  const auto& snapshot = shot.view;
  doChangeOrientation(orientation);
  Rect b = getAnimationFrameByFullScreenAndImageRate(bFullScreen_, shot.rate);
  AffineTransform turned = getFullScreenAnimationTransform();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      0.3, 0, kit::ViewAnimationOptionAllowUserInteraction,
      [&] {
        snapshot->setTransform(turned);
        setTurnedFrame(*snapshot, b);
      },
      [weak, snapshot](bool) {
        snapshot->removeFromSuperview();
        if (auto strong = weak.lock()) static_cast<QVPhotoBaseController&>(*strong).scrollView_->setHidden(false);
        kit::Application::shared().endIgnoringInteractionEvents();
      });
}

void QVPhotoBaseController::doChangeOrientation(int orientation) {
  switch (orientation) {
    case 1: scrollView_->setTransform(AffineTransform::rotation(0)); break;
    case 2: scrollView_->setTransform(AffineTransform::rotation(-kPi)); break;
    case 3: scrollView_->setTransform(AffineTransform::rotation(kPi / 2)); break;
    case 4: scrollView_->setTransform(AffineTransform::rotation(-kPi / 2)); break;
    default: break;
  }
  qvOrientation_ = orientation;
  auto page = pageAt(currentIndex_);
  kit::Image image = page && page->bBigPhoto() ? page->getImage() : kit::Image();
  updateDeleteBtnWithOrientationAndIndex(orientation, currentIndex_);
  reloadWithIndexAndImage(currentIndex_, image);
}

// ---------------------------------------------------------------- delete button

Point QVPhotoBaseController::calcPointForDeleteBtnWhenOrientationChanged(int orientation) {
  double W = screenWidth(), H = screenHeight();
  switch (orientation) {
    case 1: delBtnCGAngle_ = 0; deleteBtnOffset_ = {W - 60, H - 60}; break;
    case 2: delBtnCGAngle_ = kPi; deleteBtnOffset_ = {10, 10}; break;
    case 3: delBtnCGAngle_ = kPi / 2; deleteBtnOffset_ = {10, H - 60}; break;
    case 4: delBtnCGAngle_ = 3 * kPi / 2; deleteBtnOffset_ = {W - 60, 10}; break;
    default: return deleteBtnOffset_;
  }
  // The corner of the button that the delete animation aims at.
  plusOnOrientationX_ = orientation == 1 || orientation == 4;
  plusOnOrientationY_ = orientation == 1 || orientation == 3;
  return deleteBtnOffset_;
}

void QVPhotoBaseController::updateDeleteBtnWithOrientationAndIndex(int orientation, int index) {
  if (!delPhotoBtn_) return;
  Point at = calcPointForDeleteBtnWhenOrientationChanged(orientation);
  setTurnedFrame(*delPhotoBtn_, {at.x, at.y, 50, 50});
  updateDeleteBtnStateWithIndex(index);
  view()->addSubview(delPhotoBtn_);
}

void QVPhotoBaseController::updateDeleteBtnStateWithIndex(int index) {
  if (!delPhotoBtn_) return;
  if (dataSource_->isEditable(index)) {
    delPhotoBtn_->setTag(48);
    delPhotoBtn_->setImageName("del_photo_m-normal.png", 0);
    delPhotoBtn_->setImageName("del_photo_m-disable.png", 1);
  } else {
    delPhotoBtn_->setTag(49);
    delPhotoBtn_->setImageName("del_photo_s.png", 0);
    delPhotoBtn_->setImageName("del_photo_s.png", 1);
  }
  delPhotoBtn_->setTransform(AffineTransform::rotation(delBtnCGAngle_));
}

void QVPhotoBaseController::hideDeleteBtnIfNeeded(bool hide) {
  if (!delPhotoBtn_) return;
  if (!bFullScreen_ || hide) {
    delPhotoBtn_->setHidden(true);
    return;
  }
  delPhotoBtn_->setHidden(false);
  delPhotoBtn_->setAlpha(0);
  auto button = delPhotoBtn_;
  kit::ViewAnimation::animate(0.3, 0, kit::ViewAnimationOptionLayoutSubviews, [button] { button->setAlpha(1); });
}

void QVPhotoBaseController::updateFingerDirection(int index) {
  if (index < photoCount_ - 1) fingerDirectionRight_ = prePhotoIndex_ >= currentIndex_ && currentIndex_ > 0;
  else if (index == photoCount_ - 1) fingerDirectionRight_ = true;
  prePhotoIndex_ = index;
}

bool QVPhotoBaseController::updateFingerDirectionForThumbAndIndex(bool thumb, int index) {
  if (thumb) fingerDirectionRight_ = index >= photoCount_ - 1;
  prePhotoIndex_ = index;
  return thumb;
}

// ---------------------------------------------------------------- delete

void QVPhotoBaseController::onDeletePhotoWithIndex() {
  if (!delPhotoBtn_) return;
  if (delPhotoBtn_->tag() == kDeleteForeignTag) {
    Statistics::instance().addActionRecorder(DeletePhotoRecord(0, 0));
    if (auto old = std::move(sysPhotoTips_)) {
      old->setDelegate(nullptr);
      old->clearTips();
    }
    auto tip = std::make_shared<QVTips>();
    tip->initWithTypeAndOffset(13, {-125, 15});
    tip->setCenter({-tip->frame().width() / 2, 25});
    tip->setDelegate(this);
    // A subview of the button, so that it stands to its left and turns with it.
    delPhotoBtn_->addSubview(tip);
    sysPhotoTips_ = tip;
    return;
  }
  dismissAlert();
  alertView_ = kit::AlertView::make(kit::Bundle::localizedString("删除照片"), "", this,
                                    kit::Bundle::localizedString("删除"),
                                    {kit::Bundle::localizedString("取消")});
  alertView_->show();
}

void QVPhotoBaseController::dismissAlert() {
  if (auto alert = std::move(alertView_)) alert->dismissWithClickedButtonIndex(0, false);
}

void QVPhotoBaseController::clickedButtonAtIndex(kit::ModalPanel& panel, int index) {
  if (&panel != alertView_.get()) return;
  auto keep = std::move(alertView_);
  if (index != 0 || !delPhotoBtn_ || delPhotoBtn_->tag() != kDeleteOwnTag) {
    Statistics::instance().addActionRecorder(DeletePhotoRecord(1, 0));
    return;
  }
  Statistics::instance().addActionRecorder(DeletePhotoRecord(1, 1));
  beginDeleteState();
  albumReloadType_ = 2;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // Heard only when no change notice will show the delete: the photo stayed (refused,
  // failed, out of range), or it went without a change of the saved-photos count.
  dataSource_->deletePhotoBlock(currentIndex_, [weak](int result) {
    kit::MainQueue::async([weak, result] {
      auto strong = weak.lock();
      if (!strong) return;
      auto& viewer = static_cast<QVPhotoBaseController&>(*strong);
      if (viewer.albumReloadType_ == 2) viewer.albumReloadType_ = 1;
      viewer.endDeleteState();
      if (result == 1) viewer.reloadWithIndexOnMain(viewer.currentIndex_);
    });
  });
}

void QVPhotoBaseController::beginDeleteState() {
  if (deleting_) return;
  deleting_ = true;
  kit::Application::shared().beginIgnoringInteractionEvents();
  deleteWatchdog_ = kit::RunLoop::main().after(
      kDeleteWatchdog,
      [this] {
        deleteWatchdog_ = 0;
        if (!deleting_) return;
        KIT_LOGE("delete: no answer from the photo library, the screen takes touches again");
        if (albumReloadType_ == 2) albumReloadType_ = 1;
        endDeleteState();
      },
      this);
}

void QVPhotoBaseController::endDeleteState() {
  if (!deleting_) return;
  deleting_ = false;
  if (deleteWatchdog_) kit::RunLoop::main().cancel(deleteWatchdog_);
  deleteWatchdog_ = 0;
  kit::Application::shared().endIgnoringInteractionEvents();
}

Rect QVPhotoBaseController::imageCropRect(kit::Size imageSize, int orientation, double zoom, kit::Size screen,
                                          Point centre) {
  double SW = screen.width, SH = screen.height, iw = imageSize.width, ih = imageSize.height;
  // A lying-flat code keeps the upright rectangle.
  bool turned = isLandscape(orientation);
  double across = turned ? ih : iw, along = turned ? iw : ih;
  double s = (turned ? iw < ih : iw > ih) && across > 0 ? 2 * SW / across : 1;
  double w = across * s * zoom - 1, h = along * s * zoom - 1;
  if (w >= 2 * SW) w = 2 * SW;
  if (h >= 2 * SH) h = 2 * SH;
  return {2 * centre.x - w / 2, 2 * centre.y - h / 2, w, h};
}

Rect QVPhotoBaseController::imageCropRectWithOrientation(const kit::Image& image, int orientation,
                                                         double zoom) const {
  return imageCropRect(image.size(), orientation, zoom, QVSkinFactory::getFullScreenSize(),
                       scrollView_->center());
}

kit::Image QVPhotoBaseController::animationImageWithIndex(int index) {
  auto page = pageAt(index);
  if (!page) return {};
  const kit::Image& image = page->imageView()->image();
  bool hidden = delPhotoBtn_ && delPhotoBtn_->isHidden();
  if (delPhotoBtn_) delPhotoBtn_->setHidden(true);
  kit::Image screen = DIYUIImageUtils::renderImageFromViewAndScale(view(), 2);
  if (delPhotoBtn_) delPhotoBtn_->setHidden(hidden);
  Rect r = imageCropRectWithOrientation(image, qvOrientation_, page->zoomScale());
  return DIYUIImageUtils::renderImageFromImageAndSizeAndOffset(screen, r.size, r.origin);
}

void QVPhotoBaseController::startDelPhotoAnimation() {
  // Without the button or the page there is nothing to fly: the delete ends here.
  auto page = pageAt(currentIndex_);
  if (!delPhotoBtn_ || !page) {
    endDeleteState();
    return;
  }
  if (!delPhotoAnimView_) {
    delPhotoAnimView_ = std::make_shared<AnimationUIImageView>(Rect(), kit::Image());
    delPhotoAnimView_->setContentMode(kit::ContentMode::ScaleAspectFit);
    view()->insertSubviewBelow(delPhotoAnimView_, delPhotoBtn_.get());
  }
  // A flight still running must not end this delete.
  delPhotoAnimView_->setDelegate(nullptr);
  delPhotoAnimView_->removeAnimotion();
  delPhotoAnimView_->setHidden(false);
  kit::Image picture = animationImageWithIndex(currentIndex_);
  delPhotoAnimView_->setImage(picture);

  Rect r = imageCropRectWithOrientation(page->imageView()->image(), qvOrientation_, page->zoomScale());
  r = Rect(r.x() / 2, r.y() / 2, r.width() / 2, r.height() / 2);
  if (auto* window = view()->window()) r = view()->convertRectFromView(r, window);
  const Rect& bounds = view()->bounds();
  Rect start((bounds.width() - r.width()) / 2, (bounds.height() - r.height()) / 2, r.width(), r.height());

  const Rect& shown = page->imageView()->frame();
  delPhotoAnimView_->setFrame(
      {-shown.width(), -shown.height(), picture.pixelWidth() / 2.0, picture.pixelHeight() / 2.0});
  delPhotoAnimView_->setDelegate(this);
  Point c = delPhotoBtn_->center();
  Size button = delPhotoBtn_->bounds().size;
  Rect target(c.x - 0.5 * plusOnOrientationX_ * button.width, c.y - 0.5 * plusOnOrientationY_ * button.height, 26,
              26);
  delPhotoAnimView_->savePhotoAnimationToRectAfterDelay(start, target, 0);
}

void QVPhotoBaseController::saveAnimationDidStop() {
  if (delPhotoAnimView_) delPhotoAnimView_->setHidden(true);
  endDeleteState();
}

void QVPhotoBaseController::tipsWillRemove(QVTips& tips) {
  if (&tips == sysPhotoTips_.get()) sysPhotoTips_.reset();
}

// ---------------------------------------------------------------- editors' return

void QVPhotoBaseController::popAnimation() { doPopAnimationWhenFinish(0.4, nullptr); }

void QVPhotoBaseController::doPopAnimationWhenFinish(double duration, std::function<void()> block) {
  if (!isViewLoaded()) view();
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
        if (block) block();
      });
}

// ---------------------------------------------------------------- share bar

void QVPhotoBaseController::loadShareControl() {
  if (shareBar_) return;
  sharePanel_ = std::make_shared<QVPhotoSharePanel>(*this);
  shareBar_ = sharePanel_->bar();
  // Closed, the bar lies behind the tool bar and below the screen's edge.
  shareBar_->setFrame({0, screenHeight() - kBarHeight, 320, kShareBarHeight});
  shareBar_->setHidden(true);
  view()->insertSubviewBelow(shareBar_, qvToolBar_.get());
  processView_ = std::make_shared<QVProgressView>();
  processView_->initWithCenterAndStyle(view()->bounds().center(), 2);
  view()->addSubview(processView_);
}

PhotoShareControl* QVPhotoBaseController::shareControl() const { return shareBar_.get(); }

bool QVPhotoBaseController::isShareControlOpen() const { return shareBar_ && !shareBar_->isHidden(); }

void QVPhotoBaseController::reloadShareButtons() {
  if (shareBar_) shareBar_->reloadButtonStatus();
}

void QVPhotoBaseController::btnSharePress() {
  if (isIgNoreEvents_ || bFullScreen_) return;
  isIgNoreEvents_ = true;
  if (!isShareControlOpen()) Statistics::instance().getStatRecorderByID(kShareCounter)->addCount();
  doSharePress();
}

void QVPhotoBaseController::doSharePress() {
  if (shareBar_ && shareBar_->isHidden()) {
    QVSettingManager::set(setting::kSharePhotoTips, true);
    // The hints point at the tool bar and would cover the bar's row.
    removeNotifyTips();
    shareBar_->setHidden(false);
    switchShareControl(true);
    shareBar_->reloadButtonStatus();
  } else {
    switchShareControl(false);
  }
}

void QVPhotoBaseController::switchShareControl(bool open) {
  auto bar = shareBar_;
  if (bar) bar->setUserInteractionEnabled(false);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kShareSlideDuration, 0, kit::ViewAnimationOptionLayoutSubviews,
      [&] {
        if (bar) bar->setTransform(open ? AffineTransform::translation(0, -kShareBarHeight) : AffineTransform::identity());
      },
      [weak, bar, open](bool) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& viewer = static_cast<QVPhotoBaseController&>(*strong);
        const char* picture = open ? "share_highlight.png" : "share_normal.png";
        if (viewer.shareButton_) {
          viewer.shareButton_->setImageName(picture, 0);
          viewer.shareButton_->setImageName(picture, 1);
        }
        if (bar) {
          if (!open) bar->setHidden(true);
          bar->setUserInteractionEnabled(true);
        }
        viewer.isIgNoreEvents_ = false;
      });
}
