/*
 * Allocates, frees and copies image records and packed headers with malloc and free, checking that
 * every size product fits in an int before allocating. Each record or header owns its own pixel
 * buffer, which free_image or destroy_image releases; the rectangle helpers zero and test
 * rectangles.
 */
#include "app/engine/cpu/ImageRecord.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/foundation/LargeBuffer.h"

namespace {

// True when a times b fits in an int, so products are checked by division before being formed; b
// of 0 always fits. Example: a = 1000, b = 4 passes because 1000 <= INT_MAX / 4.
bool sizeFits(long long a, long long b) {
  return a >= 0 && b >= 0 && (b == 0 || a <= std::numeric_limits<int>::max() / b);
}

}  // namespace

Image* create_image(int width, int height, int bpp, int stride) {
  if (width < 0 || height < 0 || bpp < 1) return nullptr;
  if (!sizeFits(width, bpp)) return nullptr;
  // Rounds the row up to a multiple of 4 bytes: width 3 with bpp 3 gives 9, stored as 12.
  if (stride < 1) stride = (width * bpp + 3) & ~3;
  if (!sizeFits(stride, height)) return nullptr;
  auto* image = static_cast<Image*>(std::calloc(1, sizeof(Image)));
  if (!image) return nullptr;
  size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  // A zero-byte picture still gets a one-byte block, so data is never null on success.
  image->data = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  if (!image->data) {
    std::free(image);
    return nullptr;
  }
  // Not yet written: a picture-sized record can still be given huge pages.
  kit::adviseHugePages(image->data, bytes);
  image->width = width;
  image->height = height;
  image->bpp = bpp;
  image->stride = stride;
  image->orientation = 0;
  return image;
}

void free_image(Image** image) {
  if (!image || !*image) return;
  std::free((*image)->data);
  std::free(*image);
  *image = nullptr;
}

void image_copy(const Image* src, Image* dst) {
  if (!src || !dst || src == dst) return;
  // The whole stride is copied, so records with row padding keep every row intact.
  size_t bytes = static_cast<size_t>(src->stride) * static_cast<size_t>(src->height);
  auto* data = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  // On a failed allocation dst is left untouched, because its old buffer is freed only after the
  // new copy exists.
  if (!data) return;
  if (bytes && src->data) std::memcpy(data, src->data, bytes);
  std::free(dst->data);
  *dst = *src;
  dst->data = data;
}

void clone_image(Image* dst, const Image* src) { image_copy(src, dst); }

void create_image2(ImageHeader* header, int width, int height, int channels) {
  if (!header) return;
  header->width = width;
  header->height = height;
  header->channels = channels;
  header->data = nullptr;
  // Impossible sizes leave data null while the requested dimensions stay recorded.
  if (width < 0 || height < 0 || channels < 1 || !sizeFits(width, channels) ||
      !sizeFits(static_cast<long long>(width) * channels, height))
    return;
  size_t bytes = static_cast<size_t>(width) * height * channels;
  header->data = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
}

void destroy_image(ImageHeader* header) {
  if (!header) return;
  std::free(header->data);
  header->data = nullptr;
}

void clear_mrect(_Rect* rect) {
  if (rect) *rect = _Rect{0, 0, 0, 0};
}

// A null rectangle counts as empty.
bool is_empty_rect(const _Rect* rect) { return !rect || rect->width == 0 || rect->height == 0; }
