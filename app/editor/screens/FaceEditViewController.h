// The face editor: six beautify tools (whiten, smooth skin, bigger eyes, slim face, skin
// colour, brighten) on a strip, one slider for the chosen tool's amount, and cancel and
// confirm. Every change is rendered by the hub's face engine on the editor's one-wide
// worker queue; touching the picture shows the unedited photo. Without a face only
// whitening and smoothing are offered. Confirm hands the render to the hub.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "app/editor/screens/PhotoEditDelegate.h"
#include "app/frame/QVNotTouchView.h"
#include "app/frame/QVTips.h"
#include "app/frame/QVViewController.h"
#include "platform/foundation/Queue.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"

class QVBottomBar;
class QVButton;
class QVFaceHandle;
class QVImageView;
class QVLabel;
class QVProgressView;
class QVReflectionLabelButton;

class QVFaceSelectBarDelegate {
 public:
  virtual ~QVFaceSelectBarDelegate() = default;
  virtual void whitenButtonPressed() = 0;
  virtual void smoothButtonPressed() = 0;
  virtual void enlargeButtonPressed() = 0;
  virtual void slimButtonPressed() = 0;
  virtual void colorButtonPressed() = 0;
  virtual void brightenButtonPressed() = 0;
};

// The tool strip: six captioned buttons in a horizontal scroller over its background, and
// a marker that moves onto the chosen one. A button's tag is its bit in the masks.
class QVFaceSelectBar : public QVNotTouchView {
 public:
  enum Bit { kWhiten = 1, kSmooth = 2, kEnlarge = 4, kSlim = 8, kColor = 0x10, kBrighten = 0x20, kAll = 63 };
  static constexpr double kHeight = 67;

  explicit QVFaceSelectBar(const kit::Rect& frame);
  void setButtonEnabled(int mask, bool enabled);
  void setButtonSelected(int mask, bool selected);
  void buttonPressed(int tag);
  void setDelegate(QVFaceSelectBarDelegate* delegate) { delegate_ = delegate; }
  QVReflectionLabelButton* button(int tag) const;
  QVImageView* marker() const { return select_.get(); }

 private:
  std::shared_ptr<kit::ScrollView> scroll_;
  std::shared_ptr<QVReflectionLabelButton> buttons_[6];
  std::shared_ptr<QVImageView> select_;
  QVFaceSelectBarDelegate* delegate_ = nullptr;
};

class FaceEditViewController : public QVViewController, public QVFaceSelectBarDelegate, public QVTipsDelegate {
 public:
  // The slider's tools; selectType values.
  enum SelectType { kSmoothSkin = 0, kSkinTone = 1, kEnlargeEye = 2, kSlimFace = 3, kFaceFlash = 4, kSkinColor = 5 };

  FaceEditViewController(const kit::Image& image, std::weak_ptr<PhotoEditDelegate> photoEdit);
  ~FaceEditViewController() override;

  // The hub's face engine (already detecting) and its detection queue.
  void setFaceHandle(std::shared_ptr<QVFaceHandle> handle);
  void setQueue(std::shared_ptr<kit::OperationQueue> queue);

  // The amount a slider value v gives for a tool, and the slider value an amount shows.
  static double amountFromSlider(int selectType, double v);
  static double sliderFromAmount(int selectType, double amount);
  double amount(int selectType) const;

  // --- QVFaceSelectBarDelegate
  void whitenButtonPressed() override { chooseTool(kSkinTone); }
  void smoothButtonPressed() override { chooseTool(kSmoothSkin); }
  void enlargeButtonPressed() override { chooseTool(kEnlargeEye); }
  void slimButtonPressed() override { chooseTool(kSlimFace); }
  void colorButtonPressed() override { chooseTool(kSkinColor); }
  void brightenButtonPressed() override { chooseTool(kFaceFlash); }

  // --- Controls
  void sliderChanged();
  void sliderTouchUp();
  void upDownPressed();
  void backToEdit();
  void overlayEdit();

  // --- What tests read.
  int selectType() const { return selectType_; }
  bool isBusy() const { return busy_; }
  bool successCheckFace() const { return bSuccessCheckFace_; }
  int compareNum() const { return compareNum_; }
  int clickCount(int selectType) const { return clickCounts_[selectType]; }
  kit::ImageView* showImageView() const { return showImageView_.get(); }
  kit::Slider* slider() const { return slider_.get(); }
  QVLabel* titleLabel() const { return title_; }
  QVFaceSelectBar* selectBar() const { return selectBar_.get(); }
  QVButton* upDownButton() const { return upDownButton_.get(); }
  QVButton* backButton() const { return backButton_; }
  QVButton* overlayButton() const { return overlayButton_; }
  QVBottomBar* toolBar() const { return mrToolBar_.get(); }
  QVTips* faceNotFoundTips() const { return faceNotFoundTips_.get(); }
  QVTips* compareTips() const { return compareTips_.get(); }
  QVProgressView* progressView() const { return myProgressView_.get(); }
  // Renders finished so far (final and live).
  int rendersFinished() const { return rendersFinished_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void updateSkin() override {}
  void tipsWillRemove(QVTips& tips) override;
  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;

 private:
  void detectFace();
  void finishDetectFace();
  void showCompareTips();
  void chooseTool(int selectType);
  void showSlider(bool show);
  void render(bool final);
  void record(int saved);
  void doPopAnimation(const kit::Image& image);
  double& amountRef(int selectType);

  kit::Image rawImage_;
  kit::Image shownRender_;  // the last render as the picture shows it
  std::weak_ptr<PhotoEditDelegate> photoEdit_;
  std::unique_ptr<kit::OperationQueue> queue_;
  // The hub's engine and detection queue as the worker reads them: shared with the
  // worker, so the editor itself is never held (and never released) off the main thread.
  struct EngineLink {
    std::mutex lock;
    std::shared_ptr<QVFaceHandle> handle;
    std::shared_ptr<kit::OperationQueue> detectQueue;
    std::atomic<bool> gone{false};
  };
  std::shared_ptr<QVFaceHandle> faceHandle() const;
  std::shared_ptr<EngineLink> link_ = std::make_shared<EngineLink>();

  double smoothSkin_ = 0.5, skinTone_ = 0.5, enlargeEye_ = 0.25, slimFace_ = 0.35, faceFlash_ = 0.4,
         skinColor_ = 0.75;
  int selectType_ = 0;
  bool busy_ = false;
  bool bSuccessCheckFace_ = true;
  bool bSampleImageUsed_ = false;
  bool closing_ = false;
  int compareNum_ = 0;
  int clickCounts_[6] = {};
  int rendersFinished_ = 0;

  std::shared_ptr<kit::ImageView> showImageView_;
  std::shared_ptr<QVFaceSelectBar> selectBar_;
  std::shared_ptr<QVBottomBar> mrToolBar_;
  QVButton* backButton_ = nullptr;
  QVButton* overlayButton_ = nullptr;
  std::shared_ptr<QVButton> upDownButton_;
  QVLabel* title_ = nullptr;
  std::shared_ptr<kit::Slider> slider_;
  std::shared_ptr<QVTips> compareTips_, faceNotFoundTips_;
  std::shared_ptr<QVProgressView> myProgressView_;
};
