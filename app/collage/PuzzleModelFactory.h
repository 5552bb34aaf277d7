// The style controller factory of a running collage: one controller per style the
// catalogue offers for the photos in the photo store, in display order, and the editor's
// requests (show, shuffle, switch filters, preview, save, delete a photo, selection)
// forwarded to the controller of one style on the collage queues or the main queue.
// Used from the main thread; a style index is a position in the controller list.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/collage/DIYPuzzleMangerController.h"
#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/PuzzleMangerControlProtocol.h"

// What the factory tells the collage editor.
class PuzzleViewControllerDelegate {
 public:
  virtual ~PuzzleViewControllerDelegate() = default;
  virtual void selectNotify(int cell) {}
  virtual void clearSelectNotify(int cell) {}
  virtual void applyFilterNotify() {}
};

// The error object every callback receives: domain "", code 0 (never a failure).
struct PuzzleFactoryError {
  std::string domain;
  int code = 0;
};

class PuzzleModelFactory : public PuzzleModelFactoryDegate {
 public:
  using SaveCallback = std::function<void(const PuzzleFactoryError&, const kit::Image&)>;
  using ViewCallback = std::function<void(const PuzzleFactoryError&, const std::shared_ptr<kit::View>&)>;
  using DoneCallback = std::function<void(const PuzzleFactoryError&)>;

  explicit PuzzleModelFactory(PuzzleImageFactory* store);
  ~PuzzleModelFactory() override;
  PuzzleModelFactory(const PuzzleModelFactory&) = delete;
  PuzzleModelFactory& operator=(const PuzzleModelFactory&) = delete;

  void setViewControllerDelegate(PuzzleViewControllerDelegate* d) { viewControllerDelegate_ = d; }

  // Each answers the style index to show: the previous style's when it is offered,
  // else 0; -1 when no style could be built.
  int reInitFactoryWithLastStyleEnum(int lastStyleId);
  int initStyleByPhotoNumWithLastStyleEnum(int photoNum, int lastStyleId);
  int reInitFactoryWithLastStyleEnumAndImageNum(int lastStyleId, int cells);
  int initControlWithLastStyleEnumUseSingel(int cells, int lastStyleId, bool singel);

  int getStyleCount() const { return int(controllers_.size()); }
  std::shared_ptr<kit::View> getDisplayViewByIndex(int style);
  void getSaveImageWithCallback(int style, SaveCallback cb);
  void getDisplayImageViewWithCallback(int style, ViewCallback cb);
  void shuffleWithCallback(int style, DoneCallback cb);
  void shuffleReal(int style);
  void randomFilterWithCallback(int style, DoneCallback cb);
  void deleteImageNotifyWithStyleIndex(int cell, int style);
  void clearSelectByControl(int style);
  int getStyleEnumByIndex(int style);
  std::string getStyleNameByIndex(int style);
  int getCurruntFilterTYpe(int style);
  void useDisplayStyleByIndex(int style);
  void useRealStyleByIndex(int style);
  int getImageCount() const;

  // PuzzleModelFactoryDegate
  void selectNotify(int cell) override;
  void clearSelectNotify(int cell) override;
  void applyFilterNotify() override;
  kit::Image getUIImageByIndex(int photo) override;

  // The controller at a style index, or null.
  std::shared_ptr<DIYPuzzleMangerController> controller(int style) const;

 private:
  void clearControllers();

  PuzzleImageFactory* imageFactory_;
  std::vector<std::shared_ptr<DIYPuzzleMangerController>> controllers_;
  PuzzleViewControllerDelegate* viewControllerDelegate_ = nullptr;
  // Shared with queued notices, which may run after the factory is gone.
  struct Alive {
    std::atomic<bool> on{true};
  };
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};
