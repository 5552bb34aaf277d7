// One page of the photo viewer: a zoomable scroll view that shows one photo. A double tap
// zooms in at the finger (or, in full-screen mode on a short screen, first fills the
// screen with a photo of the screen's shape); a zoomed photo is kept centred in the page;
// a single tap asks the viewer, 0.2 s later, to toggle its full-screen mode, so that a
// second tap of a double tap can take the request back.
#pragma once

#include <memory>

#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

// The viewer side of a page: hears the delayed single-tap request.
class QVPhotoViewScroller {
 public:
  virtual void changeFullScreen() = 0;

  // Asks for changeFullScreen after `seconds` on the main loop.
  void performChangeFullScreenAfterDelay(double seconds);
  // Drops every request not yet run.
  void cancelChangeFullScreenRequests();

 protected:
  QVPhotoViewScroller() = default;
  virtual ~QVPhotoViewScroller();

 private:
  char requestTag_ = 0;  // its address names this scroller's requests on the run loop
};

class QVPhotoView : public kit::ScrollView, private kit::ScrollViewDelegate {
 public:
  static constexpr double kMaximumZoomScale = 3.0;
  static constexpr double kSingleTapDelay = 0.2;
  // Photos of this shape (width / height, portrait page) fill a 480-point screen.
  static constexpr float kShortScreenRate = 320.0f / 426.0f;
  static constexpr double kShortScreenHeight = 480;

  explicit QVPhotoView(const kit::Rect& frame);
  ~QVPhotoView() override;

  // Shows the image and tests its shape again.
  void setImage(const kit::Image& image);
  const kit::Image& getImage() const { return imageView_->image(); }
  // Fill when in full-screen mode with a photo of the short screen's shape, else fit.
  void changeContenMode(bool fullScreen);
  bool isFillMode() const;
  bool isZoomed() const { return zoomScale() != minimumZoomScale(); }
  void turnOffZoom();
  // Zooms out when zoomed, otherwise zooms in fully around `location` (page points).
  void zoomToLocation(kit::Point location);
  kit::Rect zoomRectForScaleWithCenter(double scale, kit::Point center) const;
  // True on a 480-point screen for a photo of that screen's shape.
  bool checkFullScreenRate() const;

  QVPhotoViewScroller* scroller() const { return scroller_; }
  void setScroller(QVPhotoViewScroller* scroller) { scroller_ = scroller; }  // not owned
  int index() const { return index_; }
  void setIndex(int index) { index_ = index; }
  // The photo as read, before it was turned for the device.
  const kit::Image& qvRawImage() const { return qvRawImage_; }
  void setQvRawImage(const kit::Image& image) { qvRawImage_ = image; }
  // The page shows the full-screen image rather than the small placeholder.
  bool bBigPhoto() const { return bBigPhoto_; }
  void setBBigPhoto(bool on) { bBigPhoto_ = on; }
  bool bFullScreenMode() const { return bFullScreenMode_; }
  bool fullscreenRate() const { return fullscreenRate_; }
  kit::ImageView* imageView() const { return imageView_.get(); }

  void layoutSubviews() override;
  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;

 private:
  kit::View* viewForZoomingInScrollView(kit::ScrollView&) override { return imageView_.get(); }
  void scrollViewWillBeginZooming(kit::ScrollView&, kit::View*) override;
  void scrollViewDidEndZooming(kit::ScrollView&, kit::View*, double scale) override;
  void scrollViewDidScroll(kit::ScrollView&) override;
  // Keeps the zoomed photo centred where it is smaller than the page.
  void centreZoomedPhoto();

  std::shared_ptr<kit::ImageView> imageView_;
  QVPhotoViewScroller* scroller_ = nullptr;
  int index_ = 0;
  bool fullscreenRate_ = false;
  kit::Image qvRawImage_;
  bool bBigPhoto_ = false;
  bool bFullScreenMode_ = false;
};
