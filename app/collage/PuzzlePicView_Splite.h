// The waterfall canvas: the photos stacked in one or two columns into a picture that
// may be taller than the screen and scrolls. A lifted photo scrolls the picture by
// itself when the finger rests within 50 points of the top or bottom edge; in one
// column it trades places with each neighbour it passes, in two it is dropped onto a
// cell as on the free canvas.
#pragma once

#include <memory>

#include "app/collage/DIYPuzzlePicView.h"
#include "platform/ui/ScrollView.h"

class PuzzlePicView_Splite : public PuzzleFrameView, public DIYPuzzlePicViewProtocol {
 public:
  static constexpr double kEdgeBand = 50;
  static constexpr double kScrollDuration = 0.5;
  static constexpr double kSwapDuration = 0.3;
  static constexpr const char* kBoundsKey = "bounds";
  enum Orientation { kNone = 0, kUp = 1, kDown = 256 };

  explicit PuzzlePicView_Splite(const kit::Rect& frame = {});

  std::shared_ptr<kit::View> canvasView() override { return shared_from_this(); }
  void setImageDelegate(DIYPuzzlePicviewDelegate* d) override { drag_.setDelegate(d); }
  void transForm(const kit::Rect& frame) override;
  void setContentViewSize(kit::Size size) override;
  void removeFrame() override;
  void addbackGround(const ShuffleStylePaperPtr& paper) override;
  void addFrameReal(const ShufflePhotoFramePtr& frame) override;
  void chooseNotifyAndGesture(int cell, kit::GestureRecognizer& gesture) override;
  std::shared_ptr<kit::View> getRenderContentView() override { return contentView_; }

  kit::Point getTouchPoint(kit::Point p) const { return p; }
  kit::Rect getTouchFrame(const kit::Rect& r) const { return drag_.hostFrame(r); }
  bool updateCheckMoveIn(kit::Point p) const { return contentView_->frame().contains(p); }
  double getScrollHeight() const { return realview_->bounds().height(); }

  const std::shared_ptr<kit::ScrollView>& baseScrollView() const { return baseScrollView_; }
  const std::shared_ptr<kit::ScrollView>& realview() const { return realview_; }
  const std::shared_ptr<PuzzleFrameView>& contentView() const { return contentView_; }
  const std::shared_ptr<DIYTouchView>& touchView() const { return drag_.touchView(); }
  const std::shared_ptr<DIYTouchView>& moveInView() const { return drag_.moveInView(); }
  int moveinDex() const { return drag_.moveinDex(); }
  bool animationRepeat() const { return animationRepeat_; }
  bool isAnimationing() const { return isAnimationing_; }
  int orentation() const { return orentation_; }

 protected:
  kit::View& cellContainer() override { return *contentView_; }

 private:
  // Scrolls towards the edge the finger rests at, unless a scroll already runs.
  void scrollAtEdge(bool oneColumn, bool up);
  void startScrollBoundsAnimation1Colum(bool up);
  void stopScrollBoundsAnimation1Colum();
  void startScrollBoundsAnimation2Colum(bool up);
  void stopScrollBoundsAnimation2Colum();
  void stopScrollWhereItIs();
  void scrollBoundsTo(const kit::Rect& target, bool withDelegate);
  void animationDidStop(bool finished);
  void swap1colum(bool up);
  kit::Rect touchFrameInContent() const;
  DIYPuzzlePicviewDelegate* imagedelegate() const { return drag_.delegate(); }

  std::shared_ptr<kit::ScrollView> baseScrollView_;
  std::shared_ptr<kit::ScrollView> realview_;
  std::shared_ptr<PuzzleFrameView> contentView_;
  DIYCellDrag drag_{*this};
  bool animationRepeat_ = false;
  bool isAnimationing_ = false;
  bool dragging_ = false;  // a finger holds the lifted photo
  int orentation_ = kNone;
};
