/*
 * Keeps the image name and the cap insets and rebuilds the image from them, through the skin cache
 * or the bundle file. This happens when the name, the insets or the skin change.
 */
#include "app/frame/QVImageView.h"

#include "app/base/UIImageUtils.h"

QVImageView::QVImageView(const kit::Rect& frame) : kit::ImageView(frame) {}

QVImageView::QVImageView(const std::string& name)
    : kit::ImageView(QVSkinFactory::getResourceImage(name)), name_(name) {}

void QVImageView::setImageName(const std::string& name) {
  name_ = name;
  updateImage();
}

void QVImageView::setImageNameResizableImageWithCapInsets(const std::string& name,
                                                          const kit::EdgeInsets& caps) {
  // setImageName already loads once with the old insets; the second updateImage applies the new
  // ones.
  setImageName(name);
  imageCap_ = caps;
  updateImage();
}

void QVImageView::setImageFromBundle() { isFromBundle_ = true; }

void QVImageView::updateImage() {
  // A view without a name, such as one made from a frame, keeps whatever image was set on it
  // directly.
  if (!name_) return;
  kit::Image image = isFromBundle_
                         ? UIImageUtils::imageFromMainBundleFile(QVSkinFactory::getResourceName(*name_))
                         : QVSkinFactory::getResourceImage(*name_);
  setCapInsets(imageCap_);
  setImage(image);
}

void QVImageView::updateSkin() {
  if (name_) updateImage();
}
