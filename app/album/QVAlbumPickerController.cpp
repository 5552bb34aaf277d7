/*
 * Builds the album picker: a scroll view of album tiles in two columns, with the saved-photos
 * album in the first slot, the data source's other albums after it and an end image below. One tap
 * recognizer on the scroll view maps the tap point to a tile and looks its album up again by
 * persistent id. selectAlbum makes that album current through the data source, asks the thumbnail
 * page to reload when the album changed, pops back through QVNavigationAnimation and hands the
 * list's scroll offset to the thumbnail page. reloadAlbums rebuilds everything from the data
 * source and runs again when the root controller reports a library change.
 */
#include "app/album/QVAlbumPickerController.h"

#include <cmath>

#include "app/services/QVRootControllerDelegate.h"
#include "app/album/QVThumbsViewController.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

// ---------------------------------------------------------------- QVAlbumItem

QVAlbumItem::QVAlbumItem(std::shared_ptr<kit::PhotoGroup> group, const kit::Rect& frame, bool)
    : kit::View(frame), assetsGroup_(std::move(group)) {
  setUserInteractionEnabled(true);
  cover_ = std::make_shared<kit::ImageView>(kit::Rect(20, 20, 100, 100));
  cover_->setContentMode(kit::ContentMode::ScaleToFill);
  // A null group counts as 0 photos and gets the placeholder image.
  int count = assetsGroup_ ? assetsGroup_->numberOfAssets() : 0;
  if (count > 0) {
    // The poster shows first; the enumeration then replaces it with the thumbnail of the photo at
    // index count - 1. The lambda captures by reference, so it is only usable while
    // enumerateAssets runs.
    cover_->setImage(assetsGroup_->posterImage());
    // The newest photo's square thumbnail.
    assetsGroup_->enumerateAssets([&](const std::shared_ptr<kit::PhotoAsset>& asset, int index, bool*) {
      if (asset && index == count - 1) cover_->setImage(asset->thumbnail());
    });
  } else {
    cover_->setImage(QVSkinFactory::getResourceImage("ap_nonphoto.png"));
  }
  // Covers the whole 140-point tile and is added after the cover, so it draws on top of the
  // 100-point cover inset by 20.
  auto frameImage = std::make_shared<QVImageView>(kit::Rect(0, 0, kSide, kSide));
  frameImage->setContentMode(kit::ContentMode::ScaleToFill);
  frameImage->setImageName("ap_frame.png");
  nameLabel_ = std::make_shared<QVLabel>(kit::Rect(0, 137, kSide, 20));
  nameLabel_->setLabelStyle(8);
  nameLabel_->setLabelAlignment(1);
  nameLabel_->setText(assetsGroup_ ? assetsGroup_->name() : std::string());
  countLabel_ = std::make_shared<QVLabel>(kit::Rect(0, 155, kSide, 10));
  countLabel_->setLabelStyle(9);
  countLabel_->setLabelAlignment(1);
  std::string text = kit::Bundle::localizedString("%d photos");
  // The first %d of the localized pattern is replaced by the count; a translation without %d is
  // shown unchanged.
  size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
  countLabel_->setText(text);
  addSubview(cover_);
  addSubview(frameImage);
  addSubview(nameLabel_);
  addSubview(countLabel_);
}

// ---------------------------------------------------------------- QVAlbumPickerController

QVAlbumPickerController::QVAlbumPickerController(std::shared_ptr<QVPhotoDataDelegate> dataSource,
                                                 std::weak_ptr<QVThumbsViewController> parent, double offsetY)
    : dataSource_(std::move(dataSource)), parent_(std::move(parent)), offsetY_(offsetY) {}

void QVAlbumPickerController::viewDidLoad() {
  // The page draws its own top bar instead.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true);
  view()->setFrame(QVSkinFactory::getFullScreenBound());
  view()->addSubview(QVSkinFactory::getBackgroundView());
  shadowView_ = std::make_shared<QVImageView>(kit::Rect(0, 44, 320, 13));
  shadowView_->setImageName("ap_navigator_bottom.png");
  view()->addSubview(shadowView_);
  bottomImage_ = std::make_shared<QVImageView>(kit::Rect(0, 445, 320, 35));
  bottomImage_->setImageName("ap_bg_bottom.png");
  view()->addSubview(bottomImage_);
  topBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  createTopButton();
  auto title = std::make_shared<QVImageView>(kit::Rect(103, 16, 112, 24));
  title->setImageName("ap_title.png");
  topBar_->addSubview(title);
  view()->addSubview(topBar_);
  // Runs after the top bar exists, because reloadAlbums sizes the scroll view from the bar's
  // height.
  reloadAlbums();
}

void QVAlbumPickerController::createTopButton() {
  auto* button = topBar_->createButtonWithImageNormalAndOtherAndEnable({263, 3, 50, 50}, "camera_normal.png",
                                                                      "camera_highlight.png", std::nullopt);
  // The first controller of the stack is the root controller, which goes back to the camera.
  button->addTarget(this, [this](kit::Control&, const kit::Event*) {
    auto* navigation = navigationController();
    // Does nothing outside a navigation stack, or when the first controller does not implement
    // QVRootControllerDelegate.
    if (!navigation || navigation->viewControllers().empty()) return;
    if (auto* root = dynamic_cast<QVRootControllerDelegate*>(navigation->viewControllers().front().get()))
      root->qvBackToCamera();
  }, kit::ControlEventTouchUpInside);
}

void QVAlbumPickerController::reloadAlbums() {
  // On a reload the old scroll view, with its tiles and recognizer, is removed and rebuilt from
  // scratch.
  if (scrollView_) scrollView_->removeFromSuperview();
  double W = QVSkinFactory::getFullScreenWidth(), H = QVSkinFactory::getFullScreenHeight();
  double barHeight = topBar_ ? topBar_->bounds().height() : 54;
  scrollView_ = std::make_shared<kit::ScrollView>(kit::Rect(0, barHeight + 1, W, H - barHeight - 1));
  scrollView_->setPagingEnabled(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);

  auto system = dataSource_->getSystemAlbum();
  auto others = dataSource_->getAlbums();
  int otherCount = int(others.size());
  // Each row holds two tiles and the saved-photos tile takes a slot, so slots = others + 1; 4
  // other albums give ceil(5/2) = 3 rows, and 3 × 180 + 38 = 578.
  double height = kRowHeight * std::ceil((otherCount + 1) / 2.0) + 38;
  // Content that would fit inside the frame is made one point taller than it, so the list can
  // still scroll.
  if (scrollView_->frame().height() >= height) height = scrollView_->frame().height() + 1;
  scrollView_->setContentSize({320, height});
  // Restores the vertical offset the page was opened with.
  scrollView_->setContentOffset({scrollView_->contentOffset().x, offsetY_});
  auto tap = std::make_shared<kit::TapGestureRecognizer>(
      [this](kit::GestureRecognizer& recognizer) { handleScrollTap(recognizer); });
  scrollView_->addGestureRecognizer(tap);

  auto addTile = [&](const std::shared_ptr<kit::PhotoGroup>& group, int slot, bool isSystem) {
    // Even slots go in the left column and odd slots in the right; slot 3 gives x 162 and y 19 +
    // 180 × 1 = 199.
    double x = slot % 2 == 0 ? 18 : 162;
    double y = 19 + kRowHeight * (slot / 2);
    scrollView_->addSubview(std::make_shared<QVAlbumItem>(group, kit::Rect(x, y, 140, 140), isSystem));
  };
  // Without a saved-photos album slot 0 stays empty, and the others still start at slot 1.
  if (system) addTile(system, 0, true);
  for (int i = 0; i < otherCount; ++i) addTile(others[size_t(i)], i + 1, false);

  // With fewer than 3 other albums the end image sits at a fixed 415; otherwise it goes below the
  // last row, so 4 others give 203 + 180 × 2 = 563.
  double endY = otherCount < 3 ? 415 : 203 + kRowHeight * std::ceil(otherCount / 2.0);
  endImage_ = std::make_shared<QVImageView>(kit::Rect(16, endY, 288, 38));
  endImage_->setImageName("ap_end.png");
  scrollView_->addSubview(endImage_);
  // Inserted under the shadow view, so the shadow strip draws over scrolled tiles.
  view()->insertSubviewBelow(scrollView_, shadowView_.get());
}

std::vector<QVAlbumItem*> QVAlbumPickerController::tiles() const {
  // Collects only QVAlbumItem subviews, so the end image and any other views are skipped.
  std::vector<QVAlbumItem*> found;
  if (scrollView_)
    for (auto& view : scrollView_->subviews())
      if (auto* tile = dynamic_cast<QVAlbumItem*>(view.get())) found.push_back(tile);
  return found;
}

void QVAlbumPickerController::handleScrollTap(kit::GestureRecognizer& tap) {
  // Acts only on an ended tap. The point is in scroll-view coordinates, the same space as the tile
  // frames, so the scroll position needs no correction.
  if (tap.state() != kit::GestureState::Ended) return;
  kit::Point p = tap.locationInView(scrollView_.get());
  for (auto* tile : tiles())
    if (tile->frame().contains(p)) {
      // A tile without a group ignores the tap; the id is looked up again in the data source's
      // current lists.
      if (tile->assetsGroup()) QVAlbumSelected(tile->assetsGroup()->persistentID());
      return;
    }
}

void QVAlbumPickerController::QVAlbumSelected(const std::string& persistentID) {
  std::shared_ptr<kit::PhotoGroup> found;
  auto system = dataSource_->getSystemAlbum();
  // Checks saved photos first, then the others in order; an id that is not found does nothing.
  if (system && system->persistentID() == persistentID) found = system;
  if (!found)
    for (auto& group : dataSource_->getAlbums())
      if (group && group->persistentID() == persistentID) {
        found = group;
        break;
      }
  if (found) selectAlbum(found);
}

void QVAlbumPickerController::selectAlbum(const std::shared_ptr<kit::PhotoGroup>& group) {
  auto parent = parent_.lock();
  // Choosing the current album again skips the data change and the thumbnail reload, but still
  // pops.
  if (group != dataSource_->getCurrentGroup()) {
    dataSource_->changeCurrentGroup(group);
    if (parent) parent->reloadToBottom();
  }
  // Read before popping; falls back to the opening offset when there is no scroll view.
  double offset = scrollView_ ? scrollView_->contentOffset().y : offsetY_;
  if (auto* navigation = navigationController()) {
    auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
    animation->setType(QVNavigationAnimation::kTypePush);
    animation->setDirection(3);
    animation->popViewController({});
  }
  // Handed over even when the album did not change.
  if (parent) parent->setLastOffsetY(offset);
}

void QVAlbumPickerController::ablumLibraryChanged() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // Posted to the main queue because the call may come from any thread. The weak pointer drops the
  // reload if the controller is gone, and an unloaded view is skipped because viewDidLoad builds
  // the tiles itself.
  kit::MainQueue::async([weak] {
    if (auto strong = weak.lock()) {
      auto& list = static_cast<QVAlbumPickerController&>(*strong);
      if (list.isViewLoaded()) list.reloadAlbums();
    }
  });
}
