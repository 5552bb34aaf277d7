/*
 * Owns a collage: a picture view, either split or plain, with its canvas, plus one
 * DIYCompositeImage record per photo. initController binds each record to a new DIYPuzzleItemView.
 * styleControl_ supplies the style data, and layoutProcess lays out the canvas, background and
 * cells, optionally animated, and then adds the frames; filters are applied at the end of the
 * animation or by later calls. Selection, long-press drags and neighbour swaps are tracked as cell
 * indexes in selectIndex_, chooseIndex_, lastchooseindex_ and moveinIndex_, where -1 means none.
 * Filter-pass notices reach the factory delegate through the shared NotifyTarget under its mutex,
 * so after setDelegate(nullptr) no queued notice calls the factory.
 */
#include "app/collage/DIYPuzzleMangerController.h"

#include <cmath>

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/collage/DIYTransFormFactory.h"
#include "app/collage/PuzzlePicView_Splite.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/frame/DIYUIImageUtils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

DIYPuzzleMangerController::DIYPuzzleMangerController(int photoNum, bool spliteMode)
    : itemCount_(std::max(0, photoNum)) {
  if (spliteMode) picView_ = std::make_shared<PuzzlePicView_Splite>(kit::Rect());
  else picView_ = std::make_shared<DIYPuzzlePicView>(kit::Rect());
  picView_->setImageDelegate(this);
  for (int i = 0; i < itemCount_; ++i) {
    // Each record is given its cell index, which it passes back in delegate calls.
    auto record = std::make_unique<DIYCompositeImage>(i);
    record->setDelegate(this);
    compositeItem_.push_back(std::move(record));
  }
}

DIYPuzzleMangerController::~DIYPuzzleMangerController() {
  // Clearing the delegate also clears the notify target's factory, so queued notices skip it.
  setDelegate(nullptr);
  picView_->setImageDelegate(nullptr);
  picView_->removeSubItemview();
  for (auto& record : compositeItem_) record->setDelegate(nullptr);
  compositeItem_.clear();
}

DIYPuzzleItemView* DIYPuzzleMangerController::cellView(int cell) const {
  // Any index out of range, -1 included, gives nullptr, so callers can pass "none" indexes
  // directly.
  return validCell(cell) ? compositeItem_[size_t(cell)]->display().get() : nullptr;
}

void DIYPuzzleMangerController::initController() {
  picView_->removeSubItemview();
  picView_->transForm(styleControl_ ? styleControl_->getPuzzleFrame() : kit::Rect());
  clearSelect();
  const kit::Rect canvas = picView_->canvasView()->bounds();
  for (auto& record : compositeItem_) {
    // Each cell starts zero-sized at the canvas centre; layoutProcess gives it its real frame.
    auto view = std::make_shared<DIYPuzzleItemView>(kit::Rect(canvas.width() / 2, canvas.height() / 2, 0, 0));
    record->setDIYCompositeImageProrocol(view);
    picView_->addItemView(view);
  }
}

void DIYPuzzleMangerController::layoutProcess(bool animated) {
  if (!styleControl_) return;
  if (animated) {
    // An animated layout cancels queued work, so filter tasks from the old layout do not land on
    // the new one.
    QVPuzzleQueue::cancelAllIncompleteOperations();
    QVPuzzleQueue::ResourcecancelAllIncompleteOperations();
  }
  picView_->transForm(styleControl_->getPuzzleFrame());
  picView_->setContentViewSize(styleControl_->getContentSize());
  picView_->removeFrame();
  picView_->addbackGround(styleControl_->getRandomStylePaper());
  // Once this is set, applyDefaultStyle no longer lays out.
  haslayoutProcess_ = true;
  clearSelect();
  for (auto& record : compositeItem_) {
    if (auto* v = record->display().get()) {
      // Old overlays and frames are removed before each record adds its new frame data.
      v->removeFilter();
      v->removeFrame();
    }
    record->addFrameData();
  }
  if (animated) {
    // The style is captured at the start, so the completion adds that style's frame even if
    // styleControl_ changes meanwhile.
    auto model = styleControl_;
    std::weak_ptr<int> alive = alive_;
    kit::ViewAnimation::animate(
        kLayoutDuration, kLayoutDelay, 0,
        [this] {
          for (auto& record : compositeItem_) record->layoutProcess();
        },
        [this, model, alive](bool) {
          // A factory rebuilt during the animation has let this controller go.
          if (alive.expired()) return;
          for (auto& record : compositeItem_) record->addFrameFinal();
          // In the animated path, filters are applied only after the animation ends.
          applyRandomFilter(false);
          picView_->addFrameReal(model->getRandomStyleFrame());
        });
  } else {
    // Without animation, each record is laid out and framed right away, and no filter pass runs.
    for (auto& record : compositeItem_) {
      record->layoutProcess();
      record->addFrameFinal();
    }
    picView_->addFrameReal(styleControl_->getRandomStyleFrame());
  }
}

void DIYPuzzleMangerController::applyRandomFilter(bool instantly) {
  hasApplyFilter_ = true;
  // Queued tasks are cancelled only for a non-instant pass outside display style.
  if (!instantly && !useDisplayStyle_) QVPuzzleQueue::cancelAllIncompleteOperations();
  // An instant pass may come from the collage task queue: views change on the main thread.
  kit::MainQueue::sync([this] {
    for (auto& record : compositeItem_)
      if (auto* v = record->display().get()) v->removeFilter();
  });
  for (auto& record : compositeItem_)
    if (auto* v = record->display().get()) v->applyFilter(instantly);
  notifyFilterPass();
}

void DIYPuzzleMangerController::notifyFilterPass() {
  if (!modelFactoryDelegate_) return;
  // The notice runs on the task queue; the target may be let go before it runs.
  std::weak_ptr<NotifyTarget> weak = notifyTarget_;
  QVPuzzleQueue::AddTask([weak] {
    if (auto target = weak.lock()) {
      // Holding the mutex pairs with setDelegate, so the factory cannot be swapped or cleared in
      // the middle of the call.
      std::lock_guard lock(target->mutex);
      if (target->factory) target->factory->applyFilterNotify();
    }
  });
}

void DIYPuzzleMangerController::applyDefaultStyle() {
  if (!haslayoutProcess_) layoutProcess(false);
}

void DIYPuzzleMangerController::applyDefaultFilter() {
  // The first call runs an instant pass, and later calls do nothing once any pass has run.
  if (!hasApplyFilter_) applyRandomFilter(true);
}

void DIYPuzzleMangerController::applyFilter() {
  hasApplyFilter_ = true;
  clearSelect();
  // Only the chosen cell and the moved-in cell get a new pass.
  if (auto* v = cellView(chooseIndex_)) v->applyFilter(false);
  if (auto* v = cellView(moveinIndex_)) v->applyFilter(false);
  notifyFilterPass();
}

void DIYPuzzleMangerController::useDisplayStyle() {
  useDisplayStyle_ = true;
  // Display style turns rasterizing off; useRealStyle turns it back on, though setRasterize only
  // enables it for rotated cells.
  for (auto& record : compositeItem_)
    if (auto* v = record->display().get()) v->setRasterize(false);
  QVPuzzleQueue::cancelAllIncompleteOperations();
  // When the style uses filters by default, the overlays are kept.
  if (styleControl_ && styleControl_->defaultUseFilter()) return;
  for (auto& record : compositeItem_)
    if (auto* v = record->display().get()) v->removeFilter();
}

void DIYPuzzleMangerController::useRealStyle() {
  useDisplayStyle_ = false;
  for (auto& record : compositeItem_)
    if (auto* v = record->display().get()) v->setRasterize(true);
  QVPuzzleQueue::cancelAllIncompleteOperations();
  if (styleControl_ && styleControl_->defaultUseFilter()) return;
  for (auto& record : compositeItem_)
    if (auto* v = record->display().get()) v->applyFilter(false);
}

void DIYPuzzleMangerController::selectNotify(int cell) {
  // Selection is ignored for the kSegment control type.
  if (getControlType() == PuzzleModelstyleControlDelegate::kSegment) return;
  if (selectIndex_ != -1 && selectIndex_ != cell)
    if (auto* v = cellView(selectIndex_)) v->updateSelectStatus(false);
  if (cell != -1 && cell != selectIndex_) {
    if (auto* v = cellView(cell)) v->updateSelectStatus(true);
    if (modelFactoryDelegate_) modelFactoryDelegate_->selectNotify(cell);
  }
  // Tapping the selected cell again deselects it. With cell 2 selected, tapping 2 clears the
  // selection, while tapping 3 unmarks 2, marks 3 and notifies the factory.
  if (cell == selectIndex_) clearSelect();
  else selectIndex_ = cell;
}

void DIYPuzzleMangerController::clearSelect() {
  if (selectIndex_ != -1) {
    // The chosen cell keeps its border here; only other selected cells are unmarked.
    if (selectIndex_ != chooseIndex_)
      if (auto* v = cellView(selectIndex_)) v->updateSelectStatus(false);
    if (modelFactoryDelegate_) modelFactoryDelegate_->clearSelectNotify(selectIndex_);
  }
  selectIndex_ = -1;
}

void DIYPuzzleMangerController::doubleNotify(int cell) {
  Statistics::puzzleActionHelper().dbClickAction();
  if (selectIndex_ != -1 && selectIndex_ != cell) clearSelect();
}

void DIYPuzzleMangerController::chooseNotifyAndGesture(int cell, kit::GestureRecognizer& gesture) {
  if (getControlType() == PuzzleModelstyleControlDelegate::kSegment) return;
  clearSelect();
  switch (gesture.state()) {
    case kit::GestureState::Began:
      // A new long press is ignored while a drag is already under way.
      if (isMoving_) return;
      Statistics::puzzleActionHelper().longPressAction();
      isMoving_ = true;
      chooseIndex_ = lastchooseindex_ = cell;
      picView_->chooseNotifyAndGesture(cell, gesture);
      break;
    case kit::GestureState::Changed:
      // Only the cell that started the drag passes its moves on.
      if (cell == lastchooseindex_) picView_->chooseNotifyAndGesture(cell, gesture);
      break;
    case kit::GestureState::Ended:
    case kit::GestureState::Cancelled:
    case kit::GestureState::Failed:
      // Ends from other cells are ignored, so only the dragging cell's end clears isMoving_.
      if (cell != lastchooseindex_) return;
      picView_->chooseNotifyAndGesture(cell, gesture);
      isMoving_ = false;
      lastchooseindex_ = -1;
      break;
    default:
      break;
  }
}

ShufflePhotoFramePtr DIYPuzzleMangerController::getRandomPhotoFrameByIndex(int cell) {
  return styleControl_ ? styleControl_->getRandomPhotoFrameByIndex(cell) : nullptr;
}

ShufflePhotoRectPtr DIYPuzzleMangerController::getRandomPhotoRectByIndex(int cell) {
  return styleControl_ ? styleControl_->getRandomPhotoRectByIndex(cell) : nullptr;
}

int DIYPuzzleMangerController::getRandomPhotoIndexByIndex(int cell) {
  return styleControl_ ? styleControl_->getRandomPhotoIndexByIndex(cell) : -1;
}

int DIYPuzzleMangerController::getRandomPhotoFilterByIndex(int cell) {
  return styleControl_ ? styleControl_->getRandomPhotoFilterByIndex(cell) : 0;
}

kit::Image DIYPuzzleMangerController::getRandomPhotoImageByIndex(int photo) {
  return modelFactoryDelegate_ ? modelFactoryDelegate_->getUIImageByIndex(photo) : kit::Image();
}

int DIYPuzzleMangerController::getControlType() { return styleControl_ ? styleControl_->getControlType() : 0; }

bool DIYPuzzleMangerController::needUseForControl() { return styleControl_ && styleControl_->needUseForControl(); }

kit::Size DIYPuzzleMangerController::getPuzzlePicSize() {
  return styleControl_ ? styleControl_->getContentSize() : kit::Size{};
}

void DIYPuzzleMangerController::setDelegate(PuzzleModelFactoryDegate* factory) {
  modelFactoryDelegate_ = factory;
  // The factory pointer is written under the same mutex the queued notice reads it under.
  std::lock_guard lock(notifyTarget_->mutex);
  notifyTarget_->factory = factory;
}

std::shared_ptr<kit::View> DIYPuzzleMangerController::getDisplayView() { return picView_->canvasView(); }

kit::Image DIYPuzzleMangerController::getSaveImage() {
  clearSelect();
  // The selection is cleared first, so its border is off in the saved render.
  kit::Image image = DIYUIImageUtils::renderImageFromViewAndScale(picView_->getRenderContentView(), kSaveScale);
  if (image.isEmpty()) KIT_LOGE("collage: the save render could not be made");
  return image;
}

int DIYPuzzleMangerController::getImageIndexBySelect(int cell) {
  return validCell(cell) ? compositeItem_[size_t(cell)]->getSeclectImageIndex() : -1;
}

void DIYPuzzleMangerController::RandomProcess() {
  if (styleControl_) styleControl_->RandomProcess();
}

void DIYPuzzleMangerController::RandomProcessFilter() {
  if (styleControl_) styleControl_->RandomProcessFilter();
}

int DIYPuzzleMangerController::getStyleEnum() { return styleControl_ ? styleControl_->getStyleEnum() : -1; }

std::string DIYPuzzleMangerController::getStyleName() { return styleControl_ ? styleControl_->getStyleName() : ""; }

int DIYPuzzleMangerController::getCurruntFilterTYpe() {
  return styleControl_ ? styleControl_->getCurruntFilterTYpe() : 0;
}

// ---- drag -----------------------------------------------------------------------------

kit::Image DIYPuzzleMangerController::getCompositeImageByIndex(int cell) {
  auto* v = cellView(cell);
  return v ? v->getChooseImage() : kit::Image();
}

kit::Rect DIYPuzzleMangerController::getCompositeItemRectByIndex(int cell) {
  auto* v = cellView(cell);
  return v ? v->getChooseItemRect() : kit::Rect();
}

float DIYPuzzleMangerController::getCompositeItemAngelByIndex(int cell) {
  auto* v = cellView(cell);
  return v ? v->getChooseItemAngel() : 0.f;
}

void DIYPuzzleMangerController::resetDisplayStatusByIndex(bool hidden, int cell) {
  if (auto* v = cellView(cell)) v->resetDisplayStatus(hidden);
}

int DIYPuzzleMangerController::updateCheckMoveIn(kit::Point p) {
  // Higher indexes are checked first, and the first cell containing the point wins.
  for (int k = itemCount_ - 1; k >= 0; --k) {
    // The dragged cell itself is never a drop target.
    if (k == chooseIndex_) continue;
    auto* v = cellView(k);
    if (!v || !v->checkContainsPoint(p)) continue;
    // The mask is changed only when the target changes. Moving from cell 1 into cell 3 unmasks 1
    // and masks 3.
    if (k != moveinIndex_) {
      clearMoveIn();
      moveinIndex_ = k;
      v->setMask(true);
    }
    return moveinIndex_;
  }
  clearMoveIn();
  return -1;
}

void DIYPuzzleMangerController::clearMoveIn() {
  if (auto* v = cellView(moveinIndex_)) v->setMask(false);
  moveinIndex_ = -1;
}

void DIYPuzzleMangerController::ChangeChooseView() {
  if (auto* v = cellView(chooseIndex_)) v->updateSelectStatus(false);
  if (auto* v = cellView(moveinIndex_)) v->setMask(false);
  // After the swap, the cell dropped onto becomes the chosen cell.
  std::swap(chooseIndex_, moveinIndex_);
}

void DIYPuzzleMangerController::reloadChooseView() {
  Statistics::puzzleActionHelper().exchangeAction();
  if (!validCell(chooseIndex_) || !validCell(moveinIndex_) || !styleControl_) return;
  DIYCompositeImage& a = *compositeItem_[size_t(chooseIndex_)];
  DIYCompositeImage& b = *compositeItem_[size_t(moveinIndex_)];
  // Photos trade cells along with their pan and zoom, so each photo keeps its crop in its new
  // cell.
  if (styleControl_->needExchangeImage()) {
    const int ai = a.getSeclectImageIndex(), bi = b.getSeclectImageIndex();
    auto at = a.display()->getTransformParam();
    auto bt = b.display()->getTransformParam();
    a.reloadDIYImage(bi);
    a.display()->setTransformParam(*bt);
    b.reloadDIYImage(ai);
    b.display()->setTransformParam(*at);
    // The captured transforms go back to the factory once both have been applied.
    DIYTransFormFactory::releaseTransform(std::move(at));
    DIYTransFormFactory::releaseTransform(std::move(bt));
  } else {
    // Without an image exchange, only the overlays are cleared; the style then swaps the filters.
    a.display()->removeFilter();
    b.display()->removeFilter();
  }
  styleControl_->exChangeFilterAndSecond(chooseIndex_, moveinIndex_);
}

int DIYPuzzleMangerController::getContentSyle() { return styleControl_ ? styleControl_->getContentSyle() : 0; }

int DIYPuzzleMangerController::neighbour(bool up) const {
  if (!validCell(chooseIndex_)) return -1;
  const int n = up ? chooseIndex_ - 1 : chooseIndex_ + 1;
  return validCell(n) ? n : -1;
}

double DIYPuzzleMangerController::neighbourDistance(const kit::Rect& r, bool up, bool* exists) const {
  const int n = neighbour(up);
  *exists = n != -1;
  if (n == -1) return 0;
  const kit::Rect nr = cellView(n)->getChooseItemRect();
  // Up measures the gap between top edges and down the gap between bottom edges; r.y 100 with a
  // neighbour at y 40 gives 60 going up.
  return up ? r.y() - nr.y() : (nr.y() + nr.height()) - (r.y() + r.height());
}

int DIYPuzzleMangerController::getSwapScrollHeightWithRealframeAndDirectionUp(kit::Rect r, bool up) {
  bool exists = false;
  const double d = neighbourDistance(r, up, &exists);
  // The distance is cut to an int, and a missing neighbour gives 0.
  return exists ? int(d) : 0;
}

bool DIYPuzzleMangerController::checkNeedSwapScrollHeightWithRealframeAndDirectionUp(kit::Rect r, bool up) {
  bool exists = false;
  const double d = neighbourDistance(r, up, &exists);
  // A swap is due once an existing neighbour lies closer than kSwapSlack.
  return exists && d < kSwapSlack;
}

// No bounds check is made here, so the result can be -1 or itemCount_.
int DIYPuzzleMangerController::getChooseIndexByDirectionUp(bool up) { return up ? chooseIndex_ - 1 : chooseIndex_ + 1; }

void DIYPuzzleMangerController::reloadSwapViewAndDirectionUp(bool up) {
  Statistics::puzzleActionHelper().exchangeAction();
  const int c = chooseIndex_, n = neighbour(up);
  if (n == -1 || !styleControl_) return;
  DIYCompositeImage& cr = *compositeItem_[size_t(c)];
  DIYCompositeImage& nr = *compositeItem_[size_t(n)];
  cr.display()->updateSelectStatus(false);
  auto ct = cr.display()->getTransformParam();
  auto nt = nr.display()->getTransformParam();
  // The style swaps the photo indexes and filters first. Each record then relays out with its new
  // photo and takes the other cell's captured transform.
  styleControl_->exChangPhotoIndexAndSecond(c, n);
  styleControl_->exChangeFilterAndSecond(c, n);
  cr.layoutProcess();
  cr.display()->setTransformParam(*nt);
  nr.layoutProcess();
  nr.display()->setTransformParam(*ct);
  DIYTransFormFactory::releaseTransform(std::move(ct));
  DIYTransFormFactory::releaseTransform(std::move(nt));
  // The choice follows the moved photo into the neighbour's cell.
  chooseIndex_ = n;
}
