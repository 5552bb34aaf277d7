/*
 * Turns kit::Images into Cairo ARGB32 surfaces once and keeps them, keyed by the address of each
 * image's pixel buffer. Entries sit in a list ordered by last use, with a hash map from buffer
 * address to list position. A hit moves to the front; a miss converts the pixels and inserts at
 * the front; both end in trim. One mutex guards the list, map and byte count in every public call.
 */
#include "platform/ui/ImageSurfaceCache.h"

#include <cairo.h>

#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>

namespace kit {

struct ImageSurfaceCache::Impl {
  struct Entry {
    Image image;  // keeps the pixel buffer (and so its address) alive
    cairo_surface_t* surface;
    size_t bytes;
  };
  std::mutex mutex;
  std::list<Entry> entries;  // most recent first
  std::unordered_map<const uint8_t*, std::list<Entry>::iterator> index;
  // The running total is stride × height over the kept surfaces; the budget starts at 96 << 20 =
  // 100,663,296 bytes.
  size_t bytes = 0, budget = 96u << 20;

  void trim() {
    // An image only the cache still holds can never be drawn again: its surface goes
    // at once (a viewer paging through big photos would otherwise keep every photo it
    // showed, twice, up to the budget). The newest entry stays: it is being drawn.
    for (auto it = entries.empty() ? entries.end() : std::next(entries.begin());
         it != entries.end();) {
      if (it->image.pixelOwners() > 1) {
        ++it;
        continue;
      }
      bytes -= it->bytes;
      index.erase(it->image.rgba());
      cairo_surface_destroy(it->surface);
      it = entries.erase(it);
    }
    // At least one entry stays whatever the budget: a single 200 MiB surface is kept even with a
    // 96 MiB budget.
    while (bytes > budget && entries.size() > 1) {
      Entry& e = entries.back();
      bytes -= e.bytes;
      index.erase(e.image.rgba());
      cairo_surface_destroy(e.surface);
      entries.pop_back();
    }
  }
};

ImageSurfaceCache& ImageSurfaceCache::shared() {
  static ImageSurfaceCache cache;
  return cache;
}

// A function-local static shared by every ImageSurfaceCache object, built on first use.
ImageSurfaceCache::Impl& ImageSurfaceCache::impl() {
  static Impl impl;
  return impl;
}

cairo_surface_t* ImageSurfaceCache::surfaceFor(const Image& image) {
  if (image.isEmpty()) return nullptr;
  Impl& d = impl();
  std::lock_guard lock(d.mutex);
  if (auto it = d.index.find(image.rgba()); it != d.index.end()) {
    // splice relinks the node to the front without invalidating the iterator the map stores.
    d.entries.splice(d.entries.begin(), d.entries, it->second);
    return it->second->surface;
  }
  int w = image.pixelWidth(), h = image.pixelHeight();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // A surface that failed to create is destroyed, and nothing is cached.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo requires a flush before its buffer is written directly and mark_dirty after.
  cairo_surface_flush(s);
  image.copyBytes(PixelLayout::BGRAPremultiplied, cairo_image_surface_get_data(s),
                  size_t(cairo_image_surface_get_stride(s)));
  cairo_surface_mark_dirty(s);
  // Counted by stride, which may exceed 4 × width, so the total is what Cairo allocated.
  size_t bytes = size_t(cairo_image_surface_get_stride(s)) * h;
  d.entries.push_front({image, s, bytes});
  d.index[image.rgba()] = d.entries.begin();
  d.bytes += bytes;
  // Trimming after the insert leaves the new surface at the front, where trim never removes it, so
  // the returned pointer is live.
  d.trim();
  return s;
}

void ImageSurfaceCache::setBudget(size_t bytes) {
  Impl& d = impl();
  std::lock_guard lock(d.mutex);
  d.budget = bytes;
  d.trim();
}

size_t ImageSurfaceCache::bytes() {
  Impl& d = impl();
  std::lock_guard lock(d.mutex);
  return d.bytes;
}

// Surfaces handed out before are destroyed here, so callers must not draw with them afterwards.
void ImageSurfaceCache::clear() {
  Impl& d = impl();
  std::lock_guard lock(d.mutex);
  for (auto& e : d.entries) cairo_surface_destroy(e.surface);
  d.entries.clear();
  d.index.clear();
  d.bytes = 0;
}

Image imageFromSurface(cairo_surface_t* surface, double scale) {
  // Flushed so that pending Cairo drawing is in the buffer before the pixels are read.
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  return Image::fromBytes(cairo_image_surface_get_data(surface), w, h,
                          size_t(cairo_image_surface_get_stride(surface)),
                          PixelLayout::BGRAPremultiplied, scale);
}

}  // namespace kit
