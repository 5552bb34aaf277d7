// The collage canvases: the free canvas (paper, overall frame and the cells between
// them) and, in PuzzlePicView_Splite.h, the scrolling waterfall canvas. Both carry the
// long-press drag that lifts a photo as a floating, wobbling image and swaps it with
// the cell it is dropped on; the style controller answers their questions.
#pragma once

#include <memory>

#include "app/collage/PuzzleFrameView.h"
#include "app/collage/ShufflePhotoFrame.h"
#include "app/collage/ShuffleStylePaper.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

// What a canvas asks of the style controller during a drag (cell indexes, -1 none).
class DIYPuzzlePicviewDelegate {
 public:
  virtual ~DIYPuzzlePicviewDelegate() = default;
  virtual int getChooseIndex() = 0;
  virtual int getMoveInIndex() = 0;
  // The cell drawn as it looks now, at scale 1; empty for a negative index.
  virtual kit::Image getCompositeImageByIndex(int cell) = 0;
  // The cell's last laid-out frame in content coordinates; zero for a negative index.
  virtual kit::Rect getCompositeItemRectByIndex(int cell) = 0;
  virtual float getCompositeItemAngelByIndex(int cell) = 0;
  virtual void resetDisplayStatusByIndex(bool hidden, int cell) = 0;
  virtual void clearChoose() = 0;
  // The drop target under a point in content coordinates (-1 none).
  virtual int updateCheckMoveIn(kit::Point p) = 0;
  virtual void clearMoveIn() = 0;
  virtual void ChangeChooseView() = 0;
  virtual void reloadChooseView() = 0;
  virtual void clearSelect() = 0;
  virtual void applyFilter() = 0;
  // Waterfall: 0 one column, 1 two columns.
  virtual int getContentSyle() = 0;
  virtual int getSwapScrollHeightWithRealframeAndDirectionUp(kit::Rect r, bool up) = 0;
  virtual bool checkNeedSwapScrollHeightWithRealframeAndDirectionUp(kit::Rect r, bool up) = 0;
  virtual int getChooseIndexByDirectionUp(bool up) = 0;
  virtual void reloadSwapViewAndDirectionUp(bool up) = 0;
};

// What the style controller asks of a canvas.
class DIYPuzzlePicViewProtocol {
 public:
  virtual ~DIYPuzzlePicViewProtocol() = default;
  virtual std::shared_ptr<kit::View> canvasView() = 0;
  virtual void setImageDelegate(DIYPuzzlePicviewDelegate* d) = 0;
  void addItemView(std::shared_ptr<kit::View> cell) { cellContainer().addSubview(std::move(cell)); }
  void removeSubItemview();
  virtual void transForm(const kit::Rect& frame) = 0;
  virtual void setContentViewSize(kit::Size size) = 0;
  virtual void removeFrame() = 0;
  virtual void addbackGround(const ShuffleStylePaperPtr& paper) = 0;
  virtual void addFrameReal(const ShufflePhotoFramePtr& frame) = 0;
  virtual void chooseNotifyAndGesture(int cell, kit::GestureRecognizer& gesture) = 0;
  // The view the save renders: paper, cells and frames of the whole content.
  virtual std::shared_ptr<kit::View> getRenderContentView() = 0;

 protected:
  // The view the cells are laid out in.
  virtual kit::View& cellContainer() = 0;
};

// The floating image of a drag.
class DIYTouchView : public kit::ImageView {
 public:
  static constexpr double kWobbleAngle = 0.1;
  static constexpr double kWobbleDuration = 0.15;
  static constexpr const char* kWobbleKey = "wobble";

  explicit DIYTouchView(const kit::Rect& frame);
  void transForm(const kit::Rect& r) { setFrame(r); }
  void setDIYImage(const kit::Image& image) { setImage(image); }
  // Shrinks to 80 % about the centre and wobbles until stopped.
  void startAnimation();
  void stopAnimation();
};

// The drag both canvases carry: the floating image of the lifted photo, the image of the
// photo it trades places with, and their flight back into the cells. The floating images
// live in the canvas (`host`); the cells are laid out in `content`.
class DIYCellDrag {
 public:
  explicit DIYCellDrag(kit::View& host) : host_(host) {}
  DIYCellDrag(const DIYCellDrag&) = delete;
  DIYCellDrag& operator=(const DIYCellDrag&) = delete;

  void setContent(kit::View* content) { content_ = content; }
  DIYPuzzlePicviewDelegate* delegate() const { return delegate_; }
  void setDelegate(DIYPuzzlePicviewDelegate* d) { delegate_ = d; }

  // A rect of the content in the canvas's coordinates.
  kit::Rect hostFrame(const kit::Rect& r) const { return content_->convertRectToView(r, &host_); }
  // Where a cell lies now, in the canvas's coordinates.
  kit::Rect cellFrame(int cell) const { return hostFrame(delegate_->getCompositeItemRectByIndex(cell)); }

  // Lifts the chosen cell's photo under the finger at `location` (canvas coordinates):
  // the floating image wobbles where the cell was, and the cell hides.
  void lift(kit::Point location);
  // The finger's step since the last call.
  kit::Point step(kit::Point location);
  void moveBy(kit::Point d);
  // Shows `cell`'s photo at `frame` under the floating image.
  void showMoveIn(int cell, const kit::Rect& frame);
  // On release over a target: the two photos trade cells, the target's shown flying.
  void dropOnTarget();
  // Stops the wobble and flies the lifted photo (and the one it traded with) into their
  // cells; the cells show again when they land. `turn` turns the images to their cells'
  // angles on the way.
  void flyHome(double duration, bool turn);

  const std::shared_ptr<DIYTouchView>& touchView() const { return touchView_; }
  const std::shared_ptr<DIYTouchView>& moveInView() const { return moveInView_; }
  int moveinDex() const { return moveinDex_; }
  void setMoveinDex(int cell) { moveinDex_ = cell; }

 private:
  kit::View& host_;
  kit::View* content_ = nullptr;
  std::shared_ptr<DIYTouchView> touchView_;
  std::shared_ptr<DIYTouchView> moveInView_;
  kit::Point lastgesturePoint_;
  int moveinDex_ = -1;
  DIYPuzzlePicviewDelegate* delegate_ = nullptr;
};

class DIYPuzzlePicView : public kit::View, public DIYPuzzlePicViewProtocol {
 public:
  static constexpr double kFlightDuration = 0.3;

  explicit DIYPuzzlePicView(const kit::Rect& frame = {});

  std::shared_ptr<kit::View> canvasView() override { return shared_from_this(); }
  void setImageDelegate(DIYPuzzlePicviewDelegate* d) override { drag_.setDelegate(d); }
  void transForm(const kit::Rect& frame) override { setFrame(frame); }
  void setContentViewSize(kit::Size size) override;
  void removeFrame() override;
  void addbackGround(const ShuffleStylePaperPtr& paper) override;
  void addFrameReal(const ShufflePhotoFramePtr& frame) override;
  void chooseNotifyAndGesture(int cell, kit::GestureRecognizer& gesture) override;
  std::shared_ptr<kit::View> getRenderContentView() override { return frameView_; }

  kit::Point getTouchPoint(kit::Point p) const;
  kit::Rect getTouchFrame(const kit::Rect& r) const { return drag_.hostFrame(r); }
  bool updateCheckMoveIn(kit::Point p) const { return bounds().contains(p); }

  const std::shared_ptr<PuzzleFrameView>& frameView() const { return frameView_; }
  const std::shared_ptr<kit::View>& realview() const { return realview_; }
  const std::shared_ptr<DIYTouchView>& touchView() const { return drag_.touchView(); }
  const std::shared_ptr<DIYTouchView>& moveInView() const { return drag_.moveInView(); }
  int moveinDex() const { return drag_.moveinDex(); }


 protected:
  kit::View& cellContainer() override { return *realview_; }

 private:
  std::shared_ptr<PuzzleFrameView> frameView_;
  std::shared_ptr<kit::View> realview_;
  DIYCellDrag drag_{*this};
};
