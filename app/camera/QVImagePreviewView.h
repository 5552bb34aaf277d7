// The send-back preview: when the chat app asked the camera for a picture, the shot is
// shown here; the cross returns to the camera, the tick sends the picture to the chat
// app. Either way the preview then leaves the screen. Touches stop here.
#pragma once

#include <memory>

#include "platform/media/Image.h"
#include "platform/ui/View.h"

class QVButton;
namespace kit {
class ImageView;
}

class QVImagePreviewDelegate {
 public:
  virtual ~QVImagePreviewDelegate() = default;
  virtual void previewBackToCamera() = 0;
  virtual void previewSendToApp(const kit::Image& image) = 0;
};

class QVImagePreviewView : public kit::View {
 public:
  QVImagePreviewView(const kit::Rect& frame, const kit::Image& image);

  void previewButtonPressed(QVButton& button);
  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override {}

  void setDelegate(QVImagePreviewDelegate* delegate) { delegate_ = delegate; }
  QVImagePreviewDelegate* delegate() const { return delegate_; }
  kit::ImageView* imageView() const { return imageView_.get(); }
  QVButton* crossButton() const { return cross_; }
  QVButton* tickButton() const { return tick_; }

 private:
  void loadSubviews(const kit::Image& image);

  std::shared_ptr<kit::ImageView> imageView_;
  QVButton* cross_ = nullptr;
  QVButton* tick_ = nullptr;
  QVImagePreviewDelegate* delegate_ = nullptr;
};
