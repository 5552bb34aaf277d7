// The compare view: a finished shot over the unprocessed one at the preview's place.
// Holding a finger on it shows the unprocessed photo; the cross discards the shot, the
// tick keeps it. It decides nothing: both buttons go to its delegate.
#pragma once

#include <memory>

#include "app/base/SettingKeys.h"
#include "app/frame/QVTips.h"
#include "platform/media/Image.h"
#include "platform/ui/View.h"

class QVButton;
class QVBottomBar;
namespace kit {
class ImageView;
}

class QVImageCompareViewDelegate {
 public:
  virtual ~QVImageCompareViewDelegate() = default;
  virtual void compareCancel() = 0;
  // YES when the photo was taken on: the tick then stays disabled.
  virtual bool compareOk(const kit::Image& image) = 0;
};

class QVImageCompareView : public kit::View, public QVTipsDelegate {
 public:
  static constexpr const char* kTipsCountKey = setting::kCameraYuanTuTips.name;

  // Both photos fill `imageFrame` keeping their aspect (the camera page passes the
  // preview's frame).
  static std::shared_ptr<QVImageCompareView> initWithFrameAndViewFrameAndOriginAndResult(
      const kit::Rect& frame, const kit::Rect& imageFrame, const kit::Image& origin,
      const kit::Image& result);
  // Both photos fit inside the frame less the bottom bar.
  static std::shared_ptr<QVImageCompareView> initWithFrameAndOriginAndResult(
      const kit::Rect& frame, const kit::Image& origin, const kit::Image& result);
  ~QVImageCompareView() override;

  // Shows the hold-to-compare tip on the first three compare views.
  void showCompareTips();
  // Tag 0 cancels, tag 1 keeps the processed photo.
  void buttonPressed(QVButton& button);
  void tipsWillRemove(QVTips& tips) override;

  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;

  int compareCount() const { return compareCount_; }
  void setCompareCount(int count) { compareCount_ = count; }
  void setDelegate(QVImageCompareViewDelegate* delegate) { delegate_ = delegate; }
  QVImageCompareViewDelegate* delegate() const { return delegate_; }
  kit::ImageView* originView() const { return originView_.get(); }
  kit::ImageView* resultView() const { return resultView_.get(); }
  QVTips* compareTips() const { return compareTips_.get(); }
  QVButton* crossButton() const { return cross_; }
  QVButton* tickButton() const { return tick_; }

  explicit QVImageCompareView(const kit::Rect& frame);

 private:
  void addPhotos(const kit::Rect& imageFrame, kit::ContentMode mode, const kit::Image& origin,
                 const kit::Image& result);
  void doInit();

  std::shared_ptr<kit::ImageView> originView_, resultView_;
  std::shared_ptr<QVTips> compareTips_;
  QVButton* cross_ = nullptr;
  QVButton* tick_ = nullptr;
  int compareCount_ = 0;
  QVImageCompareViewDelegate* delegate_ = nullptr;
};
