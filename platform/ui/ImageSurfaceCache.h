// Cairo surfaces made from kit::Images, kept while the image is in use so that a view
// drawn every frame converts its pixels once. Least recently used surfaces go first
// when the cache passes its byte budget.
#pragma once

#include <cstddef>

#include "platform/media/Image.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

class ImageSurfaceCache {
 public:
  static ImageSurfaceCache& shared();
  // The stored bitmap (orientation not applied) as an ARGB32 surface; the cache keeps
  // ownership. Null for the empty image.
  cairo_surface_t* surfaceFor(const Image& image);
  void setBudget(size_t bytes);
  // Bytes of the surfaces kept.
  size_t bytes();
  void clear();

 private:
  ImageSurfaceCache() = default;
  struct Impl;
  Impl& impl();
};

// Copies a Cairo ARGB32 surface into an image (premultiplied BGRA to straight RGBA).
Image imageFromSurface(cairo_surface_t* surface, double scale);

}  // namespace kit
