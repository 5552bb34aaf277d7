/*
 * Builds one controller per catalogue style ID from QVCollageManager. The factory registers itself
 * as each controller's delegate and keeps the controllers in a list whose positions are the style
 * indices. Editor calls look up a controller by index, then either call it directly, queue work on
 * the collage task and resource queues, or post to the main queue. Posted main-queue work captures
 * the raw factory with a weak pointer to alive_. The destructor clears alive_'s flag first, so
 * such work that runs later returns without touching the factory.
 */
#include "app/collage/PuzzleModelFactory.h"

#include "app/collage/QVCollageManager.h"
#include "app/collage/QVPuzzleQueue.h"
#include "platform/foundation/RunLoop.h"

PuzzleModelFactory::PuzzleModelFactory(PuzzleImageFactory* store) : imageFactory_(store) {}

PuzzleModelFactory::~PuzzleModelFactory() {
  alive_->on = false;
  clearControllers();
}

void PuzzleModelFactory::clearControllers() {
  // Each controller is detached before it is dropped, because a controller still held elsewhere
  // could otherwise call back into this factory.
  for (auto& c : controllers_) c->setDelegate(nullptr);
  controllers_.clear();
}

std::shared_ptr<DIYPuzzleMangerController> PuzzleModelFactory::controller(int style) const {
  return style >= 0 && style < int(controllers_.size()) ? controllers_[size_t(style)] : nullptr;
}

int PuzzleModelFactory::reInitFactoryWithLastStyleEnum(int lastStyleId) {
  return initStyleByPhotoNumWithLastStyleEnum(getImageCount(), lastStyleId);
}

int PuzzleModelFactory::initStyleByPhotoNumWithLastStyleEnum(int photoNum, int lastStyleId) {
  clearControllers();
  return initControlWithLastStyleEnumUseSingel(photoNum, lastStyleId, false);
}

int PuzzleModelFactory::reInitFactoryWithLastStyleEnumAndImageNum(int lastStyleId, int cells) {
  clearControllers();
  return initControlWithLastStyleEnumUseSingel(cells, lastStyleId, true);
}

int PuzzleModelFactory::initControlWithLastStyleEnumUseSingel(int cells, int lastStyleId, bool singel) {
  auto& manager = QVCollageManager::defaultManager();
  int result = -1;
  for (int id : manager.getStyleIDArrayBySingel(singel)) {
    auto c = manager.getControlByIDWithPhotoNumUseSingelAndImageFactory(id, cells, singel, imageFactory_);
    if (!c) continue;
    c->setDelegate(this);
    controllers_.push_back(c);
    c->initController();
    c->RandomProcess();
    // Only the first controller whose ID equals lastStyleId is laid out here; with IDs 3, 5 and 8
    // and lastStyleId 5, the answer is 1.
    if (result == -1 && id == lastStyleId) {
      c->layoutProcess(true);
      result = int(controllers_.size()) - 1;
    }
  }
  // No style at all (a damaged catalogue): nothing to show.
  if (controllers_.empty()) return -1;
  if (result > 0) return result;
  auto& first = controllers_.front();
  // With no previous style, the first layout is shown without animation and given a random filter.
  if (lastStyleId == -1) {
    first->layoutProcess(false);
    first->applyRandomFilter(false);
  } else {
    first->layoutProcess(true);
  }
  return 0;
}

std::shared_ptr<kit::View> PuzzleModelFactory::getDisplayViewByIndex(int style) {
  auto c = controller(style);
  return c ? c->getDisplayView() : nullptr;
}

void PuzzleModelFactory::getSaveImageWithCallback(int style, SaveCallback cb) {
  auto c = controller(style);
  if (!c) return;
  // Cancelling is switched off while the save waits behind the task queue and then the resource
  // queue, so work queued earlier on both runs first. It is switched back on just before the image
  // is rendered on the main queue.
  QVPuzzleQueue::setCanCancelStatus(false);
  QVPuzzleQueue::AddTask([c, cb] {
    QVPuzzleQueue::ResourceAddTask([c, cb] {
      QVPuzzleQueue::setCanCancelStatus(true);
      kit::MainQueue::async([c, cb] {
        const kit::Image image = c->getSaveImage();
        if (cb) cb(PuzzleFactoryError{}, image);
      });
    });
  });
}

void PuzzleModelFactory::getDisplayImageViewWithCallback(int style, ViewCallback cb) {
  auto c = controller(style);
  if (!c) return;
  c->applyDefaultStyle();
  // The default filter and the callback run on the task queue, not on the main queue.
  QVPuzzleQueue::AddTask([c, cb] {
    c->applyDefaultFilter();
    auto view = c->getDisplayView();
    if (cb) cb(PuzzleFactoryError{}, view);
  });
}

void PuzzleModelFactory::shuffleWithCallback(int style, DoneCallback cb) {
  std::weak_ptr<Alive> alive = alive_;
  kit::MainQueue::async([this, alive, style] {
    if (auto a = alive.lock(); a && a->on) shuffleReal(style);
  });
  // The callback runs at once, before the posted shuffle has happened.
  if (cb) cb(PuzzleFactoryError{});
}

void PuzzleModelFactory::shuffleReal(int style) {
  if (auto c = controller(style)) {
    c->RandomProcess();
    c->layoutProcess(true);
  }
}

void PuzzleModelFactory::randomFilterWithCallback(int style, DoneCallback cb) {
  std::weak_ptr<Alive> alive = alive_;
  kit::MainQueue::async([this, alive, style, cb] {
    auto a = alive.lock();
    if (!a || !a->on) return;
    if (auto c = controller(style)) {
      c->RandomProcessFilter();
      c->applyRandomFilter(false);
    }
    if (cb) cb(PuzzleFactoryError{});
  });
}

void PuzzleModelFactory::deleteImageNotifyWithStyleIndex(int cell, int style) {
  // The selected cell is mapped to its photo index before removal, and the store ignores an index
  // outside its list.
  if (auto c = controller(style); c && imageFactory_) imageFactory_->deleteImage(c->getImageIndexBySelect(cell));
}

void PuzzleModelFactory::clearSelectByControl(int style) {
  if (auto c = controller(style)) c->clearSelect();
}

int PuzzleModelFactory::getStyleEnumByIndex(int style) {
  auto c = controller(style);
  return c ? c->getStyleEnum() : -1;
}

std::string PuzzleModelFactory::getStyleNameByIndex(int style) {
  auto c = controller(style);
  return c ? c->getStyleName() : std::string();
}

int PuzzleModelFactory::getCurruntFilterTYpe(int style) {
  auto c = controller(style);
  return c ? c->getCurruntFilterTYpe() : 0;
}

void PuzzleModelFactory::useDisplayStyleByIndex(int style) {
  if (auto c = controller(style)) c->useDisplayStyle();
}

void PuzzleModelFactory::useRealStyleByIndex(int style) {
  if (auto c = controller(style)) c->useRealStyle();
}

int PuzzleModelFactory::getImageCount() const { return imageFactory_ ? imageFactory_->getImageCount() : 0; }

void PuzzleModelFactory::selectNotify(int cell) {
  if (viewControllerDelegate_) viewControllerDelegate_->selectNotify(cell);
}

void PuzzleModelFactory::clearSelectNotify(int cell) {
  if (viewControllerDelegate_) viewControllerDelegate_->clearSelectNotify(cell);
}

void PuzzleModelFactory::applyFilterNotify() {
  std::weak_ptr<Alive> alive = alive_;
  kit::MainQueue::async([this, alive] {
    if (auto a = alive.lock(); a && a->on && viewControllerDelegate_) viewControllerDelegate_->applyFilterNotify();
  });
}

kit::Image PuzzleModelFactory::getUIImageByIndex(int photo) {
  return imageFactory_ ? imageFactory_->getUIImageByIndex(photo) : kit::Image();
}
