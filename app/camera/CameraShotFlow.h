// The camera page's side of a shot, from the shutter to the saved-photos album: when a
// shot starts and from which source, the progress of an offline look, whether the compare
// view or the send-back preview shows, the save queue that writes one photo at a time
// with its orientation, the statistics of each shot, the thumbnail that flies to the
// album button and the slide hint after it.
//
// Owned by its FilterCameraViewController, which outlives it; library answers reach it
// only while the page lives. Everything runs on the main thread.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/camera/QVImageCompareView.h"
#include "app/camera/QVImagePreviewView.h"
#include "app/frame/AnimationUIImageView.h"
#include "app/frame/QVTips.h"
#include "platform/foundation/Value.h"
#include "platform/media/PhotoLibrary.h"

class CameraTouchGate;
class FilterCameraViewController;
class QVProgressView;

class CameraShotFlow : public QVImageCompareViewDelegate,
                       public QVImagePreviewDelegate,
                       public AnimationUIImageViewDelegate,
                       public QVTipsDelegate {
 public:
  // Where a shot stands. A new shot may start while an offline look still runs.
  enum class Stage {
    kIdle,        // no shot on its way
    kShooting,    // the shutter fired; the still or its answer is on its way
    kProcessing,  // an offline look works on the shot
  };

  CameraShotFlow(FilterCameraViewController& page, CameraTouchGate& gate);
  ~CameraShotFlow() override;
  CameraShotFlow(const CameraShotFlow&) = delete;
  CameraShotFlow& operator=(const CameraShotFlow&) = delete;

  // --- The shutter.
  void takePhotoFrom(int source);
  void doTakePhoto();

  // --- Capture results.
  void photoCapturedWithImageAndData(const kit::Image& image, const std::vector<uint8_t>& data);
  void photoProcessStarted();
  void photoSucceedWithRawAndProcessedShouldVS(const kit::Image& raw, const kit::Image& processed, bool shouldVS);
  void snapshotPhotosStarted() { stage_ = Stage::kProcessing; }
  void photoCaptureError();

  // --- Compare, preview, save.
  void savePhoto(const kit::Image& image, const kit::Data& data);
  bool isDuringCompare() const { return compareView_ != nullptr; }
  void removeCompareView(bool animated);
  void doCancel();

  // QVImageCompareViewDelegate, QVImagePreviewDelegate
  void compareCancel() override;
  bool compareOk(const kit::Image& image) override;
  void previewBackToCamera() override;
  void previewSendToApp(const kit::Image& image) override;
  // AnimationUIImageViewDelegate
  void saveAnimationDidStart() override;
  void saveAnimationDidStop() override;
  // QVTipsDelegate
  void tipsWillRemove(QVTips& tips) override;

  Stage stage() const { return stage_; }
  bool isProcessing() const { return stage_ == Stage::kProcessing; }
  QVImageCompareView* compareView() const { return compareView_.get(); }
  QVImagePreviewView* previewView() const { return previewView_.get(); }
  AnimationUIImageView* animView() const { return animView_.get(); }
  QVTipsLarge* slideTips() const { return slideTips_.get(); }
  QVProgressView* progress() const { return progress_.get(); }
  size_t queuedPhotos() const { return saveImages_.size(); }
  int photoOrientation() const { return photo_orientation_; }

 private:
  struct QueuedPhoto {
    kit::Image image;
    kit::Data data;
  };

  // The shot's way ends here (or the compare view went); a look still running goes on.
  void shotSettled();
  void addCompareViewWithOriginAndResult(const kit::Image& raw, const kit::Image& processed);
  int compareFilterID();
  void addCompareRecord(bool saved);
  void savePhotoToAlbum(const kit::Image& image, const kit::Data& data);
  void saveOrientationData(const kit::Data& data, const kit::Image& image);
  void saveOrirntationRudareNight(const kit::Image& image);
  void savePhotoComplete(const std::optional<kit::PhotoError>& error);
  void saveAnimation(const kit::Image& image);
  void dropAnimation();
  std::shared_ptr<kit::PhotoLibrary> library();

  FilterCameraViewController& page_;
  CameraTouchGate& gate_;
  Stage stage_ = Stage::kIdle;
  // The press that started the shot (or its countdown) was a volume key.
  bool useVolumeKey_ = false;
  // The countdown fired the shot.
  bool useCountDown_ = false;
  int photo_orientation_ = 1;
  std::shared_ptr<QVProgressView> progress_;
  std::shared_ptr<QVImageCompareView> compareView_;
  std::shared_ptr<QVImagePreviewView> previewView_;
  std::shared_ptr<AnimationUIImageView> animView_;
  std::shared_ptr<QVTipsLarge> slideTips_;
  std::deque<QueuedPhoto> saveImages_;
  // Writes go here while the album data has no library of its own yet.
  std::shared_ptr<kit::PhotoLibrary> ownLibrary_;
};
