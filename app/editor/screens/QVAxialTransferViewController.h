// The tilt-shift editor: one region of the photo stays sharp (a circle, an oval or a
// straight band) and the rest is blurred. One finger drags the region, two fingers
// resize it and (oval and band) turn it. While fingers are down a grey mask of the region
// is drawn over the picture on the GPU; when they lift, the full-size blur is rendered
// and shown. Confirm hands the blurred photo to the hub.
#pragma once

#include <memory>

#include "app/editor/screens/PhotoEditDelegate.h"
#include "app/frame/QVImageView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

class AxialTransfer;
class FocusMask;
class GlintView;
class ImageProvider;
class QVButton;

class QVAxialTransferTouchViewDelegate {
 public:
  virtual ~QVAxialTransferTouchViewDelegate() = default;
  // All values in touch-view points; angles in radians.
  virtual void axialTransferCircleWithCenter(kit::Point center, float inner, float outer) = 0;
  virtual void axialTransferEllipseWithCenter(kit::Point center, float theta, float ellipseA, float inner,
                                              float outer) = 0;
  virtual void axialTransferParallelWithPoint(kit::Point point, float theta, float inner, float outer) = 0;
};

// The region's geometry for the three shapes (each keeps its own), the touch handling and
// the live GPU mask preview.
class QVAxialTransferTouchView : public kit::View {
 public:
  enum Type { kCircle = 1, kEllipse = 2, kParallel = 3 };
  static constexpr float kEllipseA = 1.5f;

  // No shape until the first setType.
  QVAxialTransferTouchView(const kit::Rect& frame, const kit::Image& image);
  ~QVAxialTransferTouchView() override;

  // Acts only when the type changes: a new mask, then (on the next loop turn) the
  // preview and the full blur of the new shape.
  void setType(int type);
  int type() const { return type_; }
  void setDelegate(QVAxialTransferTouchViewDelegate* delegate) { delegate_ = delegate; }
  void removeAllAnimations();

  kit::Point center(int type) const;
  float theta(int type) const;
  float radius(int type) const;
  bool isTouching() const { return isTouching_; }
  bool isMultiTouch() const { return isMultiTouch_; }
  GlintView* presentation() const { return presentation_.get(); }

  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesMoved(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesCancelled(const kit::TouchList& touches, const kit::Event& event) override;

  // The change of a two-finger move: previous and current positions of fingers A and B.
  // False (nothing changes) when either pair coincides.
  struct Pinch {
    float angle = 0, radius = 0;
    kit::Point midpointMove;
  };
  static bool pinchChange(kit::Point prevA, kit::Point prevB, kit::Point curA, kit::Point curB, Pinch& out);

 private:
  void setupFilterEnv();
  void refreshFilter();
  void notifyDelegate();
  void moveCenter(kit::Point offset);
  void endTouches(const kit::Event& event);
  void fade(const char* kind);

  int type_ = 0;
  kit::Point pointCircle_, pointEcllipse_, pointParallel_;
  float thetaEcllipse_ = 0, thetaParallel_ = 0;
  float radiusCircle_ = 60, radiusEcllipse_ = 60, radiusParallel_ = 30;
  kit::Image inputImage_;
  std::shared_ptr<ImageProvider> provider_;
  std::shared_ptr<FocusMask> filter_;
  std::shared_ptr<GlintView> presentation_;
  bool isTouching_ = false, isMultiTouch_ = false;
  QVAxialTransferTouchViewDelegate* delegate_ = nullptr;
};

class QVAxialTransferToolbarDelegate {
 public:
  virtual ~QVAxialTransferToolbarDelegate() = default;
  virtual void btnCancelPressed() = 0;
  virtual void btnCirclePressed() = 0;
  virtual void btnEllipsePressed() = 0;
  virtual void btnParallelPressed() = 0;
  virtual void btnOkPressed() = 0;
};

class QVAxialTransferToolbar : public QVImageView {
 public:
  explicit QVAxialTransferToolbar(const kit::Rect& frame);
  void setDelegate(QVAxialTransferToolbarDelegate* delegate) { delegate_ = delegate; }
  // The three shape buttons back on their "_normal" images.
  void btnStatusReset();
  void buttonPressed(int tag);
  QVButton* button(int tag) const;

 private:
  std::shared_ptr<QVButton> buttons_[5];  // by tag
  QVAxialTransferToolbarDelegate* delegate_ = nullptr;
};

class QVAxialTransferViewController : public kit::ViewController,
                                      public QVAxialTransferToolbarDelegate,
                                      public QVAxialTransferTouchViewDelegate {
 public:
  static constexpr int kStatisticsSlot = 22;

  explicit QVAxialTransferViewController(const kit::Image& image);
  ~QVAxialTransferViewController() override;

  void setDelegate(std::weak_ptr<PhotoEditDelegate> delegate) { delegate_ = std::move(delegate); }
  const kit::Image& inputImage() const { return inputImage_; }
  const kit::Image& resultImage() const { return resultImage_; }
  double scale() const { return scale_; }
  const kit::Rect& presentRect() const { return presentRect_; }
  QVAxialTransferTouchView* touchView() const { return touchView_.get(); }
  QVAxialTransferToolbar* toolbar() const { return toolbar_.get(); }
  kit::ImageView* presentView() const { return presentView_.get(); }
  int blursRendered() const { return blursRendered_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override { return orientation == 1; }
  unsigned supportedInterfaceOrientations() const override { return kit::InterfaceOrientationMaskPortrait; }

  void btnCancelPressed() override;
  void btnCirclePressed() override;
  void btnEllipsePressed() override;
  void btnParallelPressed() override;
  void btnOkPressed() override;

  void axialTransferCircleWithCenter(kit::Point center, float inner, float outer) override;
  void axialTransferEllipseWithCenter(kit::Point center, float theta, float ellipseA, float inner,
                                      float outer) override;
  void axialTransferParallelWithPoint(kit::Point point, float theta, float inner, float outer) override;

 private:
  void showResult(const kit::Image& image);
  void leave(bool saved);

  std::weak_ptr<PhotoEditDelegate> delegate_;
  kit::Image inputImage_, resultImage_;
  std::unique_ptr<AxialTransfer> at_;
  double scale_ = 1;
  kit::Rect presentRect_;
  std::shared_ptr<kit::ImageView> presentView_;
  std::shared_ptr<QVAxialTransferTouchView> touchView_;
  std::shared_ptr<QVAxialTransferToolbar> toolbar_;
  int round_ = 0, ellipse_ = 0, line_ = 0;
  int blursRendered_ = 0;
  bool closing_ = false;
};
