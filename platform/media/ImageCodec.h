// PNG and JPEG reading and writing for kit::Image, with the EXIF orientation of JPEGs.
// Failures are values: an empty image or empty bytes, and a message in `error` when the
// caller passes one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Image.h"

namespace kit {

enum class ImageFileType { Unknown, PNG, JPEG };

// Decoding refuses larger images before allocating their pixels (100 megapixels, 400 MB
// of RGBA); callers that show many images at once pass a smaller bound.
inline constexpr int64_t kMaxImagePixels = 100'000'000;
// Pictures fetched from the network to be shown (tips, web pages) may declare at most
// this many pixels, a screenful many times over and far below the photo bound.
inline constexpr int64_t kMaxDownloadedImagePixels = int64_t(4096) * 4096;
// Image files larger than this are not read at all.
inline constexpr size_t kMaxImageFileBytes = size_t(256) << 20;

// Sniffs the first bytes.
ImageFileType imageFileType(const uint8_t* bytes, size_t length);

// Decodes a PNG or JPEG (type sniffed). The result is the stored bitmap at `scale`, tagged
// with the orientation from the JPEG's EXIF (Up when absent, and always for PNG); the
// pixels are not turned. An image of more than `maxPixels` stored pixels fails.
Image decodeImage(const std::vector<uint8_t>& bytes, double scale = 1.0,
                  std::string* error = nullptr, int64_t maxPixels = kMaxImagePixels);
Image decodeImageFile(const std::string& path, double scale = 1.0, std::string* error = nullptr);

// Like decodeImage at scale 1, but a JPEG is decoded at the smallest of 1/1, 1/2, 1/4 or
// 1/8 of its stored size that still covers minWidth x minHeight stored pixels (for
// thumbnails and screen-sized images of large photos). PNGs decode at full size.
Image decodeImageReduced(const std::vector<uint8_t>& bytes, int minWidth, int minHeight,
                         std::string* error = nullptr);

// The stored pixel size of a PNG or JPEG read from its header, without decoding.
bool imagePixelSize(const std::vector<uint8_t>& bytes, int* width, int* height);

// How hard a PNG's compression works: Small for files that are kept or shared; Fast for
// working files written in bulk (a tool's output), larger but written several times
// faster. The pixels read back the same either way.
enum class PNGCompression { Small, Fast };

// PNG of the stored bitmap with alpha (orientation not applied, PNG has no tag for it).
std::vector<uint8_t> encodePNG(const Image& image, std::string* error = nullptr,
                               PNGCompression compression = PNGCompression::Small);

// JPEG of the stored bitmap; `quality` 0.0 (smallest) .. 1.0 (best), clamped. When the
// image's orientation is not Up, an EXIF block with that orientation is written so that
// readers turn it; an Up image gets none. Alpha is dropped (composited on nothing: the
// colour channels are kept as they are).
std::vector<uint8_t> encodeJPEG(const Image& image, double quality, std::string* error = nullptr);
// The same from opaque pixels that are not an Image: `channels` 3 (B G R) or 4 (B G R and
// an ignored byte), rows `bytesPerRow` apart, tagged `orientation`. A camera encodes its
// still straight from the buffer it turned it into, without making an Image first.
std::vector<uint8_t> encodeJPEGFromBGR(const uint8_t* pixels, int width, int height, size_t bytesPerRow,
                                       int channels, ImageOrientation orientation, double quality,
                                       std::string* error = nullptr);

// The EXIF orientation of a JPEG: nullopt when it has no EXIF orientation tag.
std::optional<ImageOrientation> readJPEGOrientation(const std::vector<uint8_t>& jpeg);

// The same JPEG with its EXIF orientation tag set to `orientation` (other EXIF entries
// kept; an EXIF block created when there is none). Empty on malformed input.
std::vector<uint8_t> writeJPEGOrientation(const std::vector<uint8_t>& jpeg,
                                          ImageOrientation orientation);

// One encoded photo as a photo store keeps it: the file's bytes, their type, the stored
// pixel size and the orientation readers turn it by (a JPEG carries it in its EXIF).
struct EncodedPhoto {
  std::vector<uint8_t> bytes;
  ImageFileType type = ImageFileType::Unknown;
  int width = 0, height = 0;
  ImageOrientation orientation = ImageOrientation::Up;
};

// The image (stored bitmap, orientation tag kept) as a JPEG photo. Empty, with the
// encoder's message in `error`, when it cannot be encoded.
std::optional<EncodedPhoto> encodePhotoJPEG(const Image& image, double quality,
                                            std::string* error = nullptr);

// Finished PNG or JPEG bytes as a photo: type and size from the header; a JPEG's EXIF
// orientation set to `orientation` when one is given, else read from it (Up when absent).
// Empty, with a message in `error`, for other data and for a malformed JPEG.
std::optional<EncodedPhoto> photoFromData(std::vector<uint8_t> bytes,
                                          std::optional<ImageOrientation> orientation,
                                          std::string* error = nullptr);

}  // namespace kit
