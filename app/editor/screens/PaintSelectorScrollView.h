// The painting area of the paint-selection editor: a scroll view that zooms (1x to 5x)
// and pans its content with two fingers, and the content that shows the photo with the
// selection and turns a one-finger drag into stroke events. A finger paints only once
// the scroll view has seen that it is alone; a second finger hands the touches over to
// panning and zooming, so a two-finger gesture never paints.
#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

class PaintSelectorScrollDelegate {
 public:
  enum TouchType { kBegan = 0, kMoved = 1, kEnded = 2 };
  virtual ~PaintSelectorScrollDelegate() = default;
  // A stroke event at a point of the content view (unzoomed coordinates).
  virtual void notifyTouchAndTouchType(kit::Point point, int type) = 0;
};

class PaintSelectorScrollView;

// The zoomed content: the tinted photo below, the photo with the selection as
// transparency above (so the tint shows through the selection).
class QVPaintSelectorView : public kit::View {
 public:
  QVPaintSelectorView(const kit::Rect& frame, const kit::Rect& imageRect, PaintSelectorScrollDelegate* delegate,
                      PaintSelectorScrollView* scroll);

  void setShowImage(const kit::Image& image) { showImageView_->setImage(image); }
  void setBGImage(const kit::Image& image) { backgroundImageView_->setImage(image); }
  void setBPen(bool pen) { bPen_ = pen; }
  bool bPen() const { return bPen_; }
  void setPaintSelectorDelegate(PaintSelectorScrollDelegate* delegate) { delegate_ = delegate; }

  kit::ImageView* showImageView() const { return showImageView_.get(); }
  kit::ImageView* backgroundImageView() const { return backgroundImageView_.get(); }

  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesMoved(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesCancelled(const kit::TouchList& touches, const kit::Event& event) override;

 private:
  void send(kit::Point point, int type);

  std::shared_ptr<kit::ImageView> backgroundImageView_, showImageView_;
  PaintSelectorScrollDelegate* delegate_ = nullptr;
  PaintSelectorScrollView* superScroll_ = nullptr;
  bool bPen_ = false;
  bool bBegin_ = false;
  // A begin event went out and its end has not.
  bool stroking_ = false;
  kit::Point beginPoint_;
  kit::Point lastPoint_;
};

class PaintSelectorScrollView : public kit::ScrollView, public kit::ScrollViewDelegate {
 public:
  static constexpr double kMinZoom = 1.0, kMaxZoom = 5.0;

  PaintSelectorScrollView(const kit::Rect& frame, PaintSelectorScrollDelegate* delegate, const kit::Rect& imageFrame);
  ~PaintSelectorScrollView() override;

  void setShowImage(const kit::Image& image) { content_->setShowImage(image); }
  void setBGImage(const kit::Image& image) { content_->setBGImage(image); }
  void setScrollActive(bool active) { setScrollEnabled(active); }
  // Forgets the delegate (the controller is going away).
  void detachDelegate() { content_->setPaintSelectorDelegate(nullptr); }
  int numZoom() const { return numZoom_; }
  int numDrag() const { return numDrag_; }
  QVPaintSelectorView* content() const { return content_.get(); }
  const kit::Rect& imageFrame() const { return imageFrame_; }

  // One finger stays with the content and paints; more go to panning and zooming.
  bool touchesShouldCancelInContentView(kit::View* view) override;
  void layoutSubviews() override;

  // ScrollViewDelegate
  kit::View* viewForZoomingInScrollView(kit::ScrollView&) override { return content_.get(); }
  void scrollViewDidEndZooming(kit::ScrollView&, kit::View*, double scale) override;
  void scrollViewDidEndDecelerating(kit::ScrollView&) override { ++numDrag_; }

 private:
  std::shared_ptr<QVPaintSelectorView> content_;
  kit::Rect imageFrame_;
  int numZoom_ = 0;
  int numDrag_ = 0;
};
