// One square cell of a thumbnail grid: the photo's thumbnail in a frame, with a white
// veil and a check mark when selected. Its tag is its photo index; a tap goes to its
// controller (open the photo, or select it in a picker).
#pragma once

#include <memory>

#include "platform/media/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

class QVImageView;
class QVThumbsViewController;

class QVThumbView : public kit::Button {
 public:
  static constexpr double kSide = 92;

  explicit QVThumbView(const kit::Rect& frame = {});

  void setThumbImageWithAnimate(const kit::Image& image, bool selected, bool animate);
  void setSelectedAnimated(bool selected, bool animated);
  bool thumbSelected() const { return selected_; }
  void didTouch();

  QVThumbsViewController* controller() const { return controller_; }
  void setController(QVThumbsViewController* controller) { controller_ = controller; }  // not owned
  const kit::Image& thumbImage() const { return imageView_->image(); }
  kit::View* veil() const { return veil_.get(); }
  QVImageView* checkMark() const { return checkMark_.get(); }

 private:
  std::shared_ptr<kit::ImageView> imageView_;
  std::shared_ptr<QVImageView> frameView_;
  std::shared_ptr<kit::View> veil_;
  std::shared_ptr<QVImageView> checkMark_;
  QVThumbsViewController* controller_ = nullptr;
  bool selected_ = false;
};
