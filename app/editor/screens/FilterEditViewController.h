// The editor's filter tool: the photo above the camera's filter strip. A live look is
// rendered on the GPU over the whole photo as soon as it is picked; an offline look runs
// on the engine's queue while a progress box shows and the application ignores touches.
// Holding a finger on the picture shows the unfiltered photo. OK hands the filtered
// photo, at its full size, to the hub; a look that cannot render says so with a tip and
// leaves OK off.
#pragma once

#include <memory>

#include "app/base/SettingKeys.h"
#include "app/filters/FilterEditController.h"
#include "app/filters/QVFilterGroupView.h"
#include "app/editor/screens/PhotoEditDelegate.h"
#include "app/editor/screens/QVFilterEditToolbar.h"
#include "app/frame/QVTips.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"

class GlintRotationFilter;
class GlintView;
class ImageProvider;
class QVProgressView;

class FilterEditViewController : public FilterEditController,
                                 public QVFilterEditToolbarDelegate,
                                 public QVFilterGroupViewDelegate,
                                 public QVTipsDelegate {
 public:
  static constexpr const char* kCompareTipsKey = setting::kCameraYuanTuTips.name;
  static constexpr int kCompareTipsType = 9;

  FilterEditViewController(const kit::Image& image, std::weak_ptr<PhotoEditDelegate> delegate);
  ~FilterEditViewController() override;

  // --- QVFilterGroupViewDelegate
  void switchFilterWithIndex(int index) override;

  // --- FilterEditController hooks
  void switchCPUFilter(int filterId) override;
  void switchGPUFilter(int filterId) override;
  void processStart() override;
  void processFinished(const kit::Image& result) override;

  // --- QVFilterEditToolbarDelegate
  void btnCancelPressed(QVButton& sender) override;
  void btnGroupPressedDoWhenFinish(QVButton& sender, std::function<void()> whenFinish) override;
  void btnOkPressed(QVButton& sender) override;

  void tipsWillRemove(QVTips& tips) override;

  void showOriginal();
  void showProcessed();

  // The photo fitted into (0, 0, 320, H − 54): where the previews lie.
  kit::Rect imageViewRect() const { return imageViewRect_; }

  // --- What tests read.
  GlintView* imageView() const { return imageView_.get(); }
  kit::ImageView* cpuImageView() const { return cpuImageView_.get(); }
  kit::ImageView* origin() const { return origin_.get(); }
  QVFilterGroupView* filterGroup() const { return filterGroup_.get(); }
  QVFilterEditToolbar* toolbar() const { return toolbar_.get(); }
  QVProgressView* progress() const { return progress_.get(); }
  QVTips* compareTips() const { return compareTips_.get(); }
  QVTips* failureTips() const { return failureTips_.get(); }
  int filterIndex() const { return filterIndex_; }
  // GPU looks rendered into the preview so far.
  int gpuRenders() const { return gpuRenders_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesCancelled(const kit::TouchList& touches, const kit::Event& event) override;

 private:
  void initCamera();
  // Provider (→ rotation unless the photo is stored turned right) → filter → preview.
  void linkChain();
  void renderGPUFilter(int filterId);
  void showCompareTips();
  void showFailure();
  void record(int saved);
  void doPopAnimation();
  void doPopAction();

  kit::Image rawImage_;
  // What the GPU chain and the offline looks read: upright, or stored turned right.
  kit::Image photo_;
  // The same in the camera's stored layout, for the offline looks (made on first use).
  kit::Image cpuInput_;
  std::weak_ptr<PhotoEditDelegate> delegate_;
  kit::Rect imageViewRect_;
  int filterIndex_ = 0;
  int gpuRenders_ = 0;
  bool cpuShown_ = false;
  bool lookFailed_ = false;
  bool ignoringTouches_ = false;
  bool closing_ = false;
  kit::Observation observer_;

  std::shared_ptr<GlintView> imageView_;
  std::shared_ptr<kit::ImageView> cpuImageView_;
  std::shared_ptr<kit::ImageView> origin_;
  std::shared_ptr<QVFilterGroupView> filterGroup_;
  std::shared_ptr<QVFilterEditToolbar> toolbar_;
  std::shared_ptr<QVProgressView> progress_;
  std::shared_ptr<QVTips> compareTips_, failureTips_;
  std::shared_ptr<ImageProvider> imageProvider_;
  std::shared_ptr<GlintRotationFilter> rotationFilter_;
};
