// What the style controller factory asks of the controller of one collage style, and
// what a controller asks of the factory that holds it.
#pragma once

#include <memory>
#include <string>

#include "platform/media/Image.h"

namespace kit {
class View;
}

class PuzzleModelFactoryDegate {
 public:
  virtual ~PuzzleModelFactoryDegate() = default;
  // A tap selected a cell (the editor turns its add button into a delete button).
  virtual void selectNotify(int cell) = 0;
  virtual void clearSelectNotify(int cell) = 0;
  // A filter pass queued before this notice has run; called on the collage task queue.
  virtual void applyFilterNotify() = 0;
  virtual kit::Image getUIImageByIndex(int photo) = 0;
};

class PuzzleMangerControlProtocol {
 public:
  virtual ~PuzzleMangerControlProtocol() = default;
  virtual void setDelegate(PuzzleModelFactoryDegate* factory) = 0;
  virtual void initController() = 0;
  virtual void layoutProcess(bool animated) = 0;
  virtual void applyRandomFilter(bool instantly) = 0;
  virtual void applyDefaultStyle() = 0;
  virtual void applyDefaultFilter() = 0;
  virtual void useDisplayStyle() = 0;
  virtual void useRealStyle() = 0;
  virtual void clearSelect() = 0;
  virtual std::shared_ptr<kit::View> getDisplayView() = 0;
  // The collage rendered at scale 2 for saving; empty when it cannot be made.
  virtual kit::Image getSaveImage() = 0;
  virtual int getImageIndexBySelect(int cell) = 0;
  virtual void RandomProcess() = 0;
  virtual void RandomProcessFilter() = 0;
  virtual int getStyleEnum() = 0;
  virtual std::string getStyleName() = 0;
  virtual int getCurruntFilterTYpe() = 0;
};
