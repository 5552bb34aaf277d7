// What a style controller asks of its style model: the canvas, the cells and their
// photos, filters, frames and paper, and the shuffle itself.
#pragma once

#include <string>

#include "app/collage/ShufflePhotoFrame.h"
#include "app/collage/ShufflePhotoRect.h"
#include "app/collage/ShuffleStylePaper.h"
#include "platform/foundation/Geometry.h"

class PuzzleModelstyleControlDelegate {
 public:
  // Collage control types: how the canvas handles its cells.
  enum ControlType { kFreeCells = 0, kWaterfall = 1, kSegment = 2 };

  virtual ~PuzzleModelstyleControlDelegate() = default;
  virtual int getStyleEnum() = 0;
  virtual std::string getStyleName() = 0;
  virtual void RandomProcess() = 0;
  virtual void RandomProcessFilter() = 0;
  virtual int getPuzzlePhotoNum() = 0;
  virtual kit::Rect getPuzzleFrame() = 0;
  virtual kit::Size getContentSize() = 0;
  virtual int getContentSyle() = 0;
  virtual ShuffleStylePaperPtr getRandomStylePaper() = 0;
  virtual ShufflePhotoRectPtr getRandomPhotoRectByIndex(int index) = 0;
  virtual ShufflePhotoFramePtr getRandomPhotoFrameByIndex(int index) = 0;
  virtual ShufflePhotoFramePtr getRandomStyleFrame() = 0;
  virtual int getRandomPhotoIndexByIndex(int index) = 0;
  virtual int getRandomPhotoFilterByIndex(int index) = 0;
  // 1 filters on, 0 off, 2 a style without filters.
  virtual int getCurruntFilterTYpe() = 0;
  virtual bool defaultUseFilter() = 0;
  virtual void exChangeFilterAndSecond(int first, int second) = 0;
  virtual void exChangPhotoIndexAndSecond(int first, int second) = 0;
  virtual int getControlType() = 0;
  virtual bool needUseForControl() = 0;
  virtual bool needExchangeImage() = 0;
};
