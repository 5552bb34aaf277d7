/*
 * Implements the Image value type: building bitmaps from raw or canonical pixels, converting
 * between pixel layouts on the way in and out, mapping orientations to EXIF codes, and OpenCV
 * transforms that write a fresh buffer and wrap it through fromRGBA, where width, height and
 * buffer size are checked. Pixels sit in a shared_ptr to a const vector, so the tag-only methods
 * copy the handle, not the bytes. Bundle images are resolved by loadNamed, which prefers the @2x
 * file and decodes through the codec; named() puts a process-wide, mutex-guarded cache in front of
 * it.
 */
#include "platform/media/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/foundation/Files.h"
#include "platform/foundation/LargeBuffer.h"
#include "platform/foundation/Log.h"
#include "platform/media/ImageCodec.h"

namespace kit {

namespace {

// EXIF code (1..8) for each platform code (0..7).
constexpr int kExifForOrientation[8] = {1, 3, 8, 6, 2, 4, 5, 7};

// Rounds to nearest: c=200, a=128 gives (25600+127)/255 = 100.
inline uint8_t premultiply(uint8_t c, uint8_t a) { return uint8_t((c * a + 127) / 255); }
// Zero alpha gives 0 because the colour is gone. The result is clamped because a premultiplied
// channel above its alpha would exceed 255. Round trip: 100 at a=128 gives (25500+64)/128 = 199,
// one step off the original 200.
inline uint8_t unpremultiply(uint8_t c, uint8_t a) {
  if (a == 0) return 0;
  return uint8_t(std::min(255, (c * 255 + a / 2) / a));
}

// Converts one row between `layout` and canonical straight RGBA, in the direction given.
void convertRow(const uint8_t* s, uint8_t* d, int width, PixelLayout layout, bool toCanonical) {
  // Canonical storage is RGBA, so both directions are a straight row copy.
  if (layout == PixelLayout::RGBA) {
    std::memcpy(d, s, size_t(width) * 4);
    return;
  }
  // BGRX has no alpha byte. Reading it, alpha is forced to 255; writing it, the fourth byte gets
  // 255.
  const bool opaque = layout == PixelLayout::BGRX;
  // Red is at byte 0 only in RGBAPremultiplied and at byte 2 in both BGR layouts.
  const int red = layout == PixelLayout::RGBAPremultiplied ? 0 : 2, blue = 2 - red;
  for (int x = 0; x < width; ++x, s += 4, d += 4) {
    const uint8_t a = opaque ? 255 : s[3];
    auto channel = [&](uint8_t c) {
      if (a == 255) return c;  // the common case needs no arithmetic
      return toCanonical ? unpremultiply(c, a) : premultiply(c, a);
    };
    // Swapping bytes 0 and 2 is its own inverse, so the same index mapping serves reading and
    // writing.
    d[0] = channel(s[red]);
    d[1] = channel(s[1]);
    d[2] = channel(s[blue]);
    d[3] = a;
  }
}

// Runs body(firstRow, endRow) over bands of rows: on OpenCV's worker threads for a picture
// of a megapixel or more, where a conversion takes longer than handing it out.
template <typename Body>
void forRowBands(int width, int height, const Body& body) {
  // The threshold is 1,048,576 pixels: 1024x1024 is split into bands, 1000x1000 runs inline. The
  // third argument asks for about height/64 stripes, e.g. 32 stripes for 2048 rows. body must only
  // touch its own rows.
  if (int64_t(width) * height < (int64_t(1) << 20)) {
    body(0, height);
    return;
  }
  cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& r) { body(r.start, r.end); },
                    std::max(1, height / 64));
}

// At most 2^28 pixels, so the byte count (2^30) fits an int.
bool validDimensions(int width, int height) {
  // Keep width * height * 4 well inside what a vector and int indexing can hold.
  return width > 0 && height > 0 && int64_t(width) * height <= (int64_t(1) << 28);
}

using Buffer = std::vector<uint8_t>;

// Largest intermediate an image may be stretched to before landing on a canvas.
constexpr int64_t kMaxDrawPixels = int64_t(1) << 28;

// Read-only OpenCV header over canonical pixels (no copy).
cv::Mat wrap(const Image& image) {
  // Uses bytesPerRow as the step. The const_cast exists only because cv::Mat has no const form;
  // the result must only be read.
  return cv::Mat(image.pixelHeight(), image.pixelWidth(), CV_8UC4,
                 const_cast<uint8_t*>(image.rgba()), image.bytesPerRow());
}

// copyTo handles a non-continuous ROI and leaves tightly packed rows in the new buffer.
Buffer matToBuffer(const cv::Mat& m) {
  Buffer out(size_t(m.cols) * m.rows * 4);
  cv::Mat dst(m.rows, m.cols, CV_8UC4, out.data());
  m.copyTo(dst);
  return out;
}

// Stops at the first alpha below 255; an empty image has n = 0 and reports false.
bool hasTranslucency(const Image& image) {
  const uint8_t* p = image.rgba();
  size_t n = size_t(image.pixelWidth()) * image.pixelHeight();
  for (size_t i = 0; i < n; ++i)
    if (p[i * 4 + 3] != 255) return true;
  return false;
}

void premultiplyInPlace(uint8_t* p, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    p[0] = premultiply(p[0], p[3]);
    p[1] = premultiply(p[1], p[3]);
    p[2] = premultiply(p[2], p[3]);
  }
}

void unpremultiplyInPlace(uint8_t* p, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    p[0] = unpremultiply(p[0], p[3]);
    p[1] = unpremultiply(p[1], p[3]);
    p[2] = unpremultiply(p[2], p[3]);
  }
}

}  // namespace

// Indexes the table by platform code, e.g. Left (2) gives 8. Anything outside 0..7 gives 1.
int exifFromOrientation(ImageOrientation o) {
  int code = int(o);
  return (code >= 0 && code < 8) ? kExifForOrientation[code] : 1;
}

// Inverse lookup by linear search, e.g. EXIF 6 finds code 3 (Right); unmatched codes give Up.
ImageOrientation orientationFromExif(int exifCode) {
  for (int code = 0; code < 8; ++code)
    if (kExifForOrientation[code] == exifCode) return ImageOrientation(code);
  return ImageOrientation::Up;
}

ImageOrientation orientationFromCode(int code) {
  return (code >= 0 && code < 8) ? ImageOrientation(code) : ImageOrientation::Up;
}

bool orientationSwapsSides(ImageOrientation o) {
  switch (o) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
      return true;
    default:
      return false;
  }
}

// Size must match exactly: a 10x10 image needs 400 bytes. A scale that is zero, negative or NaN
// fails the > 0 test and becomes 1.0.
Image Image::fromRGBA(std::vector<uint8_t> pixels, int width, int height, double scale,
                      ImageOrientation orientation) {
  if (!validDimensions(width, height) || pixels.size() != size_t(width) * height * 4) return {};
  Image image;
  image.pixels_ = std::make_shared<const Buffer>(std::move(pixels));
  image.width_ = width;
  image.height_ = height;
  image.scale_ = scale > 0 ? scale : 1.0;
  image.orientation_ = orientation;
  return image;
}

// Reads bytesPerRow*(height-1) + width*4 bytes from bytes. A stride of 0 means tightly packed; a
// stride shorter than a row is refused.
Image Image::fromBytes(const uint8_t* bytes, int width, int height, size_t bytesPerRow,
                       PixelLayout layout, double scale, ImageOrientation orientation) {
  if (!bytes || !validDimensions(width, height)) return {};
  const size_t rowLength = size_t(width) * 4;
  if (bytesPerRow == 0) bytesPerRow = rowLength;
  if (bytesPerRow < rowLength) return {};
  // A fresh picture-sized buffer (in huge pages where offered), converted into by bands
  // of rows side by side.
  Buffer out = largeVector<uint8_t>(rowLength * height);
  // Rows are independent and each band writes only its own output rows, so bands can run side by
  // side.
  forRowBands(width, height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      convertRow(bytes + bytesPerRow * y, out.data() + rowLength * y, width, layout, true);
  });
  return fromRGBA(std::move(out), width, height, scale, orientation);
}

Image Image::filled(int width, int height, RGBA8 colour, double scale) {
  if (!validDimensions(width, height)) return {};
  Buffer out(size_t(width) * height * 4);
  for (size_t i = 0; i < out.size(); i += 4) {
    out[i] = colour.r;
    out[i + 1] = colour.g;
    out[i + 2] = colour.b;
    out[i + 3] = colour.a;
  }
  return fromRGBA(std::move(out), width, height, scale);
}

// A stored 3000x2000 bitmap tagged Right at scale 2 gives 1000x1500 points.
Size Image::size() const {
  return {uprightPixelWidth() / scale_, uprightPixelHeight() / scale_};
}

int Image::uprightPixelWidth() const {
  return orientationSwapsSides(orientation_) ? height_ : width_;
}

int Image::uprightPixelHeight() const {
  return orientationSwapsSides(orientation_) ? width_ : height_;
}

// Coordinates are in the stored bitmap, orientation not applied.
RGBA8 Image::pixelAt(int x, int y) const {
  if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const uint8_t* p = pixels_->data() + (size_t(y) * width_ + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Converts from canonical with toCanonical false. dst needs dstBytesPerRow*(height-1) + width*4
// bytes, and padding between rows is left untouched.
bool Image::copyBytes(PixelLayout layout, uint8_t* dst, size_t dstBytesPerRow) const {
  if (!pixels_ || !dst) return false;
  const size_t rowLength = bytesPerRow();
  if (dstBytesPerRow == 0) dstBytesPerRow = rowLength;
  if (dstBytesPerRow < rowLength) return false;
  forRowBands(width_, height_, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      convertRow(pixels_->data() + rowLength * y, dst + dstBytesPerRow * y, width_, layout, false);
  });
  return true;
}

std::vector<uint8_t> Image::toBytes(PixelLayout layout) const {
  // For the empty image the size is 0, and copyBytes then returns false, so the result is an empty
  // vector.
  std::vector<uint8_t> out = largeVector<uint8_t>(bytesPerRow() * height_);
  if (!copyBytes(layout, out.data())) return {};
  return out;
}

Image Image::withScale(double scale) const { return withScaleAndOrientation(scale, orientation_); }

Image Image::withOrientation(ImageOrientation orientation) const {
  return withScaleAndOrientation(scale_, orientation);
}

// The copy shares pixels_. A non-positive scale becomes 1.0, as in fromRGBA.
Image Image::withScaleAndOrientation(double scale, ImageOrientation orientation) const {
  if (!pixels_) return {};
  Image copy = *this;
  copy.scale_ = scale > 0 ? scale : 1.0;
  copy.orientation_ = orientation;
  return copy;
}

Image Image::upright() const {
  // An Up image is returned as is, still sharing its buffer.
  if (!pixels_ || orientation_ == ImageOrientation::Up) return *this;
  const bool swap = orientationSwapsSides(orientation_);
  const int w = swap ? height_ : width_, h = swap ? width_ : height_;
  // OpenCV writes straight into the new buffer (its create() keeps a matching Mat).
  Buffer out(size_t(w) * h * 4);
  cv::Mat src = wrap(*this), dst(h, w, CV_8UC4, out.data());
  // Each case maps the stored bitmap onto the upright one, e.g. a 4000x3000 Right image is rotated
  // clockwise into a 3000x4000 buffer.
  switch (orientation_) {
    case ImageOrientation::Up:
      break;
    case ImageOrientation::Down:
      cv::flip(src, dst, -1);
      break;
    case ImageOrientation::Left:
      cv::rotate(src, dst, cv::ROTATE_90_COUNTERCLOCKWISE);
      break;
    case ImageOrientation::Right:
      cv::rotate(src, dst, cv::ROTATE_90_CLOCKWISE);
      break;
    case ImageOrientation::UpMirrored:
      cv::flip(src, dst, 1);
      break;
    case ImageOrientation::DownMirrored:
      cv::flip(src, dst, 0);
      break;
    case ImageOrientation::LeftMirrored:
      // LeftMirrored is a plain transpose.
      cv::transpose(src, dst);
      break;
    case ImageOrientation::RightMirrored:
      cv::transpose(src, dst);
      // RightMirrored is the transpose turned 180°; cv::flip works in place.
      cv::flip(dst, dst, -1);
      break;
  }
  return fromRGBA(std::move(out), w, h, scale_, ImageOrientation::Up);
}

Image Image::cropped(PixelRect rect) const {
  if (!pixels_) return {};
  int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  // The end is computed in 64 bits so x + width cannot overflow. Example: rect (-5, 10, 20, 100)
  // on a 10x50 bitmap keeps x 0..10 and y 10..50, giving 10x40.
  int x1 = int(std::min<int64_t>(int64_t(rect.x) + rect.width, width_));
  int y1 = int(std::min<int64_t>(int64_t(rect.y) + rect.height, height_));
  if (x1 <= x0 || y1 <= y0) return {};
  cv::Mat roi = wrap(*this)(cv::Rect(x0, y0, x1 - x0, y1 - y0));
  // Scale and orientation are reset whatever the source carried.
  return fromRGBA(matToBuffer(roi), x1 - x0, y1 - y0, 1.0, ImageOrientation::Up);
}

Image Image::resized(int width, int height, ResizeFilter filter) const {
  if (!pixels_ || !validDimensions(width, height)) return {};
  // Same size returns the image itself, sharing its buffer, without resampling.
  if (width == width_ && height == height_) return *this;
  int interpolation = filter == ResizeFilter::Area ? cv::INTER_AREA : cv::INTER_LINEAR;
  // Straight alpha must be resampled premultiplied, or the colour of fully transparent
  // pixels bleeds into the edges of what is visible.
  const bool translucent = hasTranslucency(*this);
  cv::Mat src = wrap(*this);
  Buffer premultiplied;
  if (translucent) {
    // Premultiplies a private copy so the shared buffer is left as it was.
    premultiplied = *pixels_;
    premultiplyInPlace(premultiplied.data(), premultiplied.size() / 4);
    src = cv::Mat(height_, width_, CV_8UC4, premultiplied.data());
  }
  Buffer out(size_t(width) * height * 4);
  cv::Mat dst(height, width, CV_8UC4, out.data());
  cv::resize(src, dst, dst.size(), 0, 0, interpolation);
  // Converts back so the result keeps straight alpha. Opaque images skip both passes.
  if (translucent) unpremultiplyInPlace(out.data(), out.size() / 4);
  return fromRGBA(std::move(out), width, height, scale_, orientation_);
}

Image Image::flippedHorizontally() const {
  if (!pixels_) return {};
  Buffer out(pixels_->size());
  cv::Mat dst(height_, width_, CV_8UC4, out.data());
  cv::flip(wrap(*this), dst, 1);
  return fromRGBA(std::move(out), width_, height_, scale_, orientation_);
}

// Each edge is rounded on its own: minX 10.4 and maxX 20.6 give x0 10 and w 11. The canvas starts
// zeroed, so anything not covered stays transparent black.
Image Image::drawnOnCanvas(int canvasWidth, int canvasHeight, const Rect& dest) const {
  if (!validDimensions(canvasWidth, canvasHeight)) return {};
  Buffer out(size_t(canvasWidth) * canvasHeight * 4, 0);
  const Rect d = dest.standardized();
  const int x0 = int(std::lround(d.minX())), y0 = int(std::lround(d.minY()));
  const int w = int(std::lround(d.maxX())) - x0, h = int(std::lround(d.maxY())) - y0;
  // An empty image, an empty rectangle or one over kMaxDrawPixels still returns the blank canvas.
  if (pixels_ && w > 0 && h > 0 && int64_t(w) * h <= kMaxDrawPixels) {
    Image shown = upright();
    // The area filter is chosen only when neither side grows.
    const bool shrinking = w <= shown.pixelWidth() && h <= shown.pixelHeight();
    Image fitted = shown.resized(w, h, shrinking ? ResizeFilter::Area : ResizeFilter::Bilinear);
    // Copy the part of the fitted image that lands on the canvas.
    const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
    const int cx1 = std::min(x0 + w, canvasWidth), cy1 = std::min(y0 + h, canvasHeight);
    for (int y = cy0; y < cy1; ++y)
      std::memcpy(out.data() + (size_t(y) * canvasWidth + cx0) * 4,
                  fitted.rgba() + (size_t(y - y0) * w + (cx0 - x0)) * 4, size_t(cx1 - cx0) * 4);
  }
  return fromRGBA(std::move(out), canvasWidth, canvasHeight, 1.0, ImageOrientation::Up);
}

PixelRect PixelRect::enclosing(const Rect& r) {
  const Rect i = r.standardized().integral();
  // Saturates each rounded coordinate into int range before converting, since a double may lie
  // beyond it.
  auto clampInt = [](double v) { return int(std::clamp(v, -2147483648.0, 2147483647.0)); };
  return {clampInt(i.x()), clampInt(i.y()), clampInt(i.width()), clampInt(i.height())};
}

// ---- named bundle images ----

namespace {

// Function-local statics are initialised on first use, and that initialisation is thread-safe.
// namedCache is only touched while this mutex is held.
std::mutex& namedMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, Image>& namedCache() {
  static std::map<std::string, Image> cache;
  return cache;
}

// Bundle names may hold subfolders but never climb out of the bundle.
bool acceptableBundleName(const std::string& name) {
  // Refuses empty names, absolute paths and embedded NULs.
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  // The <= bound also visits the segment after the last slash. "a/../b" is refused, while "a/..b"
  // passes because its segment is longer than two characters.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

Image loadNamed(const std::string& name) {
  // "name" means "name.png"; a JPEG name ("about_bg.jpg") keeps its extension.
  std::string base = name, extension = ".png";
  for (const char* known : {".png", ".jpg", ".jpeg", ".PNG", ".JPG", ".JPEG"}) {
    const size_t n = std::strlen(known);
    if (name.size() > n && name.compare(name.size() - n, n, known) == 0) {
      base = name.substr(0, name.size() - n);
      extension = known;
      break;
    }
  }
  if (base.size() > 3 && base.compare(base.size() - 3, 3, "@2x") == 0)
    base.resize(base.size() - 3);
  const std::pair<std::string, double> candidates[] = {{base + "@2x" + extension, 2.0},
                                                       {base + extension, 1.0}};
  for (const auto& [file, scale] : candidates) {
    std::string path = Paths::resource(file);
    // An empty path moves on to the next candidate.
    if (path.empty()) continue;
    std::string error;
    Image image = decodeImageFile(path, scale, &error);
    // A file that is found but cannot be decoded ends the search; the plain file is not tried
    // after a broken @2x one.
    if (image.isEmpty()) {
      KIT_LOGE("cannot read bundle image %s: %s", file.c_str(), error.c_str());
      return {};
    }
    return image;
  }
  KIT_LOGE("no bundle image named %s", name.c_str());
  return {};
}

}  // namespace

// Uses the same name check and lookup as named() but never reads or fills the cache.
Image Image::fromBundle(const std::string& name) {
  if (!acceptableBundleName(name)) {
    KIT_LOGE("refusing bundle image name %s", name.c_str());
    return {};
  }
  return loadNamed(name);
}

Image Image::named(const std::string& name) {
  if (!acceptableBundleName(name)) {
    KIT_LOGE("refusing bundle image name %s", name.c_str());
    return {};
  }
  {
    std::lock_guard<std::mutex> lock(namedMutex());
    auto it = namedCache().find(name);
    // Returns a copy that shares the cached pixels.
    if (it != namedCache().end()) return it->second;
  }
  // Decode outside the lock; two threads racing on one name both decode, one wins.
  Image image = loadNamed(name);
  if (image.isEmpty()) return image;  // not cached: the file may appear later
  std::lock_guard<std::mutex> lock(namedMutex());
  // emplace keeps an entry another thread stored first, so every caller gets that one buffer.
  return namedCache().emplace(name, image).first->second;
}

// Images already handed out keep their pixels, since they share ownership of them.
void Image::clearNamedCache() {
  std::lock_guard<std::mutex> lock(namedMutex());
  namedCache().clear();
}

}  // namespace kit
