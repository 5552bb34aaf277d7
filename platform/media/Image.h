// kit::Image: an immutable 8-bit bitmap with a scale (pixels per point) and an
// orientation tag saying how the stored pixels must be turned to stand upright.
//
// Canonical storage: RGBA, 8 bits per channel, STRAIGHT (not premultiplied) alpha, rows
// tightly packed (bytesPerRow == 4 * pixelWidth), top row first. Every other layout is a
// conversion on the way in or out. Opaque images round-trip exactly through every
// layout; premultiplied layouts lose what premultiplication loses (within one step of
// rounding per channel at full alpha, more at low alpha).
//
// Images are values that share their pixel buffer: copying an Image is cheap, and no
// operation changes the pixels of an existing image (every transform returns a new one).
// Safe to pass between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"

namespace kit {

// The platform's orientation codes: how the stored bitmap is to be shown.
// Up: as stored; Down: turned 180°; Left: turned 90° counter-clockwise; Right: turned 90°
// clockwise; the Mirrored forms are the same after a horizontal flip.
enum class ImageOrientation : int {
  Up = 0,
  Down = 1,
  Left = 2,
  Right = 3,
  UpMirrored = 4,
  DownMirrored = 5,
  LeftMirrored = 6,
  RightMirrored = 7,
};

// EXIF Orientation tag (1..8) <-> platform code. Out-of-range EXIF values give Up.
int exifFromOrientation(ImageOrientation o);
ImageOrientation orientationFromExif(int exifCode);
// Platform code from an int; out-of-range values give Up.
ImageOrientation orientationFromCode(int code);
// True for the four orientations that swap width and height when drawn upright.
bool orientationSwapsSides(ImageOrientation o);

// Byte layouts images are made from and exported to. 4 bytes per pixel each.
enum class PixelLayout {
  RGBA,               // R G B A, straight alpha (the canonical storage)
  RGBAPremultiplied,  // R G B A, colour multiplied by alpha
  BGRAPremultiplied,  // B G R A, colour multiplied by alpha (32-bit little-endian ARGB,
                      // as Cairo's ARGB32 and GL readbacks with BGRA use)
  BGRX,               // B G R and one ignored byte: opaque (camera frames)
};

struct RGBA8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const RGBA8&) const = default;
};

// A rectangle in whole pixels of the stored bitmap.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
  // The smallest whole-pixel rectangle holding `r` (as bitmap cropping rounds outwards).
  static PixelRect enclosing(const Rect& r);
};

enum class ResizeFilter {
  Bilinear,  // good for enlarging and small reductions
  Area,      // averages source pixels: best for large reductions (thumbnails)
};

class Image {
 public:
  Image() = default;  // the empty image: no pixels, size (0, 0)

  // Copies `height` rows of `width` pixels in `layout`, `bytesPerRow` apart (0 means
  // tightly packed). Returns the empty image when the arguments cannot describe a bitmap.
  static Image fromBytes(const uint8_t* bytes, int width, int height, size_t bytesPerRow,
                         PixelLayout layout, double scale = 1.0,
                         ImageOrientation orientation = ImageOrientation::Up);
  // Takes canonical pixels (straight RGBA, tightly packed) without copying.
  // Returns the empty image when the vector's size does not match width * height * 4.
  static Image fromRGBA(std::vector<uint8_t> pixels, int width, int height, double scale = 1.0,
                        ImageOrientation orientation = ImageOrientation::Up);
  // A bitmap of one colour.
  static Image filled(int width, int height, RGBA8 colour, double scale = 1.0);

  // A bundle image by name ("button_bg" or "button_bg.png", subfolders allowed): the
  // "@2x" file is preferred (scale 2), else the plain one (scale 1). Cached by name.
  // A missing or unreadable image logs an error and returns the empty image.
  static Image named(const std::string& name);
  // The same lookup as named() without the cache: read from disk on every call.
  static Image fromBundle(const std::string& name);
  // Drops the cache of named() (tests switch resource folders).
  static void clearNamedCache();

  bool isEmpty() const { return !pixels_; }
  explicit operator bool() const { return !isEmpty(); }

  // The stored bitmap, orientation not applied.
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }
  // Size in points as drawn: orientation applied (Left/Right swap sides), divided by scale.
  Size size() const;
  // Size in pixels as drawn (orientation applied).
  int uprightPixelWidth() const;
  int uprightPixelHeight() const;

  // Canonical pixels: straight RGBA, bytesPerRow() apart. Null for the empty image.
  const uint8_t* rgba() const { return pixels_ ? pixels_->data() : nullptr; }
  size_t bytesPerRow() const { return size_t(width_) * 4; }
  // How many images share these pixels (this one included); 0 for the empty image.
  long pixelOwners() const { return pixels_ ? pixels_.use_count() : 0; }
  RGBA8 pixelAt(int x, int y) const;  // stored coordinates; transparent black outside

  // Writes the stored bitmap in `layout` to `dst` (rows `dstBytesPerRow` apart, 0 means
  // tightly packed). Returns false for the empty image or a null destination.
  bool copyBytes(PixelLayout layout, uint8_t* dst, size_t dstBytesPerRow = 0) const;
  // The stored bitmap in `layout`, tightly packed.
  std::vector<uint8_t> toBytes(PixelLayout layout) const;

  // Same pixels (shared, not copied) with other tags.
  Image withScale(double scale) const;
  Image withOrientation(ImageOrientation orientation) const;
  Image withScaleAndOrientation(double scale, ImageOrientation orientation) const;

  // A new bitmap holding the pixels as drawn: orientation Up, same scale. Returns the
  // image itself when it already is Up.
  Image upright() const;
  // The part of the stored bitmap (orientation ignored) inside `rect`, clipped to the
  // bitmap; scale 1 and orientation Up. Empty when nothing is left after clipping.
  Image cropped(PixelRect rect) const;
  // The stored bitmap resampled to width x height pixels; same scale and orientation.
  Image resized(int width, int height, ResizeFilter filter = ResizeFilter::Bilinear) const;
  // The stored bitmap flipped left to right; same tags.
  Image flippedHorizontally() const;
  // Draws the image as shown (orientation applied) stretched into `dest` (in pixels of
  // the canvas, rounded to whole pixels) on a transparent canvas of the given size.
  // The result has scale 1 and orientation Up; empty when the canvas size is not positive.
  Image drawnOnCanvas(int canvasWidth, int canvasHeight, const Rect& dest) const;

  // True when both share one pixel buffer and carry the same tags.
  bool isSameImage(const Image& other) const {
    return pixels_ == other.pixels_ && scale_ == other.scale_ && orientation_ == other.orientation_;
  }
  bool sharesPixelsWith(const Image& other) const { return pixels_ && pixels_ == other.pixels_; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> pixels_;
  int width_ = 0, height_ = 0;
  double scale_ = 1.0;
  ImageOrientation orientation_ = ImageOrientation::Up;
};

}  // namespace kit
