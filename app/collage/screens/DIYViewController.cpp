/*
 * Runs the collage editor: the picks go into the shared image store, a style factory built on it
 * draws the canvas, and the chooser, tool bar and add/delete button drive that factory. After any
 * add or delete the factory rebuilds its style list around the last style, and styleListRebuilt
 * takes the new index or closes the editor when there is none. Delayed and animated callbacks hold
 * the editor weakly and check flags such as closing_ and isShowSelectView_ before acting. Saving
 * and cancelling both end in backToEdit, which runs once and lays a picture of the screen over the
 * view for the flip back.
 */
#include "app/collage/screens/DIYViewController.h"

#include <algorithm>

#include "app/base/QVPhotoDataDelegate.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/screens/CollageEditorExit.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVViewFactory.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

using kit::AffineTransform;
using kit::Rect;

namespace {

constexpr double kBarHeight = 54;
// Seconds: the canvas growing or shrinking between canvas and chooser, the wait before the first
// chooser, and how long a guide stays fully shown before it fades.
constexpr double kChooserDuration = 0.3;
constexpr double kFirstChooserDelay = 0.2;
constexpr double kGuideHold = 1.5;
constexpr double kGuideFade = 0.7;
// A style whose per-photo filters are on, and one (the waterfall) that has none.
constexpr int kFiltersOn = 1;
constexpr int kNoFilters = 2;

constexpr const char* kAddImage = "puzzle_addphoto.png";
constexpr const char* kRemoveImage = "puzzle_removephoto.png";

double screenHeight() { return QVSkinFactory::getFullScreenHeight(); }

// A picture of what the key window shows, at one pixel per point.
kit::Image keyWindowPicture() {
  kit::Window* window = kit::Application::shared().keyWindow();
  // With no key window the picture is an empty image, so the cover laid in backToEdit shows
  // nothing.
  return window ? kit::renderViewToImage(*window, 1) : kit::Image();
}

}  // namespace

DIYViewController::DIYViewController(std::weak_ptr<QVRootControllerDelegate> root,
                                     std::shared_ptr<QVPhotoDataDelegate> dataSource,
                                     std::weak_ptr<AlbumModeDelegate> parent, std::vector<SelectImagePtr> picks)
    : imageFactory_(&PuzzleImageFactory::getInstance()),
      dataSource_(std::move(dataSource)),
      mrRootController_(std::move(root)),
      parent_(std::move(parent)) {
  auto& manager = QVCollageManager::defaultManager();
  // Set for as long as the editor is open; backToEdit sets it back to false, or the destructor
  // does when the editor is dropped without closing.
  manager.updateStatus(true);
  // The cell count a single-photo collage starts with; deleting lowers it one cell at a time.
  lastSingelNum_ = manager.getSingelNumMax();
  QVPuzzleQueue::Init();
  QVPuzzleQueue::ResourceInit();
  Statistics::puzzleActionHelper().clear();
  setImageFactory(std::move(picks));
}

DIYViewController::~DIYViewController() {
  // Drops the delayed first chooser and the flip back, both queued with this editor as their
  // token, so neither runs on a destroyed editor.
  kit::RunLoop::main().cancelAll(this);
  hints_.clearAll();
  QVPuzzleQueue::ResourceDestroy();
  QVPuzzleQueue::Destroy();
  if (mrNavigationBar_) mrNavigationBar_->setDelegate(nullptr);
  if (selectView_) {
    selectView_->setDelegate(nullptr);
    selectView_->remoAllImges();
    selectView_->removeFromSuperview();
  }
  // The controllers read the store: they go first.
  puzzlefactory_.reset();
  imageFactory_->clearImage();
  // Gone without closing (the stack was dropped): the catalogue may take up updates again.
  if (!closing_) QVCollageManager::defaultManager().updateStatus(false);
}

std::shared_ptr<DIYViewController> DIYViewController::self() {
  return std::static_pointer_cast<DIYViewController>(shared_from_this());
}

int DIYViewController::currentFilterType() const {
  return puzzlefactory_ ? puzzlefactory_->getCurruntFilterTYpe(styleIndex_) : 0;
}

// ---------------------------------------------------------------- photos and styles

void DIYViewController::setImageFactory(std::vector<SelectImagePtr> picks) {
  firstPhotoNum_ = int(picks.size());
  imageFactory_->setImageArray(std::move(picks));
  if (!puzzlefactory_) {
    puzzlefactory_ = std::make_unique<PuzzleModelFactory>(imageFactory_);
    puzzlefactory_->setViewControllerDelegate(this);
    // One photo makes a single-photo collage with lastSingelNum_ cells; zero photos take neither
    // branch, so styleIndex_ stays -1 and the editor closes once it is on screen.
    if (firstPhotoNum_ == 1) {
      sigelModel_ = true;
      QVSettingManager::set(setting::kSingelPuzzleTips, true);
      styleIndex_ = puzzlefactory_->reInitFactoryWithLastStyleEnumAndImageNum(-1, lastSingelNum_);
    } else if (firstPhotoNum_ > 1) {
      styleIndex_ = puzzlefactory_->reInitFactoryWithLastStyleEnum(-1);
    }
  }
  if (styleIndex_ < 0) KIT_LOGE("collage editor: no collage style for %d photos", firstPhotoNum_);
  checkImageNum();
}

void DIYViewController::styleListRebuilt(int styleIndex) {
  // A negative index means the factory found no style for the new photo set, and the editor closes
  // instead of showing an empty canvas.
  if (styleIndex < 0) {
    KIT_LOGE("collage editor: no collage style after the photos changed");
    styleIndex_ = -1;
    closeWithoutStyle();
    return;
  }
  styleIndex_ = styleIndex;
  selectStyle(styleIndex_);
  puzzlefactory_->useRealStyleByIndex(styleIndex_);
  // The rebuilt layout has new cells, so any selected cell is dropped and the button goes back to
  // adding.
  clearSelectNotify(-1);
  // The style count may have changed, so the next time the chooser opens it is loaded afresh with
  // the new page count.
  hasLoadSelectView_ = false;
  checkImageNum();
}

void DIYViewController::selectStyle(int styleIndex) {
  lastStyleEnum_ = puzzlefactory_->getStyleEnumByIndex(styleIndex);
  // showSelectView also hands the canvas to the chooser, so the old canvas is taken out only while
  // showView_ still holds it.
  if (displayView_ && displayView_->superview() == showView_.get()) displayView_->removeFromSuperview();
  displayView_ = puzzlefactory_->getDisplayViewByIndex(styleIndex);
  if (displayView_) showView_->addSubview(displayView_);
  enableFilterButton();
}

void DIYViewController::enableFilterButton() {
  // Filter type 2 (a style without filters) disables the button, type 1 lights it, and any other
  // type leaves it enabled and unlit.
  const int type = currentFilterType();
  mrNavigationBar_->btnFilter()->setEnabled(type != kNoFilters);
  mrNavigationBar_->setFilterButtonHighlight(type == kFiltersOn);
}

// ---------------------------------------------------------------- building the view

void DIYViewController::viewDidLoad() {
  const double H = screenHeight();
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());

  // Points on a 320-wide screen. For H = 480 the bar's top is at 426, the 50×50 add/delete button
  // spans 373 to 423 (3 points above the bar), and the canvas is 426 high, cut to whole points.
  mrNavigationBar_ = std::make_shared<QVPuzzleToolbar>(Rect(0, H - kBarHeight, 320, kBarHeight));
  mrNavigationBar_->setDelegate(this);

  const double barTop = mrNavigationBar_->frame().y();
  compareDelete_ = std::make_shared<QVButton>(Rect(268, barTop - 53, 50, 50));
  setCompareDeleteImage(kAddImage);
  compareDelete_->addTarget(this, [this](kit::Control&, const kit::Event*) { deleteButtonUp(); },
                            kit::ControlEventTouchUpInside);

  showView_ = std::make_shared<kit::View>(Rect(0, 0, 320, double(int(H - kBarHeight))));
  root->addSubview(showView_);
  root->addSubview(compareDelete_);
  root->addSubview(mrNavigationBar_);
  checkImageNum();

  const int styles = puzzlefactory_ ? puzzlefactory_->getStyleCount() : 0;
  selectView_ = std::make_shared<PuzzleStyleSelectView>(Rect(0, 0, 320, H - kBarHeight), styles);
  // The chooser sits under the tool bar, so the bar stays usable over it, and it starts a full
  // screen height down, out of sight.
  root->insertSubviewBelow(selectView_, mrNavigationBar_.get());
  selectView_->setTransform(AffineTransform::translation(0, H));
  selectView_->setDelegate(this);

  indicator_ = std::make_shared<kit::ActivityIndicator>(kit::ActivityIndicator::Style::WhiteLarge);
  indicator_->setHidesWhenStopped(true);
  indicator_->setCenter({160, H / 2});
  root->addSubview(indicator_);

  if (styleIndex_ < 0) return;  // closes once on screen
  // The chooser shows at once without animation; touches stay off until, 0.2 seconds later, it is
  // reloaded around the current canvas.
  loadDefaultSelectView();
  root->setUserInteractionEnabled(false);
  std::weak_ptr<DIYViewController> weak = self();
  // Queued with this editor as token so the destructor can cancel it; the weak pointer also skips
  // it once the editor is gone or closing.
  kit::RunLoop::main().after(
      kFirstChooserDelay,
      [weak] {
        auto editor = weak.lock();
        if (!editor || editor->closing_) return;
        editor->view()->setUserInteractionEnabled(true);
        editor->isShowSelectView_ = true;
        editor->showSelectView(false);
      },
      this);
}

void DIYViewController::viewDidAppear(bool) {
  if (styleIndex_ < 0 && !closing_) closeWithoutStyle();
}

void DIYViewController::closeWithoutStyle() {
  if (closing_ || !isViewLoaded()) return;
  // Touches go off first, so nothing reaches the tool bar while the flip back is queued.
  view()->setUserInteractionEnabled(false);
  backToEdit();
}

void DIYViewController::enterChooserState() {
  // While the chooser is up the canvas loses its selected cell and uses its display style;
  // pageSelect and styleListRebuilt switch back to the real style.
  puzzlefactory_->clearSelectByControl(styleIndex_);
  puzzlefactory_->useDisplayStyleByIndex(styleIndex_);
  mrNavigationBar_->setUserInteractionEnabled(false);
  mrNavigationBar_->btnFilter()->setEnabled(false);
  mrNavigationBar_->btnShuffle()->setEnabled(false);
  mrNavigationBar_->btnOk()->setEnabled(false);
  mrNavigationBar_->setFilterButtonHighlight(false);
  showView_->setUserInteractionEnabled(false);
  compareDelete_->setHidden(true);
  mrNavigationBar_->setStyleButtonHighlight(true);
}

void DIYViewController::loadDefaultSelectView() {
  enterChooserState();
  hasLoadSelectView_ = true;
  selectView_->loadDeafultWithImageViewAndDeaultIndex(puzzlefactory_->getStyleCount(), nullptr, styleIndex_);
  selectView_->setTransform(AffineTransform::identity());
  selectView_->showPageView(true);
  selectView_->showName();
  mrNavigationBar_->setUserInteractionEnabled(true);
}

// ---------------------------------------------------------------- the chooser

void DIYViewController::showSelectView(bool animate) {
  enterChooserState();
  // A chooser already loaded only turns to the current page; after a style rebuild it is loaded
  // again with the page count.
  if (hasLoadSelectView_) {
    selectView_->dataReloadWithPageIndexWithImageView(styleIndex_, displayView_);
  } else {
    hasLoadSelectView_ = true;
    selectView_->dataReloadWithPageNumWithImageViewAndDeaultIndex(puzzlefactory_->getStyleCount(), displayView_,
                                                                  styleIndex_);
  }
  selectView_->setTransform(AffineTransform::identity());
  const AffineTransform pageScale = PuzzzleStyleItemView::getScaleTransForm();
  if (!animate) {
    if (displayView_) displayView_->setTransform(pageScale);
    selectView_->showPageView(true);
    selectView_->showName();
    mrNavigationBar_->setUserInteractionEnabled(true);
    return;
  }
  std::weak_ptr<DIYViewController> weak = self();
  std::shared_ptr<kit::View> shrinking = displayView_;
  kit::ViewAnimation::animate(
      kChooserDuration, 0, 0,
      [&] {
        if (shrinking) shrinking->setTransform(pageScale);
      },
      [weak](bool) {
        auto editor = weak.lock();
        // A style picked during the shrink has already cleared isShowSelectView_, so the chooser's
        // pages and name are not shown again.
        if (!editor || !editor->isShowSelectView_) return;
        editor->selectView_->showPageView(true);
        editor->selectView_->showName();
        editor->mrNavigationBar_->setUserInteractionEnabled(true);
      });
}

void DIYViewController::pageSelect(int styleIndex) {
  if (closing_ || !puzzlefactory_ || styleIndex < 0 || styleIndex >= puzzlefactory_->getStyleCount()) return;
  // Opening the chooser set this true, so picking a page turns it false, which lets
  // showDeleteButton reveal the button again.
  isShowSelectView_ = !isShowSelectView_;
  QVPuzzleQueue::cancelAllIncompleteOperations();
  // A selected cell belongs to the old style, so its selection is cleared there before styleIndex_
  // moves.
  if (selectIndex_ != -1) puzzlefactory_->clearSelectByControl(styleIndex_);
  styleIndex_ = styleIndex;

  selectView_->setTransform(AffineTransform::translation(0, screenHeight()));
  selectView_->remoAllImges();
  selectStyle(styleIndex_);

  mrNavigationBar_->setUserInteractionEnabled(false);
  mrNavigationBar_->btnShuffle()->setEnabled(true);
  mrNavigationBar_->btnOk()->setEnabled(true);
  mrNavigationBar_->setStyleButtonHighlight(false);
  // The new canvas starts at the chooser's page scale and grows back to full size over 0.3
  // seconds.
  std::shared_ptr<kit::View> growing = displayView_;
  if (growing) growing->setTransform(PuzzzleStyleItemView::getScaleTransForm());
  std::weak_ptr<DIYViewController> weak = self();
  kit::ViewAnimation::animate(
      kChooserDuration, 0, 0,
      [&] {
        if (growing) growing->setTransform(AffineTransform::identity());
      },
      [weak](bool) {
        auto editor = weak.lock();
        // A close during the grow stops the rest: the real style, the button and the guides come
        // only for an editor still open.
        if (!editor || editor->closing_) return;
        editor->showView_->setUserInteractionEnabled(true);
        editor->selectView_->showPageView(false);
        editor->mrNavigationBar_->setUserInteractionEnabled(true);
        editor->showDeleteButton();
        editor->puzzlefactory_->useRealStyleByIndex(editor->styleIndex_);
        editor->doAppearAnimation();
      });
}

void DIYViewController::getDisplayImageWithCallback(int styleIndex, DisplayCallback callback) {
  if (!puzzlefactory_) return;
  puzzlefactory_->getDisplayImageViewWithCallback(
      styleIndex, [callback](const PuzzleFactoryError&, const std::shared_ptr<kit::View>& view) {
        if (callback) callback(view);
      });
}

std::string DIYViewController::getDisplayNameByIndex(int styleIndex) {
  return puzzlefactory_ ? puzzlefactory_->getStyleNameByIndex(styleIndex) : std::string();
}

// ---------------------------------------------------------------- tool bar

void DIYViewController::btnStylePressed(QVButton&) {
  Statistics::puzzleActionHelper().styleAction();
  // The style button toggles. With the chooser up, it asks the chooser to hide; otherwise it opens
  // the chooser with animation.
  if (isShowSelectView_) {
    selectView_->hideSelectView();
    return;
  }
  isShowSelectView_ = true;
  showSelectView(true);
}

void DIYViewController::btnShufflePressed(QVButton&) {
  Statistics::puzzleActionHelper().shuffleAction();
  // One press marks the hint as done for good, so show never offers it again.
  QVSettingManager::set(setting::kPuzzleShuffleTips, true);
  hints_.clearShuffle();
  puzzlefactory_->shuffleWithCallback(styleIndex_, nullptr);
  ++shuffleTimes_;
}

void DIYViewController::btnFilterPressed(QVButton&) {
  Statistics::puzzleActionHelper().filterAction();
  QVSettingManager::set(setting::kPuzzleFilterTips, true);
  hints_.clearFilter();
  // The bar stays off until the factory's callback. The highlight is then read back from the
  // factory's current filter type.
  mrNavigationBar_->setUserInteractionEnabled(false);
  std::weak_ptr<DIYViewController> weak = self();
  puzzlefactory_->randomFilterWithCallback(styleIndex_, [weak](const PuzzleFactoryError&) {
    auto editor = weak.lock();
    if (!editor) return;
    editor->mrNavigationBar_->setFilterButtonHighlight(editor->currentFilterType() == kFiltersOn);
    editor->mrNavigationBar_->setUserInteractionEnabled(true);
  });
}

// ---------------------------------------------------------------- add and delete

void DIYViewController::setCompareDeleteImage(const char* name) {
  compareDelete_->setImageName(name, 0);
  compareDelete_->setImageName(name, 1);
}

void DIYViewController::checkImageNum() {
  // Add is offered only with several photos below the catalogue's maximum. For example, with a
  // maximum of 9, holding 9 photos or being in single-photo mode hides it.
  showAddBUtton_ =
      !(sigelModel_ || imageFactory_->getImageCount() >= QVCollageManager::defaultManager().getMaxPhotoCount());
  showDeleteButton();
}

void DIYViewController::showDeleteButton() {
  if (!compareDelete_) return;
  // Delete mode shows the button; otherwise only an allowed add does. The open chooser hides it
  // either way. Example: one photo in single-photo mode with 3 cells keeps the remove button, but
  // with 1 cell it is hidden.
  bool shown = deleteStatusOpen_ || showAddBUtton_;
  // The last photo cannot go; in single-photo mode the last cell cannot either.
  if (deleteStatusOpen_ && imageFactory_->getImageCount() == 1 && !(sigelModel_ && lastSingelNum_ > 1)) shown = false;
  compareDelete_->setHidden(!shown || isShowSelectView_);
}

void DIYViewController::selectNotify(int cell) {
  selectIndex_ = cell;
  // A cell selected in the canvas turns the button into remove for that cell; clearing the
  // selection turns it back into add.
  deleteStatusOpen_ = true;
  if (compareDelete_) setCompareDeleteImage(kRemoveImage);
  showDeleteButton();
}

void DIYViewController::clearSelectNotify(int) {
  selectIndex_ = -1;
  deleteStatusOpen_ = false;
  if (compareDelete_) setCompareDeleteImage(kAddImage);
  showDeleteButton();
}

void DIYViewController::deleteButtonUp() {
  // Ignored while saving or closing, so no photo change lands under a render or a flip.
  if (closing_ || saving_) return;
  if (deleteStatusOpen_) {
    Statistics::puzzleActionHelper().deleteAction();
    deleteImage();
  } else {
    Statistics::puzzleActionHelper().addAction();
    addImage();
  }
}

void DIYViewController::deleteImage() {
  int rebuilt;
  if (imageFactory_->getImageCount() < 2) {
    // One photo: only a single-photo collage with cells to spare loses one.
    if (!sigelModel_ || lastSingelNum_ <= 1) return;
    // Example: a single-photo collage with 3 cells becomes 2 cells of the same photo, in the same
    // style.
    --lastSingelNum_;
    rebuilt = puzzlefactory_->reInitFactoryWithLastStyleEnumAndImageNum(lastStyleEnum_, lastSingelNum_);
  } else {
    // With several photos the selected cell's photo is removed; with no selection nothing happens.
    if (selectIndex_ < 0) return;
    puzzlefactory_->deleteImageNotifyWithStyleIndex(selectIndex_, styleIndex_);
    rebuilt = puzzlefactory_->reInitFactoryWithLastStyleEnum(lastStyleEnum_);
  }
  styleListRebuilt(rebuilt);
}

void DIYViewController::addImage() {
  const int held = imageFactory_->getImageCount();
  const int most = QVCollageManager::defaultManager().getMaxPhotoCount();
  if (held >= most) return;
  // The current album is remembered so backNotify can make it current again when the picker
  // closes.
  if (dataSource_) lastGroupPid_ = dataSource_->getCurrentAlbumPid();
  auto navigator = navigator_.lock();
  if (!navigator) {
    KIT_LOGE("collage editor: no photo picker to add photos with");
    return;
  }
  // The picker may add only the remaining room: a maximum of 9 with 4 held allows 5.
  navigator->openAddPhotoPicker(*this, most - held, keyWindowPicture());
}

void DIYViewController::addImageArray(const std::vector<SelectImagePtr>& items) {
  if (items.empty() || closing_ || !puzzlefactory_) return;
  std::vector<SelectImagePtr> all = imageFactory_->imageArray();
  const size_t most = size_t(QVCollageManager::defaultManager().getMaxPhotoCount());
  // Null items are skipped and picks past the maximum are dropped. With a maximum of 9, 7 held and
  // 4 picked, only the first 2 are added.
  for (const auto& item : items)
    if (item && all.size() < most) all.push_back(item);
  imageFactory_->setImageArray(std::move(all));
  styleListRebuilt(puzzlefactory_->reInitFactoryWithLastStyleEnum(lastStyleEnum_));
}

void DIYViewController::backNotify() {
  if (dataSource_) dataSource_->changeCurrentGroupByID(lastGroupPid_);
}

// ---------------------------------------------------------------- guides and hints

void DIYViewController::doAppearAnimation() {
  // At most one guide per appearance, and the long-press guide wins over the double-click guide.
  // Each shows while its counter is at most 1 and raises the counter by one each time.
  std::shared_ptr<QVImageView> guide;
  if (QVSettingManager::get(setting::kPuzzleLongPressGuide) <= 1 &&
      QVCollageManager::needLongPressGuideWith(lastStyleEnum_)) {
    guide = QVViewFactory::createPuzzleLongPressGuide();
    QVSettingManager::set(setting::kPuzzleLongPressGuide,
                          QVSettingManager::get(setting::kPuzzleLongPressGuide) + 1);
  } else if (QVSettingManager::get(setting::kPuzzleDoubleClickGuide) <= 1 &&
             QVCollageManager::needDoubleClickGuideWith(lastStyleEnum_)) {
    guide = QVViewFactory::createPuzzleDoubleClickGuide();
    QVSettingManager::set(setting::kPuzzleDoubleClickGuide,
                          QVSettingManager::get(setting::kPuzzleDoubleClickGuide) + 1);
  } else {
    doNotifyTips();
    return;
  }
  if (guide_) guide_->removeFromSuperview();
  guide_ = guide;
  guide->setCenter(showView_->center());
  view()->addSubview(guide);
  notificationWillAppear();
  std::weak_ptr<DIYViewController> weak = self();
  std::weak_ptr<kit::View> weakGuide = guide;
  // The guide holds for 1.5 seconds, then fades linearly over 0.7, and touches stay off until it
  // is gone.
  kit::ViewAnimation::animate(
      kGuideFade, kGuideHold, kit::ViewAnimationOptionCurveLinear, [&] { guide->setAlpha(0); },
      [weak, weakGuide](bool) {
        auto editor = weak.lock();
        auto shown = weakGuide.lock();
        if (shown) shown->removeFromSuperview();
        // A guide replaced meanwhile is removed but hands nothing back; only the current guide
        // turns touches on and shows the hints.
        if (!editor || editor->guide_ != shown) return;
        editor->guide_.reset();
        editor->notificationWillDisappear(true);
      });
}

void DIYViewController::notificationWillAppear() {
  mrNavigationBar_->setUserInteractionEnabled(false);
  compareDelete_->setUserInteractionEnabled(false);
  showView_->setUserInteractionEnabled(false);
}

void DIYViewController::notificationWillDisappear(bool runHints) {
  mrNavigationBar_->setUserInteractionEnabled(true);
  compareDelete_->setUserInteractionEnabled(true);
  showView_->setUserInteractionEnabled(true);
  if (runHints) doNotifyTips();
}

void DIYViewController::doNotifyTips() {
  // The hints point down at 14 points above the bar, e.g. 412 on a 480-high screen; a style
  // without filters gets no filter hint.
  hints_.show(*view(), screenHeight() - kBarHeight - 14, currentFilterType() != kNoFilters);
}

// ---------------------------------------------------------------- saving and closing

void DIYViewController::addRecords(int save) {
  // A single-photo collage counts its cells, any other its photos; `save` is 1 for a saved collage
  // and 0 for a cancel.
  const int resultCount = sigelModel_ ? lastSingelNum_ : imageFactory_->getImageCount();
  Statistics::instance().addActionRecorder(
      PuzzleEditRecord(save, firstPhotoNum_, resultCount, shuffleTimes_, currentFilterType(), lastStyleEnum_));
  Statistics::instance().addActionRecorder(PuzzleActionRecord(save));
}

void DIYViewController::btnOkPressed(QVButton&) {
  // saving_ stops a second press and also blocks add/delete and cancel until the album answers.
  if (saving_ || closing_ || !puzzlefactory_) return;
  saving_ = true;
  view()->setUserInteractionEnabled(false);
  indicator_->startAnimating();
  std::weak_ptr<DIYViewController> weak = self();
  // The editor is the weak owner, so a result for a gone editor is dropped. Only a result of 1
  // closes it; any other keeps it open through saveFailed.
  CollageEditorExit::saveCollage(*puzzlefactory_, styleIndex_, dataSource_, parent_, weak, [weak](int result) {
    auto editor = weak.lock();
    if (!editor) return;
    if (result != 1) {
      editor->saveFailed(result);
      return;
    }
    editor->indicator_->stopAnimating();
    editor->addRecords(1);
    editor->backToEdit();
  });
}

// The collage was not written: the editor stays with it, says so, and takes touches again.
void DIYViewController::saveFailed(int code) {
  KIT_LOGE("collage editor: the collage was not saved (%d)", code);
  saving_ = false;
  indicator_->stopAnimating();
  view()->setUserInteractionEnabled(true);
  // The notice sits at the canvas's middle, e.g. y 213 on a 480-high screen.
  exit_.showFailure(*view(), {160, (screenHeight() - kBarHeight) / 2});
}

void DIYViewController::btnCancelPressed(QVButton&) {
  if (saving_ || closing_) return;
  view()->setUserInteractionEnabled(false);
  addRecords(0);
  backToEdit();
}

void DIYViewController::backToEdit() {
  // closing_ makes the close one-shot: a later cancel, saved result or lost style does nothing.
  if (closing_) return;
  closing_ = true;
  QVPuzzleQueue::cancelAllIncompleteOperations();
  QVPuzzleQueue::ResourcecancelAllIncompleteOperations();

  // The screen is pictured before the chooser's images and the canvas go and is then laid over the
  // view, so the flip shows the last frame rather than an emptied screen.
  const kit::Image picture = keyWindowPicture();
  if (selectView_) selectView_->remoAllImges();
  if (showView_) showView_->removeFromSuperview();
  if (isViewLoaded()) {
    cover_ = std::make_shared<kit::ImageView>(Rect(0, 0, 320, screenHeight()));
    cover_->setImage(picture);
    view()->addSubview(cover_);
  }
  // Done here, so the destructor, seeing closing_, does not set it again.
  QVCollageManager::defaultManager().updateStatus(false);

  // The flip waits on the run loop with this editor as token; the destructor's cancelAll drops it
  // if the editor goes first.
  CollageEditorExit::flipAndPop(self(), this);
}
