// Collage style models: the data side of one collage style. A model knows the canvas,
// the number of cells, which photo and which filter each cell shows, the paper and the
// frames, and draws them all anew at every shuffle through its cell-layout generator and
// per-photo filter chooser. It draws nothing itself.
//
//   PuzzleModelStyle             basic styles: free cells, paper colours in list order
//   PuzzleModelStyleSegment      one photo in seven strips, rows and columns by its shape
//   PuzzleModelStyleSplite       the waterfall: one column, then two, in turn
//   PuzzleModelStyleDIYBase      frame styles: a photo paper, cell frames, a main frame
//   PuzzleModelStyleDIYResource  the same with paper pictures from the materials store
//
// Shuffles run on the main thread. The style controller may read the cells, the photo
// order and the filters from the collage task queue, so what a shuffle replaces is
// published under the model's lock (and the records guard their own fields).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/PuzzleModelStyleDlegate.h"
#include "app/collage/PuzzleModelstyleControlDelegate.h"
#include "app/collage/PuzzleRandom.h"
#include "app/collage/ShufferPhotoFilter.h"
#include "app/collage/ShufflePhotoRects.h"

class PuzzleMangerControlProtocol;  // PuzzleMangerControlProtocol.h

class PuzzleModelStyle : public PuzzleModelStyleDlegate, public PuzzleModelstyleControlDelegate {
 public:
  PuzzleModelStyle();
  ~PuzzleModelStyle() override;
  PuzzleModelStyle(const PuzzleModelStyle&) = delete;
  PuzzleModelStyle& operator=(const PuzzleModelStyle&) = delete;

  // A model of class `Model` for `count` cells over the photo store.
  template <class Model>
  static std::shared_ptr<Model> create(int count, PuzzleImageFactory* store, bool singel) {
    auto model = std::make_shared<Model>();
    model->initWithIndexAndImageFactoryAndIsSingel(count, store, singel);
    return model;
  }
  void initWithIndexAndImageFactoryAndIsSingel(int count, PuzzleImageFactory* store, bool singel);
  // The chooser's first draw.
  void initFilterRandom();

  // PuzzleModelStyleDlegate
  kit::Size getPuzzleSize() override { return puzzleSize_; }
  int getPuzzlePhotoNum() override { return photoNum_; }
  int getPuzzleRectRule() override { return kFree; }

  // PuzzleModelstyleControlDelegate
  int getStyleEnum() override { return styleId_; }
  std::string getStyleName() override { return styleName_; }
  void RandomProcess() override;
  void RandomProcessFilter() override { useFiltering_ = !useFiltering_; }
  kit::Rect getPuzzleFrame() override { return puzzleFrame_; }
  kit::Size getContentSize() override { return puzzleSize_; }
  int getContentSyle() override { return 0; }
  ShuffleStylePaperPtr getRandomStylePaper() override { return paper_; }
  ShufflePhotoRectPtr getRandomPhotoRectByIndex(int index) override;
  ShufflePhotoFramePtr getRandomPhotoFrameByIndex(int index) override { return frame_; }
  ShufflePhotoFramePtr getRandomStyleFrame() override { return nullptr; }
  int getRandomPhotoIndexByIndex(int index) override;
  int getRandomPhotoFilterByIndex(int index) override;
  int getCurruntFilterTYpe() override { return useFiltering_ ? 1 : 0; }
  bool defaultUseFilter() override { return useFilterDefault_; }
  void exChangeFilterAndSecond(int first, int second) override;
  void exChangPhotoIndexAndSecond(int first, int second) override;
  int getControlType() override { return kFreeCells; }
  bool needUseForControl() override { return false; }
  bool needExchangeImage() override { return true; }

  // Accessors.
  kit::Size puzzleSize() const { return puzzleSize_; }
  kit::Rect puzzleFrame() const { return puzzleFrame_; }
  int photoNum() const { return photoNum_; }
  PuzzleImageFactory* imageFactory() const { return imageFactory_; }
  const std::vector<int>& defaultphotoArray() const { return defaultphotoArray_; }
  std::vector<int> photoArray() const;
  int clolorStyle() const { return clolorStyle_; }
  bool useFiltering() const { return useFiltering_; }
  void setUseFiltering(bool on) { useFiltering_ = on; }
  bool useFilterDefault() const { return useFilterDefault_; }
  // Also sets useFiltering to the same value.
  void setUseFilterDefault(bool on);
  ShuffleStylePaperPtr paper() const { return paper_; }
  std::shared_ptr<ShufflePhotoRects> rects() const { return rects_; }
  void setRects(std::shared_ptr<ShufflePhotoRects> rects) { rects_ = std::move(rects); }
  std::shared_ptr<ShufferPhotoFilter> photoFilter() const { return photoFilter_; }
  void setPhotoFilter(std::shared_ptr<ShufferPhotoFilter> chooser) { photoFilter_ = std::move(chooser); }
  int styleId() const { return styleId_; }
  void setStyleId(int id) { styleId_ = id; }
  const std::vector<int>& colorArray() const { return colorArray_; }
  void setColorArray(std::vector<int> codes) { colorArray_ = std::move(codes); }
  ShufflePhotoFramePtr frame() const { return frame_; }
  void setFrame(ShufflePhotoFramePtr frame) { frame_ = std::move(frame); }
  const std::string& styleName() const { return styleName_; }
  void setStyleName(std::string name) { styleName_ = std::move(name); }
  PuzzleMangerControlProtocol* controller() const { return controller_; }
  void setController(PuzzleMangerControlProtocol* controller) { controller_ = controller; }
  bool useforangel() const { return useforangel_; }

  // Where paper colour codes become colours (the catalogue's colour table); the built-in
  // codes when none is set.
  void setColorResolver(std::function<kit::Color(int code)> resolver) { colorResolver_ = std::move(resolver); }

  // The random source of this model's own draws and of its generator and chooser as
  // they are now.
  void setRandomSource(std::shared_ptr<PuzzleRandom> random);

 protected:
  virtual void selfInit(int count);
  virtual void RandomProcessPaper();
  // Shuffles the photo order (nothing in single-photo mode).
  void RandomPhotoIndex();
  // Puts the photo order back to picking order (nothing in single-photo mode).
  void RandomPhotoToDefault();
  uint32_t draw() { return random_->next(); }
  void publishPhotoArray(std::vector<int> order);
  int colorCount() const { return int(colorArray_.size()); }
  kit::Color colorForCode(int code) const;

  mutable std::mutex mutex_;
  kit::Size puzzleSize_;
  kit::Rect puzzleFrame_;
  std::atomic<int> photoNum_{0};
  PuzzleImageFactory* imageFactory_ = nullptr;
  std::vector<int> defaultphotoArray_;
  std::vector<int> photoArray_;
  int clolorStyle_ = -1;
  std::atomic<bool> useFiltering_{false};
  bool useFilterDefault_ = false;
  ShuffleStylePaperPtr paper_;
  std::shared_ptr<ShufflePhotoRects> rects_;
  std::shared_ptr<ShufferPhotoFilter> photoFilter_;
  int styleId_ = 0;
  std::vector<int> colorArray_;
  ShufflePhotoFramePtr frame_;
  std::string styleName_;
  PuzzleMangerControlProtocol* controller_ = nullptr;
  bool useforangel_ = false;
  std::shared_ptr<PuzzleRandom> random_;
  std::function<kit::Color(int code)> colorResolver_;
};

// One photo in equal strips; a tall photo always gets rows, a landscape or square one
// always columns, anything in between alternates.
class PuzzleModelStyleSegment : public PuzzleModelStyle {
 public:
  int getPuzzleRectRule() override { return rectseed_ == 0 ? kRows : kColumns; }
  void RandomProcess() override;
  int getControlType() override { return kSegment; }

  int paperclolorStyle() const { return paperclolorStyle_; }
  int rectseed() const { return rectseed_; }
  bool needRandomRectSeed() const { return needRandomRectSeed_; }
  int XPhotoNum() const { return XPhotoNum_; }
  int YPhotoNum() const { return YPhotoNum_; }
  int maxphotoNum() const { return maxphotoNum_; }
  int filterseed() const { return filterseed_; }

 protected:
  void selfInit(int count) override;
  void RandomProcessPaper() override;

 private:
  void RandomProcessSelf();
  void RandomProcessSelfEnd();
  void RandomFilter();
  int colorSteps() const { return needRandomRectSeed_ ? 2 : 1; }

  int paperclolorStyle_ = -1;
  int rectseed_ = -1;
  bool needRandomRectSeed_ = true;
  int XPhotoNum_ = 7;
  int YPhotoNum_ = 7;
  int maxphotoNum_ = 0;
  int filterseed_ = -1;
};

// The waterfall: the photos at their own aspect in one column (picking order) or two
// columns (random order), in turn, in a scrollable content of `contentViewSize`.
class PuzzleModelStyleSplite : public PuzzleModelStyle {
 public:
  void RandomProcess() override;
  kit::Size getContentSize() override;
  int getContentSyle() override;
  int getCurruntFilterTYpe() override { return 2; }
  int getControlType() override { return kWaterfall; }
  // Also swaps the two cells' sizes and restacks them, keeping the column closed.
  void exChangPhotoIndexAndSecond(int first, int second) override;

  int paperclolorStyle() const { return paperclolorStyle_; }
  int spliteType() const;

 private:
  // The cells for the current spliteType: one column for 0, two for 1.
  void resizeEveryPicSize();
  void RandomProcess1Colum();
  void RandomProcess2Colum();
  // Height of a cell of `width` showing the photo of cell `index` at its own aspect.
  int cellHeight(int index, double width);
  int gap() const { return rects_ ? rects_->pageWidth() : 0; }

  kit::Size contentViewSize_;
  int paperclolorStyle_ = -1;
  int spliteType_ = -1;
};

// Frame styles: one of the photos as paper, a frame image per cell and a main frame.
class PuzzleModelStyleDIYBase : public PuzzleModelStyle {
 public:
  void RandomProcess() override;
  ShufflePhotoFramePtr getRandomPhotoFrameByIndex(int index) override;
  ShufflePhotoFramePtr getRandomStyleFrame() override;

  std::vector<ShufflePhotoFramePtr> frameArray() const;
  const std::vector<std::string>& styleFrameArray() const { return styleFrameArray_; }
  void setStyleFrameArray(std::vector<std::string> names) { styleFrameArray_ = std::move(names); }
  int paperFilterId() const { return paperFilterId_; }
  void setPaperFilterId(int id) { paperFilterId_ = id; }
  const std::vector<std::string>& defaultFrameArray() const { return defaultFrameArray_; }
  void setDefaultFrameArray(std::vector<std::string> names) { defaultFrameArray_ = std::move(names); }

 protected:
  void selfInit(int count) override;
  virtual void randomPaper();
  // The size at which `image` covers the canvas.
  kit::Size paperLayoutSize(const kit::Image& image) const;

 private:
  void RandomFrames();
  void randomFrame();

  std::vector<ShufflePhotoFramePtr> frameArray_;
  ShufflePhotoFramePtr styleFrame_;
  std::vector<std::string> styleFrameArray_;
  int paperFilterId_ = 0;
  std::vector<std::string> defaultFrameArray_;
};

// The downloadable style: paper pictures come from the collage materials by name.
class PuzzleModelStyleDIYResource : public PuzzleModelStyleDIYBase {
 public:
  using PaperLoader = std::function<kit::Image(const std::string& name)>;

  const std::vector<std::string>& paperArray() const { return paperArray_; }
  void setPaperArray(std::vector<std::string> names) { paperArray_ = std::move(names); }
  // Where paper pictures are loaded from (the collage materials store).
  void setPaperLoader(PaperLoader loader) { paperLoader_ = std::move(loader); }

 protected:
  void randomPaper() override;

 private:
  std::vector<std::string> paperArray_;
  PaperLoader paperLoader_;
};
