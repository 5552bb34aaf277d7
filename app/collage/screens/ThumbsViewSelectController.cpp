/*
 * Photo picker for the collage, in two modes. openFromViewer starts a new collage from a viewer
 * with a flip. openForAdding adds to an open editor and goes straight to the album list. Picks
 * live in selection_ as SelectImage entries holding a URL key and URL, and their images load on
 * the serial ResourceLoaderQueue. Handing the picks over first waits on that queue, then returns
 * to the main queue: gotoPuzzle, gotoPuzzleReal, pushPuzzleReal for a new collage, and
 * backToPuzzle, backToPuzzleReal, backToParent when adding. guideTip_ holds at most one tip at a
 * time.
 */
#include "app/collage/screens/ThumbsViewSelectController.h"

#include <algorithm>

#include "app/album/QVPhotoBaseController.h"
#include "app/base/QVSettingManager.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/screens/QVAlbumPickerSelectController.h"
#include "app/collage/screens/QVPuzzleTips.h"
#include "app/frame/DIYUIImageUtils.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

// The same duration is used for the flip in and the flip back, so leaving mirrors the opening.
constexpr double kFlipDuration = 0.75;

std::string localized(const char* key) { return kit::Bundle::localizedString(key); }

// Runs `task` on the main thread: at once there, otherwise posted without waiting.
void onMain(kit::Task task) {
  if (kit::RunLoop::main().isMainThread()) task();
  else kit::MainQueue::async(std::move(task));
}

}  // namespace

ThumbsViewSelectController::ThumbsViewSelectController() : QVThumbsViewController(0) { curState_ = 1; }

ThumbsViewSelectController::~ThumbsViewSelectController() {
  // Cancels the delayed grid build, which loadScrollViews() queued with this as its token.
  kit::RunLoop::main().cancelAll(this);
  if (guideTip_) {
    // The delegate is cleared first, so tipsWillRemove() is not called on a controller being
    // destroyed.
    guideTip_->setDelegate(nullptr);
    guideTip_->clearTips();
  }
  if (indicator_) indicator_->stopAnimating();
}

std::shared_ptr<ThumbsViewSelectController> ThumbsViewSelectController::openFromViewer(QVPhotoBaseController& viewer) {
  auto root = viewer.qvRootController();
  // The root navigation is preferred; the viewer's own navigation is the fallback.
  kit::NavigationController* navigation = root ? root->getRootNavigation() : nullptr;
  if (!navigation) navigation = viewer.navigationController();
  if (!navigation || !viewer.dataSource()) {
    // On failure the viewer's disableIgnore() runs and no picker is made.
    viewer.disableIgnore();
    return nullptr;
  }
  auto picker = std::make_shared<ThumbsViewSelectController>();
  picker->setDataSource(viewer.dataSource());
  picker->setAlbumName(viewer.dataSource()->getCurrentAlbumName().value_or(""));
  picker->setQvRootController(root);
  picker->setNavigator(viewer.navigator());
  picker->setParentViewer(std::dynamic_pointer_cast<QVPhotoBaseController>(viewer.shared_from_this()));
  picker->setMaxPhotoNum(QVCollageManager::defaultManager().getMaxPhotoCount());
  // The viewer's current photo becomes the first pick. If addImage refuses it, because of the
  // limit or the aspect ratio, the picker opens with nothing picked.
  picker->addImage(viewer.currentIndex());
  picker->setAddForPuzzle(false);
  // The push itself is not animated, so the flip is the only animation.
  kit::ViewAnimation::transitionWithView(
      navigation->view(), kFlipDuration,
      kit::ViewAnimationOptionCurveEaseInOut | kit::ViewAnimationOptionTransitionFlipFromRight,
      [navigation, picker] { navigation->pushViewController(picker, false); });
  return picker;
}

std::shared_ptr<ThumbsViewSelectController> ThumbsViewSelectController::openForAdding(
    const std::shared_ptr<ThumbsViewSelectDelegate>& editor, const std::shared_ptr<QVRootControllerDelegate>& root,
    const std::shared_ptr<QVPhotoDataDelegate>& dataSource, const std::weak_ptr<QVPhotoBaseController>& viewer,
    int most, const kit::Image& screen) {
  kit::NavigationController* navigation = root ? root->getRootNavigation() : nullptr;
  // Unlike openFromViewer, there is no fallback navigation here.
  if (!navigation || !dataSource) return nullptr;
  auto picker = std::make_shared<ThumbsViewSelectController>();
  picker->setDataSource(dataSource);
  picker->setAlbumName(dataSource->getCurrentAlbumName().value_or(""));
  picker->setQvRootController(root);
  picker->setParentViewer(viewer);
  picker->setMaxPhotoNum(most);
  picker->setAddForPuzzle(true);
  picker->setDelegate(editor);
  navigation->pushViewController(picker, false);
  // Pushed, then immediately covered by the album list, with `screen` as the picture for that
  // transition; goToAlbums() also clears the picks.
  picker->goToAlbums(screen);
  return picker;
}

kit::Image ThumbsViewSelectController::keyWindowPicture() {
  kit::Window* window = kit::Application::shared().keyWindow();
  // Renders the key window at scale 1, or returns an empty image when there is no key window.
  return window ? DIYUIImageUtils::renderImageFromViewAndScale(window->shared_from_this(), 1) : kit::Image();
}

std::shared_ptr<ThumbsViewSelectController> ThumbsViewSelectController::self() {
  // shared_from_this() is typed as a ViewController, so it is cast back to this class.
  return std::static_pointer_cast<ThumbsViewSelectController>(shared_from_this());
}

void ThumbsViewSelectController::setAddForPuzzle(bool add) {
  // Nothing changes when the mode is the same, and nothing is rebuilt until the view and top bar
  // exist.
  if (addForPuzzle_ == add) return;
  addForPuzzle_ = add;
  if (!isViewLoaded() || !topBar_) return;
  // The page was built for the other mode: its buttons and title change with it.
  if (leftButton_) leftButton_->removeFromSuperview();
  if (puzzleButton_) puzzleButton_->removeFromSuperview();
  createLeftButton();
  createRightButton();
  setAlbumLabel();
}

// ---------------------------------------------------------------- the page

void ThumbsViewSelectController::loadView() {
  QVThumbsViewController::loadView();
  indicator_ = std::make_shared<kit::ActivityIndicator>(kit::ActivityIndicator::Style::WhiteLarge);
  indicator_->setHidesWhenStopped(true);
  // Centred on the grid's area and spinning until buildGrid() stops it.
  indicator_->setCenter(getScrollRect().center());
  view()->addSubview(indicator_);
  indicator_->startAnimating();
}

void ThumbsViewSelectController::loadScrollViews() {
  // The grid comes a moment later, so the opening animation runs on a light page.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // this is the cancel token the destructor uses; the weak lock skips the build if the controller
  // is already gone.
  kit::RunLoop::main().after(kGridDelay, [weak] {
    if (auto strong = weak.lock()) static_cast<ThumbsViewSelectController&>(*strong).buildGrid();
  }, this);
}

void ThumbsViewSelectController::buildGrid() {
  // The grid is built once; later calls return at once.
  if (grid_) return;
  if (indicator_) indicator_->stopAnimating();
  grid_ = makeGrid();
  // Placed under shadowView_, so the shadow stays on top of the grid.
  view()->insertSubviewBelow(grid_, shadowView_.get());
  reloadThumbs();
  // Cells made now show their check marks growing in.
  thumbsAnimate_ = true;
  // The first layout makes cells so there is something to scroll to. The second, after scrolling
  // to scrollIndex_, makes the cells at the new position while thumbsAnimate_ is still true.
  grid_->layoutIfNeeded();
  grid_->scrollTPhotoIndex(scrollIndex_);
  grid_->layoutIfNeeded();
  thumbsAnimate_ = false;
  // Checked again once the grid is up, for a pick made before the page existed.
  checkSingleTip();
}

void ThumbsViewSelectController::createLeftButton() {
  leftButton_ = std::make_shared<QVLabelButton>();
  leftButton_->setLabelText(localized(addForPuzzle_ ? "返回" : "取消"));
  leftButton_->setLeftCenter({10, 27});
  leftButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { leftButtontab(); },
                         kit::ControlEventTouchUpInside);
  topBar_->addSubview(leftButton_);
  albumButton_ = leftButton_.get();  // resting while the fast-scroll bar is dragged
}

void ThumbsViewSelectController::createRightButton() {
  puzzleButton_ = std::make_shared<QVLabelButton>();
  puzzleButton_->setLabelText(localized("拼图"));
  puzzleButton_->setRightCeneter({310, 27});
  puzzleButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { rightButtontab(); },
                           kit::ControlEventTouchUpInside);
  topBar_->addSubview(puzzleButton_);
  // A raw alias of the puzzle button; puzzleButton_ owns it.
  cameraButton_ = puzzleButton_.get();
  updatePuzzleButton();
}

void ThumbsViewSelectController::setAlbumLabel() {
  // Add mode shows the album name; a new collage shows a fixed prompt.
  if (titleLabel_) titleLabel_->setText(addForPuzzle_ ? albumName_ : localized("选择照片"));
}

void ThumbsViewSelectController::updatePuzzleButton() {
  // Adding to an open editor may hand over nothing; a new collage needs a photo.
  if (puzzleButton_ && !addForPuzzle_) puzzleButton_->setEnabled(!selection_.empty());
}

void ThumbsViewSelectController::reloadToBottom() {
  reloadThumbs();
  if (grid_) {
    grid_->layoutIfNeeded();
    // Scrolls only after the layout, so the grid's content size is current.
    scrollToBottom();
  }
  if (dataSource_) albumName_ = dataSource_->getCurrentAlbumName().value_or("");
  setAlbumLabel();
}

void ThumbsViewSelectController::ablumLibraryChanged() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // Library change notices may arrive off the main thread; the work is moved to main and skipped
  // if the controller is gone.
  kit::MainQueue::async([weak] {
    if (auto strong = weak.lock()) {
      auto& picker = static_cast<ThumbsViewSelectController&>(*strong);
      picker.dropVanishedPicks();
      picker.reloadToBottom();
    }
  });
}

void ThumbsViewSelectController::dropVanishedPicks() {
  // Checks each pick's URL with the data source. The answers may come from any thread and in any
  // order; onMain runs them one at a time on main, and the last one removes the picks that were
  // reported gone.
  if (selection_.empty() || !dataSource_) return;
  struct Check {
    std::vector<SelectImagePtr> picks;
    std::vector<bool> gone;
    size_t pending;
  };
  // The Check is shared by every callback: it keeps a copy of the picks, one gone flag per pick,
  // and a countdown. With 3 picks and answers 1, 0, 1, the third answer brings pending to 0, gone
  // is {false, true, false}, and the second pick is removed.
  auto check = std::make_shared<Check>(Check{selection_, std::vector<bool>(selection_.size()), selection_.size()});
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  for (size_t i = 0; i < check->picks.size(); ++i) {
    dataSource_->CheckImageisExist(check->picks[i]->imageUrl(), [weak, check, i](int found) {
      onMain([weak, check, i, found] {
        // Only an answer of 1 counts as present; any other value marks the pick gone.
        check->gone[i] = found != 1;
        if (--check->pending > 0) return;
        auto strong = weak.lock();
        if (!strong) return;
        auto& picker = static_cast<ThumbsViewSelectController&>(*strong);
        // Only the picks this check asked about can go; a pick made meanwhile stays.
        std::erase_if(picker.selection_, [&](const SelectImagePtr& pick) {
          for (size_t k = 0; k < check->picks.size(); ++k)
            if (check->picks[k] == pick) return bool(check->gone[k]);
          return false;
        });
        picker.updatePuzzleButton();
        picker.reloadThumbs();
        if (picker.grid_) picker.grid_->layoutIfNeeded();
      });
    });
  }
}

// ---------------------------------------------------------------- picks

void ThumbsViewSelectController::addImage(int index) {
  // scrollIndex_ moves only when the pick is accepted; buildGrid() scrolls there.
  if (addSelected(index)) scrollIndex_ = index;
}

bool ThumbsViewSelectController::addSelected(int index) {
  // The limit is checked first, so a full selection shows the too-many tip whatever the index.
  if (int(selection_.size()) >= maxPhotoNum_) {
    showTip(QVPuzzleTips::kTooMany);
    return false;
  }
  // A data source that lacks this optional method makes every pick fail, silently.
  if (!dataSource_ || !dataSource_->answers(QVPhotoDataDelegate::Optional::aspectRatioThumbImageAtIndex))
    return false;
  // No photo there (an empty album): nothing to pick.
  if (index < 0 || index >= dataSource_->numberOfPhotos()) return false;
  // A thumb with zero width or height skips the ratio check. Otherwise height / width must lie
  // within kMinRatio to kMaxRatio; a 300-by-100 thumb gives 0.333.
  kit::Size size = dataSource_->aspectRatioThumbImageAtIndex(index).size();
  if (size.width > 0 && size.height > 0) {
    double ratio = size.height / size.width;
    if (ratio > kMaxRatio || ratio < kMinRatio) {
      showTip(QVPuzzleTips::kBadAspect);
      return false;
    }
  }
  didSelectThumbAtIndex(index);
  updatePuzzleButton();
  return true;
}

void ThumbsViewSelectController::didSelectThumbAtIndex(int index) {
  auto pick = std::make_shared<SelectImage>();
  kit::Value urls = dataSource_->imageURLsAtIndex(index);
  // Only the first entry of the URL dictionary is kept. An empty dictionary leaves the URL empty,
  // and findPick() never matches such a pick.
  if (const auto* dictionary = urls.dictionary(); dictionary && !dictionary->empty()) {
    pick->setImageUrlKey(dictionary->begin()->first);
    pick->setImageUrl(dictionary->begin()->second.toString());
  }
  selection_.push_back(pick);
  checkSingleTip();
  // The image loads behind the page; handing the picks over waits for this queue.
  auto source = dataSource_;
  // The task holds both the pick and the data source, so the load can finish after the picker is
  // gone.
  ResourceLoaderQueue::AddTask([pick, source, index] { pick->setImage(source->imageAtIndex(index)); });
}

std::vector<SelectImagePtr>::iterator ThumbsViewSelectController::findPick(int index) {
  if (selection_.empty() || !dataSource_) return selection_.end();
  kit::Value urls = dataSource_->imageURLsAtIndex(index);
  return std::find_if(selection_.begin(), selection_.end(), [&](const SelectImagePtr& pick) {
    // The pick's own key is looked up in this index's URLs, and the result is compared with the
    // URL the pick stored.
    return !pick->imageUrl().empty() && urls[pick->imageUrlKey()].toString() == pick->imageUrl();
  });
}

void ThumbsViewSelectController::removeSelected(int index) {
  auto found = findPick(index);
  // Only the first match is removed.
  if (found != selection_.end()) selection_.erase(found);
  updatePuzzleButton();
}

bool ThumbsViewSelectController::isSelected(int index) { return findPick(index) != selection_.end(); }

// ---------------------------------------------------------------- tips

void ThumbsViewSelectController::checkSingleTip() {
  // Only a new collage of one photo earns the hint; adding one photo to a collage does not.
  if (!addForPuzzle_ && selection_.size() == 1 && !QVSettingManager::get(setting::kSingelPuzzleTips))
    showTip(QVPuzzleTips::kSinglePhoto);
}

void ThumbsViewSelectController::showTip(int type) {
  // The old tip is taken out of guideTip_ and cut off from this controller before it clears, so
  // its removal does not call back into this controller.
  if (guideTip_) {
    auto old = std::move(guideTip_);
    old->setDelegate(nullptr);
    old->clearTips();
  }
  auto tip = std::make_shared<QVPuzzleTips>();
  tip->initWithTypeAndOffset(type, {0, 45});
  tip->setDelegate(this);
  // Horizontally at 160; vertically 54 points above the screen's bottom edge, cut to a whole
  // number (568 gives 514).
  tip->setCenter({160, double(int(QVSkinFactory::getFullScreenHeight() - 54))});
  view()->addSubview(tip);
  guideTip_ = tip;
}

void ThumbsViewSelectController::tipsWillRemove(QVTips& tips) {
  // A tip that is not the current one leaves guideTip_ alone, so an old tip closing does not drop
  // the new one.
  if (&tips == guideTip_.get()) guideTip_.reset();
}

// ---------------------------------------------------------------- buttons

void ThumbsViewSelectController::leftButtontab() {
  // In add mode the left button reads "返回" and reopens the album list, with no picture.
  if (addForPuzzle_) {
    goToAlbums({});
    return;
  }
  auto* navigation = navigationController();
  if (!navigation) return;
  // Back to the viewer with the flip the picker came with, the other way round; the
  // picks go with the page.
  auto keep = self();
  // keep holds the controller through the animation. The pop runs only if the picker is still on
  // top when the flip runs it.
  kit::ViewAnimation::transitionWithView(
      navigation->view(), kFlipDuration,
      kit::ViewAnimationOptionCurveEaseInOut | kit::ViewAnimationOptionTransitionFlipFromLeft, [navigation, keep] {
        if (navigation->topViewController() == keep.get()) navigation->popViewControllerAnimated(false);
      });
}

void ThumbsViewSelectController::rightButtontab() {
  if (addForPuzzle_) backToPuzzle();
  else gotoPuzzle();
}

void ThumbsViewSelectController::goToAlbums(const kit::Image& image) {
  auto* navigation = navigationController();
  if (!navigation) return;
  // The list gets this picker and the last scroll offset.
  auto list = std::make_shared<QVAlbumPickerSelectController>(dataSource_, self(), lastOffsetY_);
  auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
  animation->setType(QVNavigationAnimation::kTypePush);
  animation->setDirection(2);
  animation->pushViewControllerAndImage(list, image);
  list->view()->setBackgroundColor(kit::Color::rgba(0.1, 0.1, 0.1, 1.0));
  // Picks belong to one album: another album starts afresh, and the grid shows no ticks.
  selection_.clear();
  updatePuzzleButton();
  reloadThumbs();
}

void ThumbsViewSelectController::backToParent(const kit::Image& image) {
  // The delegate hears backNotify() even when the pop below does not happen.
  if (auto listener = delegate()) listener->backNotify();
  auto* navigation = navigationController();
  // Pops only when the picker is the top controller of its navigation.
  if (!navigation || navigation->topViewController() != this) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
  animation->setType(QVNavigationAnimation::kTypePush);
  animation->setDirection(3);
  animation->popViewController(image);
}

void ThumbsViewSelectController::setHandingOver(bool busy) {
  if (indicator_) {
    if (busy) indicator_->startAnimating();
    else indicator_->stopAnimating();
  }
  // Touches are blocked while the picks are being handed over, so the buttons cannot start a
  // second hand-over.
  if (isViewLoaded()) view()->setUserInteractionEnabled(!busy);
}

kit::NavigationController* ThumbsViewSelectController::rootNavigation() {
  auto root = qvRootController_.lock();
  kit::NavigationController* navigation = root ? root->getRootNavigation() : nullptr;
  // Falls back to the picker's own navigation when the root has none.
  return navigation ? navigation : navigationController();
}

void ThumbsViewSelectController::gotoPuzzle() {
  // A new collage needs at least one pick.
  if (selection_.empty()) return;
  setHandingOver(true);
  // Called on the main thread, before the wait is queued.
  QVCollageManager::defaultManager().getDataFromTempFile();
  // The queue is serial: this runs after every image load the picks queued.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  ResourceLoaderQueue::AddTask([weak] {
    kit::MainQueue::async([weak] {
      if (auto strong = weak.lock()) static_cast<ThumbsViewSelectController&>(*strong).gotoPuzzleReal();
    });
  });
}

void ThumbsViewSelectController::gotoPuzzleReal() {
  kit::ViewControllerPtr editor;
  // The editor is made on the main thread, from the picks as they stand once every load has run.
  if (auto navigator = navigator_.lock())
    editor = navigator->openCollageEditor(qvRootController_.lock(), dataSource_, parentViewer(), selection_);
  if (!editor) {
    KIT_LOGE("collage picker: no collage editor could be made");
    // The page is made usable again, so the user can try again.
    setHandingOver(false);
    return;
  }
  // The editor queues its first work on the collage task queue; it shows once that ran.
  // The main thread gets the editor back, so it is never released on the queue's thread.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto hop = [weak, editor]() mutable {
    kit::MainQueue::async([weak, editor = std::move(editor)] {
      if (auto strong = weak.lock()) static_cast<ThumbsViewSelectController&>(*strong).pushPuzzleReal(editor);
    });
  };
  // When the collage queue exists, the push waits behind the editor's first work on it; otherwise
  // it is only posted to the main queue.
  if (QVPuzzleQueue::exists()) QVPuzzleQueue::AddTask(std::move(hop));
  else hop();
}

void ThumbsViewSelectController::pushPuzzleReal(const kit::ViewControllerPtr& editor) {
  setHandingOver(false);
  kit::NavigationController* navigation = rootNavigation();
  if (!navigation) return;
  // Taken before the pop, so the transition starts from the picker's own page.
  kit::Image picture = keyWindowPicture();
  auto keep = self();
  // The picker leaves its own navigation without animation, and the editor is pushed onto the root
  // navigation over the picture.
  if (auto* own = navigationController(); own && own->topViewController() == this) own->popViewControllerAnimated(false);
  auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
  animation->setType(QVNavigationAnimation::kTypePush);
  animation->setDirection(3);
  animation->pushViewControllerAndImage(editor, picture);
}

void ThumbsViewSelectController::backToPuzzle() {
  setHandingOver(true);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // Waits, as gotoPuzzle() does, for every image load the picks queued.
  ResourceLoaderQueue::AddTask([weak] {
    kit::MainQueue::async([weak] {
      if (auto strong = weak.lock()) static_cast<ThumbsViewSelectController&>(*strong).backToPuzzleReal();
    });
  });
}

void ThumbsViewSelectController::backToPuzzleReal() {
  setHandingOver(false);
  // The delegate gets the picks with their images loaded; the picker then returns to the editor
  // over a picture of the screen.
  if (auto listener = delegate()) listener->addImageArray(selection_);
  backToParent(keyWindowPicture());
}
