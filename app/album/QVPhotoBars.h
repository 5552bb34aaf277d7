// The viewer's bars: the top bar (thumbnails, "n / N", camera), the tool bar (edit,
// collage, share) and the shadow under the top bar; where they stand when shown (the
// identity puts them off the screen) and the slide back after an editor went. The
// buttons call the viewer's operations of the same names.
//
// Owned by its QVPhotoBaseController, which outlives it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Geometry.h"

class QVBottomBar;
class QVButton;
class QVImageView;
class QVLabel;
class QVPhotoBaseController;
class QVTopBar;

class QVPhotoBars {
 public:
  explicit QVPhotoBars(QVPhotoBaseController& viewer) : viewer_(viewer) {}
  QVPhotoBars(const QVPhotoBars&) = delete;
  QVPhotoBars& operator=(const QVPhotoBars&) = delete;

  static kit::AffineTransform toolBarShown();
  static kit::AffineTransform topBarShown();
  static kit::AffineTransform shadowShown();

  // Makes the three bars, hidden and off the screen, for a screen of width W and height H.
  void make(double W, double H);
  // A top bar with a back button that takes the user back to the camera.
  std::shared_ptr<QVTopBar> makeBackTopBar();
  void initToolBar();
  void initNavigationBar();
  void initShadowView();
  void showBarsAtOnce();
  // All three shown or hidden.
  void setHidden(bool hidden);
  // All three at their shown place or off the screen.
  void setShown(bool shown);
  // The title "n / N" for the current index and the photo count.
  void setTitle(int currentIndex, int count);
  std::string title() const;
  // The bars slide back from off the screen to where they stand, then `block` runs.
  void slideBack(double duration, std::function<void()> block);

  const std::shared_ptr<QVBottomBar>& tool() const { return qvToolBar_; }
  const std::shared_ptr<QVTopBar>& top() const { return qvNavigationBar_; }
  const std::shared_ptr<QVImageView>& shadow() const { return qvShadowView_; }
  QVButton* thumbsButton() const { return thumbsButton_; }
  QVButton* cameraButton() const { return cameraButton_; }
  QVButton* editButton() const { return editButton_; }
  QVButton* puzzleButton() const { return puzzleButton_; }
  QVButton* shareButton() const { return shareButton_; }

 private:
  QVPhotoBaseController& viewer_;
  std::shared_ptr<QVTopBar> qvNavigationBar_;
  std::shared_ptr<QVBottomBar> qvToolBar_;
  std::shared_ptr<QVImageView> qvShadowView_;
  QVLabel* titleLabel_ = nullptr;
  QVButton* thumbsButton_ = nullptr;
  QVButton* cameraButton_ = nullptr;
  QVButton* editButton_ = nullptr;
  QVButton* puzzleButton_ = nullptr;
  QVButton* shareButton_ = nullptr;
};
