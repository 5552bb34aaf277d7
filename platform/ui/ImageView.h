// A view showing an image in its bounds by its content mode, or stretched as a
// nine-slice image when cap insets are set. Takes no touches by default.
#pragma once

#include "platform/media/Image.h"
#include "platform/ui/View.h"

namespace kit {

class ImageView : public View {
 public:
  explicit ImageView(const Rect& frame = {});
  // Sized to the image (points) at the origin.
  explicit ImageView(const Image& image);

  const Image& image() const { return image_; }
  void setImage(const Image& image);
  // Shown instead of image() while highlighted (when set).
  const Image& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(const Image& image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on);
  // Non-zero insets draw the image as a nine-slice over the whole bounds.
  const EdgeInsets& capInsets() const { return capInsets_; }
  void setCapInsets(const EdgeInsets& insets);

  Size sizeThatFits(Size) const override { return image_.size(); }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

  // Where an image of `imageSize` is drawn in `bounds` for a content mode.
  static Rect contentRect(ContentMode mode, Size imageSize, const Rect& bounds);

 private:
  Image image_, highlightedImage_;
  EdgeInsets capInsets_;
  bool highlighted_ = false;
};

}  // namespace kit
