// The photo editor's hub: shows the photo being edited between a top bar (cancel, title,
// save) and a tool bar, opens one tool at a time (crop and rotate, face, filter,
// tilt-shift, and the background-effect panel's two paint-selection effects), takes each
// accepted tool result as its new current image, and finally drops every edit or saves
// the current image as a new photo of the saved-photos album and returns to the viewer.
//
// It keeps the face engine of the current image and detects faces on a one-wide queue
// after loading and after every tool result, so the face editor finds them ready.
// Everything else runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/editor/screens/PhotoEditDelegate.h"
#include "app/frame/AnimationUIImageView.h"
#include "app/frame/QVTips.h"
#include "platform/foundation/Queue.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

class QVBottomBar;
class QVButton;
class QVFaceHandle;
class QVLabelButton;
class QVPhotoBaseController;
class QVPhotoDataDelegate;
class QVProgressView;
class QVReflectionLabelButton;
class QVTopBar;

class PhotoEditViewController : public kit::ViewController,
                                public PhotoEditDelegate,
                                public AnimationUIImageViewDelegate,
                                public QVTipsDelegate {
 public:
  // The tools, in the order of the tool bar; the two paint-selection effects come from the
  // background-effect panel.
  enum class Tool { Size, Face, Filter, AxialTransfer, PaintGray, PaintFaint };

  static constexpr int kStatisticsSlot = 10;
  static constexpr double kPanelHeight = 100;

  explicit PhotoEditViewController(const kit::Image& image);
  ~PhotoEditViewController() override;

  // The viewer's photo editor: the hub on `image`, pushed on the root navigation stack
  // (or the viewer's own); nothing for an empty image or without a stack.
  static void openFromViewer(QVPhotoBaseController& viewer, const kit::Image& image);

  const kit::Image& rawImage() const { return rawImage_; }
  void setRawImage(const kit::Image& image) { rawImage_ = image; }
  void setDataSource(std::shared_ptr<QVPhotoDataDelegate> dataSource) { dataSource_ = std::move(dataSource); }
  // Told the viewer's reload type before a save.
  void setAlbumModeDelegate(std::function<void(int)> changeAlbumMode) { changeAlbumMode_ = std::move(changeAlbumMode); }
  // Told when the hub closes.
  void setPopAnimationdelegate(std::function<void()> popAnimation) { popAnimation_ = std::move(popAnimation); }
  // Shows rawImage in the image view (nothing before the view is loaded).
  void showImage();

  // --- PhotoEditDelegate
  void updateImage(const kit::Image& image) override;
  void saveEditWithImage(kit::ViewController* sender, const kit::Image& image) override;
  void popAnimationWithControl(bool showTransform, kit::ViewController* control) override;

  // --- Buttons
  void openTool(Tool tool);
  void editScene();
  void savePhoto();
  void backToFarther();

  // The current image fitted into the tools' box (0, 0, 320, H − 54).
  kit::Rect calRawImageRect() const;

  // --- What tests read.
  const std::shared_ptr<QVFaceHandle>& faceHandle() const { return faceHandle_; }
  kit::OperationQueue& faceDetectQueue() { return *faceDetectQueue_; }
  int detectionsQueued() const { return detectionsQueued_; }
  bool busy() const { return bEngoreButtonEvent_; }
  kit::ImageView* showImageView() const { return showImageView_.get(); }
  QVTopBar* topBar() const { return topBar_.get(); }
  QVBottomBar* toolBar() const { return toolBar_.get(); }
  kit::View* paintModelView() const { return paintModelView_.get(); }
  QVLabelButton* saveButton() const { return saveButton_.get(); }
  QVLabelButton* cancelButton() const { return cancelButton_.get(); }
  QVButton* toolButton(Tool tool) const;
  QVReflectionLabelButton* grayModelButton() const { return grayModelButton_.get(); }
  QVReflectionLabelButton* faintModelButton() const { return faintModelButton_.get(); }
  QVProgressView* progressView() const { return myProgressView_.get(); }
  QVTips* failureTips() const { return failureTips_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override { return orientation == 1; }
  unsigned supportedInterfaceOrientations() const override { return kit::InterfaceOrientationMaskPortrait; }

  void saveAnimationDidStart() override {}
  void saveAnimationDidStop() override;
  void tipsWillRemove(QVTips& tips) override;

 protected:
  // The tool's screen (tests put doubles in its place).
  virtual std::shared_ptr<kit::ViewController> makeTool(Tool tool);

 private:
  void queueFaceDetection();
  void doPushAnimation(double duration, const std::function<void()>& whenFinish);
  void resetPanel();
  void didFinishSave(const kit::Image& image);
  void saveFailed(int code);
  void doPopToFarther();
  std::shared_ptr<PhotoEditViewController> self();

  kit::Image rawImage_;
  std::shared_ptr<QVPhotoDataDelegate> dataSource_;
  std::function<void(int)> changeAlbumMode_;
  std::function<void()> popAnimation_;
  bool bEngoreButtonEvent_ = false;
  std::shared_ptr<kit::OperationQueue> faceDetectQueue_;
  std::shared_ptr<QVFaceHandle> faceHandle_;
  int detectionsQueued_ = 0;

  std::shared_ptr<kit::ImageView> showImageView_;
  std::shared_ptr<QVTopBar> topBar_;
  std::shared_ptr<QVBottomBar> toolBar_;
  std::shared_ptr<kit::View> paintModelView_;
  std::shared_ptr<QVLabelButton> cancelButton_, saveButton_;
  QVButton* sizeButton_ = nullptr;
  QVButton* faceButton_ = nullptr;
  QVButton* filterButton_ = nullptr;
  QVButton* faintButton_ = nullptr;
  QVButton* sceneButton_ = nullptr;
  std::shared_ptr<QVReflectionLabelButton> grayModelButton_, faintModelButton_;
  std::shared_ptr<QVProgressView> myProgressView_;
  std::shared_ptr<AnimationUIImageView> saveAnimView_;
  std::shared_ptr<QVTips> failureTips_;
};
