/*
 * Shows a shot fitted above the preview bar on the skin's background. Either bar button tells the
 * delegate, then removes the view from its superview.
 */
#include "app/camera/QVImagePreviewView.h"

#include "app/camera/QVPreviewBar.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/ui/ImageView.h"

QVImagePreviewView::QVImagePreviewView(const kit::Rect& frame, const kit::Image& image)
    : kit::View(frame) {
  setUserInteractionEnabled(true);
  // Index 0 keeps the background beneath the image and the bar added later.
  insertSubview(QVSkinFactory::getBackgroundView(), 0);
  loadSubviews(image);
}

void QVImagePreviewView::loadSubviews(const kit::Image& image) {
  imageView_ = std::make_shared<kit::ImageView>(
      kit::Rect(0, 0, bounds().width(), bounds().height() - QVToolBar::kBarHeight));
  imageView_->setImage(image);
  imageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  addSubview(imageView_);
  QVPreviewBar bar = qvMakePreviewBar(bounds().height(), this,
                                      [this](QVButton& b) { previewButtonPressed(b); });
  cross_ = bar.cross;
  tick_ = bar.tick;
  addSubview(bar.bar);
}

void QVImagePreviewView::previewButtonPressed(QVButton& button) {
  int tag = button.tag();
  // Any other tag does nothing and leaves the view on screen.
  if (tag != 0 && tag != 1) return;
  auto keep = shared_from_this();  // the delegate may drop its reference
  if (delegate_) {
    if (tag == 1) delegate_->previewSendToApp(imageView_->image());
    else delegate_->previewBackToCamera();
  }
  // Runs even without a delegate, so either button always closes the preview.
  removeFromSuperview();
}
