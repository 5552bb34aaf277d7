// An image view that shows a skin image by name (optionally as a stretchable image with
// cap insets) and shows the other skin's image when the skin changes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/frame/QVSkinFactory.h"
#include "platform/ui/ImageView.h"

class QVImageView : public kit::ImageView, public QVSkinClient {
 public:
  explicit QVImageView(const kit::Rect& frame = {});
  // Sized to the skinned image of `name` at the origin; keeps the name.
  explicit QVImageView(const std::string& name);

  void setImageName(const std::string& name);
  // The name, then the insets (top, left, bottom, right) that make it stretchable.
  void setImageNameResizableImageWithCapInsets(const std::string& name, const kit::EdgeInsets& caps);
  // Later updates read the skinned name's bundle file uncached instead of the image cache.
  void setImageFromBundle();
  void updateImage();
  void updateSkin() override;

  bool isFromBundle() const { return isFromBundle_; }
  const kit::EdgeInsets& imageCap() const { return imageCap_; }
  const std::optional<std::string>& name() const { return name_; }

 private:
  bool isFromBundle_ = false;
  kit::EdgeInsets imageCap_;
  std::optional<std::string> name_;
};
