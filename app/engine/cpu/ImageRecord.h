// The image record shared by the CPU image algorithms: a plain C-style description of a
// pixel buffer (colour records hold 4 bytes a pixel, masks and grey planes 1), plus the
// lighter packed header the face algorithms use. The C++ helpers at the end own records
// through RAII and view them as OpenCV matrices without copying.
#pragma once

#include <memory>

#include <opencv2/core.hpp>

// One heap block owned by whoever created it (create_image / free_image).
struct Image {
  unsigned char* data;  // stride x height bytes, owned by the record
  int width;
  int height;
  int bpp;          // bytes per pixel: 4 colour, 1 mask
  int stride;       // bytes from one row to the next
  int orientation;  // platform orientation code of the photo the pixels came from
};

// Packed pixel rows (width x channels bytes a row), usually on the stack.
struct ImageHeader {
  unsigned char* data;
  int width;
  int height;
  int channels;
};

// Pixel rectangle, origin top-left; empty when width or height is 0.
struct _Rect {
  int x;
  int y;
  int width;
  int height;
};

// A stride below 1 means the default: width x bpp rounded up to a multiple of 4. The
// buffer is not cleared; orientation starts at 0. Answers null for impossible sizes.
Image* create_image(int width, int height, int bpp, int stride);
// Frees buffer and record and clears the caller's pointer; null is ignored.
void free_image(Image** image);
// Copies every field and gives the destination its own copy of the source's rows. The
// destination's previous buffer (if any) is released, so it must be zero-initialised or
// hold a buffer of its own.
void image_copy(const Image* src, Image* dst);
void clone_image(Image* dst, const Image* src);

void create_image2(ImageHeader* header, int width, int height, int channels);
// Frees only the pixel buffer.
void destroy_image(ImageHeader* header);

void clear_mrect(_Rect* rect);
bool is_empty_rect(const _Rect* rect);

// ---- C++ helpers ----

struct ImageRecordDeleter {
  void operator()(Image* image) const { free_image(&image); }
};
using ImagePtr = std::unique_ptr<Image, ImageRecordDeleter>;

inline ImagePtr makeImage(int width, int height, int bpp, int stride = 0) {
  return ImagePtr(create_image(width, height, bpp, stride));
}

// A matrix over the record's own bytes (no copy); type CV_8UC(bpp).
inline cv::Mat matOf(const Image& image) {
  return cv::Mat(image.height, image.width, CV_8UC(image.bpp), image.data,
                 static_cast<size_t>(image.stride));
}
inline cv::Mat matOf(const ImageHeader& header) {
  return cv::Mat(header.height, header.width, CV_8UC(header.channels), header.data);
}

// Owns a packed header's buffer for the life of a scope.
class ScopedImageHeader {
 public:
  ScopedImageHeader(int width, int height, int channels) {
    create_image2(&header_, width, height, channels);
  }
  ~ScopedImageHeader() { destroy_image(&header_); }
  ScopedImageHeader(const ScopedImageHeader&) = delete;
  ScopedImageHeader& operator=(const ScopedImageHeader&) = delete;
  ImageHeader* get() { return &header_; }
  ImageHeader& operator*() { return header_; }
  ImageHeader* operator->() { return &header_; }

 private:
  ImageHeader header_{};
};
