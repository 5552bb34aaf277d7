// What a collage cell record asks of its style controller, and what a cell view asks of
// its record. Cell indexes run from 0 in layout order; photo indexes point into the
// collage's photo list.
#pragma once

#include "app/collage/ShufflePhotoFrame.h"
#include "app/collage/ShufflePhotoRect.h"
#include "platform/media/Image.h"
#include "platform/foundation/Geometry.h"

namespace kit {
class GestureRecognizer;
}

class DIYControllerDelegate {
 public:
  virtual ~DIYControllerDelegate() = default;
  virtual void selectNotify(int cell) = 0;
  virtual void doubleNotify(int cell) = 0;
  virtual void chooseNotifyAndGesture(int cell, kit::GestureRecognizer& gesture) = 0;
  virtual ShufflePhotoFramePtr getRandomPhotoFrameByIndex(int cell) = 0;
  virtual ShufflePhotoRectPtr getRandomPhotoRectByIndex(int cell) = 0;
  virtual int getRandomPhotoIndexByIndex(int cell) = 0;
  virtual int getRandomPhotoFilterByIndex(int cell) = 0;
  virtual kit::Image getRandomPhotoImageByIndex(int photo) = 0;
  virtual int getControlType() = 0;
  virtual bool needUseForControl() = 0;
  virtual kit::Size getPuzzlePicSize() = 0;
};

// The record as its cell view sees it: the same questions with the cell's index filled in.
class DIYCompositeImageDelegate {
 public:
  virtual ~DIYCompositeImageDelegate() = default;
  virtual void selectNotify() = 0;
  virtual void doubleNotify() = 0;
  virtual void chooseNotify(kit::GestureRecognizer& gesture) = 0;
  virtual int getRandomPhotoFilterByIndex() = 0;
  virtual int getControlType() = 0;
  virtual bool needUseForControl() = 0;
  virtual kit::Size getPuzzlePicSize() = 0;
};
