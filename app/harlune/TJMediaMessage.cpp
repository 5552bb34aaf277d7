/*
 * Encodes a thumbnail as JPEG and keeps the old thumbnail when encoding gives no bytes.
 */
#include "app/harlune/TJMediaMessage.h"

#include "platform/media/ImageCodec.h"

void TJMediaMessage::setThumbImage(const kit::Image& image) {
  if (image.isEmpty()) return;
  auto jpeg = kit::encodeJPEG(image, 0.6);
  if (!jpeg.empty()) thumbData = std::move(jpeg);
}
