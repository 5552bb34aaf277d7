// The viewer's share bar: made a moment after the view (it is heavy), slid up from behind
// the tool bar by the share button and back down, its button picture following the bar,
// and the share panel (QVPhotoSharePanel) that does what the bar's targets ask.
//
// Owned by its QVPhotoBaseController, which outlives it. Main thread only.
#pragma once

#include <memory>

class PhotoShareControl;
class QVPhotoBaseController;
class QVPhotoSharePanel;
class QVProgressView;

class QVPhotoShareFlow {
 public:
  explicit QVPhotoShareFlow(QVPhotoBaseController& viewer) : viewer_(viewer) {}
  QVPhotoShareFlow(const QVPhotoShareFlow&) = delete;
  QVPhotoShareFlow& operator=(const QVPhotoShareFlow&) = delete;

  void loadShareControl();
  // The share button: opens or closes the bar (not in full screen).
  void btnSharePress();
  void doSharePress();
  void switchShareControl(bool open);
  void reloadShareButtons();
  // Closed at once, without the slide (full screen, back from the editor).
  void closeAtOnce();
  // The share button shows the bar open or closed.
  void setButtonOpen(bool open);
  // The viewer goes: the panel lets go of it.
  void viewerWillGo();

  PhotoShareControl* bar() const { return shareBar_.get(); }
  bool isOpen() const;
  QVPhotoSharePanel* panel() const { return sharePanel_.get(); }
  QVProgressView* processView() const { return processView_.get(); }

 private:
  QVPhotoBaseController& viewer_;
  std::shared_ptr<QVPhotoSharePanel> sharePanel_;
  std::shared_ptr<PhotoShareControl> shareBar_;
  std::shared_ptr<QVProgressView> processView_;
};
