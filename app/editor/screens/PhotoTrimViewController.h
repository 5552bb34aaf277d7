// The crop and rotate tool: the photo moves and zooms under a fixed lit frame (portrait
// 3:4 or square) with the rest dimmed, or turns a quarter clockwise per press of rotate.
// OK renders the chosen crop, or the whole turned photo, and hands it to the hub; cancel
// hands nothing back. Both carry the picture into the hub's image box and close.
#pragma once

#include <memory>

#include "app/editor/screens/PhotoEditDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class QVBottomBar;
class QVButton;

// The frame overlay: black at half opacity everywhere but the clip rectangle, which is
// outlined in white.
class ClipView : public kit::View {
 public:
  explicit ClipView(const kit::Rect& frame);
  bool isSquare() const { return isSquare_; }
  void setIsSquare(bool square);
  // In the view's own coordinates: x 9, width 302; the 3:4 frame 402 high from
  // b = (H − 480) / 2 + 12, the square 302 high from b + 53.
  kit::Rect clipRect() const;
  static kit::Rect clipRect(bool square, double screenHeight);
  void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

 private:
  bool isSquare_ = false;
};

class PhotoTrimViewController : public kit::ViewController, private kit::ScrollViewDelegate {
 public:
  enum Result { k4to3 = 0, kSquare = 1, kRotate = 2 };

  PhotoTrimViewController(const kit::Image& image, std::weak_ptr<PhotoEditDelegate> delegate);

  // --- Buttons
  void btn4to3Pressed();
  void btnSquarePressed();
  void btnRotatePressed();
  void btnOkPressed();
  void btnBackPressed();

  // The next orientation of a quarter turn clockwise: up → right → down → left → up;
  // a mirrored orientation becomes up.
  static kit::ImageOrientation nextOrientation(kit::ImageOrientation o);
  // What OK hands back now (empty before any button was pressed).
  kit::Image renderResult() const;

  // --- What tests read.
  const kit::Image& image() const { return image_; }
  bool inCropMode() const { return rotateView_ && rotateView_->isHidden(); }
  int result() const { return result_; }
  int rectangleCount() const { return rectangle_; }
  int squareCount() const { return square_; }
  int rotateCount() const { return rotate_; }
  double imageScale() const { return imageScale_; }
  kit::ScrollView* scroll() const { return scroll_.get(); }
  ClipView* clipView() const { return clipView_.get(); }
  kit::ImageView* imageView() const { return imageView_.get(); }
  kit::ImageView* rotateView() const { return rotateView_.get(); }
  QVButton* okButton() const { return btnOk_; }
  QVButton* cancelButton() const { return btnCancel_; }
  QVBottomBar* toolbar() const { return toolbar_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override { return orientation == 1; }
  unsigned supportedInterfaceOrientations() const override { return kit::InterfaceOrientationMaskPortrait; }

 private:
  kit::View* viewForZoomingInScrollView(kit::ScrollView&) override { return imageView_.get(); }
  void scrollViewDidScroll(kit::ScrollView&) override;
  void scrollViewDidZoom(kit::ScrollView&) override;

  void makeImageView();
  void setContentSizeForFrame(bool square);
  void chooseFrame(bool square);
  void record(int saved);
  void doPopAnimation(const kit::Image& image, const kit::Rect& rect);

  kit::Image rawImage_, image_;
  std::weak_ptr<PhotoEditDelegate> userDelegate_;
  std::shared_ptr<QVBottomBar> toolbar_;
  std::shared_ptr<kit::ScrollView> scroll_;
  std::shared_ptr<kit::ImageView> imageView_;
  std::shared_ptr<ClipView> clipView_;
  std::shared_ptr<kit::ImageView> rotateView_;
  double imageScale_ = 1;
  int result_ = 0, rectangle_ = 0, square_ = 0, rotate_ = 0;
  bool closing_ = false;
  QVButton* btn4to3_ = nullptr;
  QVButton* btnSquare_ = nullptr;
  QVButton* btnOk_ = nullptr;
  QVButton* btnCancel_ = nullptr;
};
