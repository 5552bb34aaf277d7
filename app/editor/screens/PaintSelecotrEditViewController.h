// The paint-selection editor: the user paints over the subject of the photo, the
// selection grows into neighbouring pixels of similar colour (the engine runs every
// stroke step on its own queue), and done hands back the photo whose background outside
// the feathered selection is grey (filter id 38) or blurred (73). A brush adds to the
// selection, an eraser takes from it, and the preview shows the result in place. One
// finger paints; two fingers zoom (up to 5x) and pan and paint nothing.
//
// The main thread never waits for the engine: it shows each step's selection as it is
// published, and the preview and done wait until every queued step has been published
// (touches are ignored meanwhile) and compute the effect on a worker of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/base/SettingKeys.h"
#include "app/editor/PaintSelectionQueue.h"
#include "app/editor/screens/PaintSelectorScrollView.h"
#include "app/editor/screens/PhotoEditDelegate.h"
#include "app/frame/QVBubbleTips.h"
#include "app/frame/QVTips.h"
#include "app/frame/QVViewController.h"
#include "platform/foundation/Queue.h"
#include "platform/ui/ImageView.h"

class QVBottomBar;
class QVButton;
class QVImageView;
class QVProgressView;

class PaintSelecotrEditViewController : public QVViewController,
                                        public PaintSelectorScrollDelegate,
                                        public QVBubbleTipsDelegate,
                                        public QVTipsDelegate {
 public:
  static constexpr double kBrushRadius = 10;   // photo pixels at 1x
  static constexpr double kRegionRadius = 68;  // photo pixels at 1x
  static constexpr int kFeatherRadius = 5;
  static constexpr const char* k2FingerTipsKey = setting::kPaint2FingerTips.name;
  static constexpr const char* kEraseTipsKey = setting::kPaintEraseTips.name;

  PaintSelecotrEditViewController(const kit::Image& image, std::weak_ptr<PhotoEditDelegate> editDelegate,
                                  int filterID);
  ~PaintSelecotrEditViewController() override;

  // The photo fitted and centred in (0, 0, 320, H − 54), and screen pixels (two per
  // point) per photo pixel.
  kit::Rect rawImageRect() const { return rawImageRect_; }
  double scale() const { return scale_; }
  // A point of the painting content (unzoomed) in photo pixels.
  kit::Point photoPointFromContent(kit::Point point) const;

  // The effect for `filterID` composed with the photo through the feathered selection
  // (RGBA, alpha 0 = subject): the subject keeps the photo, the background gets the
  // effect, the edge blends the two. `selectResult` holds the last feathered selection
  // and is feathered anew from `selection` when `feather` is set. Empty when the effect
  // could not be computed. Runs on any thread.
  static kit::Image composeBackgroundEffect(int filterID, const paintselect::_Image& selection,
                                            std::vector<uint8_t>& selectResult, bool feather);

  // --- PaintSelectorScrollDelegate
  void notifyTouchAndTouchType(kit::Point point, int type) override;
  void bubbleTipsWillRemove(QVBubbleTips&) override {}
  void tipsWillRemove(QVTips& tips) override;

  // --- Buttons
  void addAction();
  void removeAction();
  void previewAction();
  void nextAction();
  void backAction();

  // --- What tests read.
  int filterID() const { return filterID_; }
  PaintSelectionQueue* paintQueue() const { return queue_.get(); }
  PaintSelectorScrollView* scrollView() const { return scrollView_.get(); }
  kit::ImageView* previewView() const { return previewView_.get(); }
  QVBottomBar* toolBar() const { return toolBar_.get(); }
  QVButton* backButton() const { return backButton_.get(); }
  QVButton* brushButton() const { return brushButton_.get(); }
  QVButton* eraserButton() const { return eraserButton_.get(); }
  QVButton* previewButton() const { return previewButton_.get(); }
  QVButton* doneButton() const { return doneButton_.get(); }
  QVImageView* twoFingerHint() const { return twoFingerHint_.get(); }
  const std::vector<std::shared_ptr<QVBubbleTips>>& bubbles() const { return bubbles_; }
  QVTips* failureTips() const { return failureTips_.get(); }
  bool isBusy() const { return busy_; }
  bool needsFeather() const { return bNeedBlue_; }
  int effectsComputed() const { return effectsComputed_; }
  int numAdd() const { return numAdd_; }
  int numRemove() const { return numRemove_; }
  int numPreview() const { return numPreview_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  void calRawImageRect();
  void creatToolBar();
  void creatShowView();
  void initPaintSelector();
  void initAddState();
  void doAppearAnimation();
  void doNotification();
  void doNotificationTips();
  void previewButtonAction();
  void setTouchable(bool on);
  void updateShowImage();
  // Ignores touches until `then` has the effect image (empty on failure), computed once
  // every queued step has been published.
  void genEffectImage(std::function<void(const kit::Image&)> then);
  void showFailure();
  void record(int saved);
  void doPopAnimation();
  void doPopAction();

  kit::Image rawImage_;
  std::weak_ptr<PhotoEditDelegate> editDelegate_;
  int filterID_;
  int imgWidth_ = 0, imgHeight_ = 0;
  double scale_ = 1;
  kit::Rect rawImageRect_;
  bool bNeedBlue_ = false;
  bool showPending_ = false;
  bool busy_ = false;
  bool ignoringTouches_ = false;
  bool closing_ = false;
  int numAdd_ = 0, numRemove_ = 0, numPreview_ = 0;
  int effectsComputed_ = 0;
  uint64_t strokeEvents_ = 0;

  std::unique_ptr<PaintSelectionQueue> queue_;
  // The feathered selection of the last compose (first the photo itself); lent to the
  // effect worker while it composes.
  std::shared_ptr<std::vector<uint8_t>> selectResult_;
  std::unique_ptr<kit::SerialQueue> effectQueue_;

  std::shared_ptr<PaintSelectorScrollView> scrollView_;
  std::shared_ptr<kit::ImageView> previewView_;
  std::shared_ptr<QVBottomBar> toolBar_;
  std::shared_ptr<QVButton> backButton_, brushButton_, eraserButton_, previewButton_, doneButton_;
  std::shared_ptr<QVImageView> twoFingerHint_;
  std::vector<std::shared_ptr<QVBubbleTips>> bubbles_;
  std::shared_ptr<QVTips> failureTips_;
  std::shared_ptr<QVProgressView> progress_;
};
