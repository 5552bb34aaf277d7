/*
 * Runs the thumbnail page. loadView builds the grid, the shadow strip, the fast-scroll bar and the
 * top bar. The page is both the grid's data source and the scroll bar's delegate. Cell counts and
 * images come from the photo data delegate given to setDataSource, which reloads the grid and then
 * adds or removes the empty-album placeholder. Positions flow both ways: the grid reports its
 * position and scrollability to the bar, and the bar's fraction sets the grid's offset. A tap
 * hands the index and offset to the parent viewer; the buttons push the album picker or return to
 * the camera through the root controller.
 */
#include "app/album/QVThumbsViewController.h"

#include <algorithm>

#include "app/album/QVAlbumPickerController.h"
#include "app/album/QVPhotoBaseController.h"
#include "app/album/QVThumbView.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVViewFactory.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr int kAlbumListCounter = 12;
}

QVThumbsViewController::QVThumbsViewController(double offsetY) : initialOffsetY_(offsetY) {}

// Unhooks the grid and the bar from this page, so a grid or bar kept alive by another owner holds
// no pointer back to it.
QVThumbsViewController::~QVThumbsViewController() {
  if (grid_) {
    grid_->setDataSource(nullptr);
    grid_->setController(nullptr);
  }
  if (scrollBar_) scrollBar_->setDelegate(nullptr);
}

void QVThumbsViewController::setDataSource(std::shared_ptr<QVPhotoDataDelegate> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadThumbs();
}

kit::Rect QVThumbsViewController::getScrollRect() const {
  // The grid starts at y 55, under the top bar and its shadow, and runs to the screen's bottom: on
  // a 480-high screen it is 426 high.
  return {-1, 55, 300, QVSkinFactory::getFullScreenHeight() - 54};
}

void QVThumbsViewController::loadView() {
  setView(std::make_shared<kit::View>());
  view()->setFrame(QVSkinFactory::getFullScreenBound());
  loadScrollViews();

  shadowView_ = std::make_shared<QVImageView>(kit::Rect(0, 44, 320, 12));
  shadowView_->setImageName("ap_navigator_bottom.png");
  view()->addSubview(shadowView_);

  // The bar grows by the screen's extra height over 480, rounded up to the next multiple of 20,
  // and is lifted by half the rounding. Height 568 gives extra 88, r 12, extra 100 and lift 6, so
  // the frame is y 54 and height 492. An extra that is already a multiple of 20 still gets r 20:
  // 100 becomes 120, with lift 10.
  int extra = int(QVSkinFactory::getFullScreenHeight() - 480);
  int lift = 0;
  if (extra >= 1) {
    int r = 20 - extra % 20;
    extra += r;
    lift = r / 2;
  } else {
    extra = 0;
  }
  scrollBar_ = std::make_shared<QVPhotoScrollBar>(kit::Rect(299, 60 - lift, 17, 392 + extra), this);
  view()->addSubview(scrollBar_);

  topBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  titleLabel_ = topBar_->creatLabel({80, 16, 160, 22});
  setAlbumLabel();
  createLeftButton();
  createRightButton();
  view()->addSubview(topBar_);
  // A rebuilt view starts with no thumbnail marked as selected.
  selection_.clear();
  // Comes after the top bar is added, because the placeholder is inserted below topBar_.
  checkNoPhoto();
}

void QVThumbsViewController::loadScrollViews() {
  grid_ = makeGrid();
  view()->addSubview(grid_);
}

std::shared_ptr<QVThumbsView> QVThumbsViewController::makeGrid() {
  auto grid = std::make_shared<QVThumbsView>(getScrollRect());
  grid->setDataSource(this);
  grid->setController(this);
  grid->setScrollEnabled(true);
  grid->setAlwaysBounceVertical(true);
  grid->setShowsHorizontalScrollIndicator(false);
  grid->setShowsVerticalScrollIndicator(false);
  grid->setBackgroundColor(kit::Color::clear());
  grid->setContentOffset({0, initialOffsetY_});
  return grid;
}

void QVThumbsViewController::createLeftButton() {
  albumButton_ = topBar_->createButtonWithImageNormalAndOtherAndEnable(
      {7, 3, 50, 50}, "ps_toalbum_normal.png", "ps_toalbum_highlight.png", "ps_toalbum_disable.png");
  // goToAlbums does nothing when the page is not inside a navigation controller.
  albumButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { goToAlbums(); },
                          kit::ControlEventTouchUpInside);
}

void QVThumbsViewController::createRightButton() {
  cameraButton_ = topBar_->createButtonWithImageNormalAndOtherAndEnable(
      {263, 3, 50, 50}, "camera_normal.png", "camera_highlight.png", std::nullopt);
  cameraButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { thumbsBackToCamera(); },
                           kit::ControlEventTouchUpInside);
}

void QVThumbsViewController::setAlbumLabel() {
  // titleLabel_ stays null until loadView creates it. Before that, setAlbumName only stores the
  // name, and loadView shows it by calling this.
  if (titleLabel_) titleLabel_->setText(albumName_);
}

std::string QVThumbsViewController::titleText() const { return titleLabel_ ? titleLabel_->text() : std::string(); }

// The hooks bracket the reload for subclasses. Without a grid only the hooks run, but checkNoPhoto
// still loads the view when the album is empty.
void QVThumbsViewController::reloadThumbs() {
  willLoadThumbs();
  if (grid_) grid_->reloadData();
  didLoadThumbs();
  checkNoPhoto();
}

// grid_ and dataSource_ are used unchecked here. Layout comes before the scroll so that
// contentSize counts the reloaded rows, which scrollMoveTo reads. With no current album name, the
// title becomes empty.
void QVThumbsViewController::reloadToBottom() {
  reloadThumbs();
  grid_->layoutIfNeeded();
  scrollToBottom();
  if (titleLabel_) titleLabel_->setText(dataSource_->getCurrentAlbumName().value_or(""));
}

// Only a weak reference goes to the main queue, so a page released before the block runs is
// skipped, not kept alive.
void QVThumbsViewController::ablumLibraryChanged() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::MainQueue::async([weak] {
    if (auto strong = weak.lock()) static_cast<QVThumbsViewController&>(*strong).reloadToBottom();
  });
}

// The page counts as empty with no data source or zero photos. The placeholder is built once and
// kept until photos appear.
void QVThumbsViewController::checkNoPhoto() {
  bool empty = !dataSource_ || dataSource_->numberOfPhotos() == 0;
  if (empty && !placeholder_) {
    // view() runs loadView, which ends in checkNoPhoto and may already have placed a placeholder;
    // the next line keeps a second one from being added.
    if (!isViewLoaded()) view();
    if (placeholder_) return;  // loading the view placed it
    auto background = QVSkinFactory::getBackgroundView();
    background->setUserInteractionEnabled(true);
    auto noPhoto = QVViewFactory::createNoPhotoView();
    // The centre uses integer halves: 320 gives 160 and 481 gives 240.
    noPhoto->setCenter({double(int(QVSkinFactory::getFullScreenWidth()) / 2),
                        double(int(QVSkinFactory::getFullScreenHeight()) / 2)});
    background->addSubview(noPhoto);
    placeholder_ = background;
    view()->insertSubviewBelow(placeholder_, topBar_.get());
  } else if (!empty && placeholder_) {
    placeholder_->removeFromSuperview();
    placeholder_.reset();
  }
}

int QVThumbsViewController::thumbsViewNumberOfThumbs(QVThumbsView&) {
  return dataSource_ ? dataSource_->numberOfPhotos() : 0;
}

// Each call makes a new cell. dataSource_ is used unchecked, and the selection mark comes from the
// overridable isSelected.
std::shared_ptr<QVThumbView> QVThumbsViewController::thumbsViewThumbForIndex(QVThumbsView&, int index) {
  auto cell = std::make_shared<QVThumbView>();
  cell->setController(this);
  cell->setThumbImageWithAnimate(dataSource_->thumbImageAtIndex(index), isSelected(index), thumbsAnimate_);
  return cell;
}

// A linear search. In this class, selection_ is only ever cleared, and addSelected adds nothing.
bool QVThumbsViewController::isSelected(int index) {
  return std::find(selection_.begin(), selection_.end(), index) != selection_.end();
}

void QVThumbsViewController::noticePosition(double position) {
  if (scrollBar_) scrollBar_->moveToPosition(position);
}

void QVThumbsViewController::noticeScrolls(bool scrolls) {
  if (scrollBar_) scrollBar_->setHidden(!scrolls);
}

void QVThumbsViewController::scrollMoveTo(double fraction) {
  if (!grid_) return;  // a subclass may build the grid late
  // The fraction scales the scrollable range. With content height 1000 and frame height 426, the
  // range is 574 and 0.5 gives 287. When the content is shorter than the grid, y is negative and
  // the offset stays as it was.
  double y = fraction * (grid_->contentSize().height - grid_->frame().height());
  if (y >= 0) grid_->setContentOffset({0, y});
}

void QVThumbsViewController::photoScrollBarScrollBegan() {
  // The top-bar buttons stay inert for the whole drag of the bar.
  if (albumButton_) albumButton_->setUserInteractionEnabled(false);
  if (cameraButton_) cameraButton_->setUserInteractionEnabled(false);
}

void QVThumbsViewController::photoScrollBarScrollEnd() {
  if (albumButton_) albumButton_->setUserInteractionEnabled(true);
  if (cameraButton_) cameraButton_->setUserInteractionEnabled(true);
}

void QVThumbsViewController::didSelectThumbAtIndex(int index) {
  // The viewer gets the tapped index and the grid's current offset for later. grid_ is
  // dereferenced unchecked. Then the page is popped with a push-type animation in direction 3.
  if (auto viewer = parentViewer()) {
    viewer->setEnjoyFromThumb(true);
    viewer->reloadWithIndex(index);
    viewer->setLastThumbsOffsetY(grid_->contentOffset().y);
  }
  if (auto* navigation = navigationController()) {
    auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
    animation->setType(QVNavigationAnimation::kTypePush);
    animation->setDirection(3);
    animation->popViewController({});
  }
}

void QVThumbsViewController::thumbsBackToCamera() {
  // The bottom marker is stored as the last offset, so the thumbnails reopen at their end. Nothing
  // happens if the root controller is gone.
  if (auto viewer = parentViewer()) viewer->setLastThumbsOffsetY(QVThumbsView::kBottomMarker);
  if (auto root = qvRootController_.lock()) root->qvBackToCamera();
}

void QVThumbsViewController::goToAlbums() {
  auto* navigation = navigationController();
  if (!navigation) return;
  // Bumps the statistics recorder kAlbumListCounter each time the list opens.
  Statistics::instance().getStatRecorderByID(kAlbumListCounter)->addCount();
  // Needs the page to be owned by a shared_ptr. The picker holds the page strongly, together with
  // the data source and lastOffsetY_.
  auto self = std::static_pointer_cast<QVThumbsViewController>(shared_from_this());
  auto list = std::make_shared<QVAlbumPickerController>(dataSource_, self, lastOffsetY_);
  auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
  animation->setType(QVNavigationAnimation::kTypePush);
  animation->setDirection(2);
  animation->pushViewControllerAndImage(list, {});
  // Runs after the push; reading list->view() loads the picker's view if it is not loaded yet.
  list->view()->setBackgroundColor(kit::Color::rgba(0.1, 0.1, 0.1, 1.0));
}
