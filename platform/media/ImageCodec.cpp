#include "platform/media/ImageCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/LargeBuffer.h"

namespace kit {

namespace {

using Bytes = std::vector<uint8_t>;

// Deflate cannot shrink data by more than about 1032:1, so a PNG declaring more rows
// than its bytes could ever hold is refused before anything is allocated.
constexpr int64_t kMaxDeflateRatio = 1032;

void setError(std::string* error, const std::string& message) {
  if (error) *error = message;
}

// ---------------------------------------------------------------- JPEG markers

constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

struct Segment {
  size_t start = 0;   // offset of the 0xFF of the marker
  size_t length = 0;  // whole segment including marker and length bytes
  uint8_t marker = 0;
};

bool isExifSegment(const Bytes& jpeg, const Segment& s) {
  return s.marker == 0xE1 && s.length >= 4 + sizeof kExifHeader &&
         std::memcmp(jpeg.data() + s.start + 4, kExifHeader, sizeof kExifHeader) == 0;
}

// The segments between SOI and SOS (the header). False on a malformed header.
bool headerSegments(const Bytes& jpeg, std::vector<Segment>* out, size_t* sosOffset) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return false;
  size_t pos = 2;
  while (pos + 4 <= jpeg.size()) {
    if (jpeg[pos] != 0xFF) return false;
    uint8_t marker = jpeg[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) {
      *sosOffset = pos;
      return true;
    }
    size_t length = (size_t(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
    if (length < 2 || pos + 2 + length > jpeg.size()) return false;
    out->push_back({pos, length + 2, marker});
    pos += length + 2;
  }
  return false;
}

// ---------------------------------------------------------------- EXIF (libexif)

struct ExifDataDeleter {
  void operator()(ExifData* d) const { exif_data_unref(d); }
};
using ExifPtr = std::unique_ptr<ExifData, ExifDataDeleter>;

std::optional<ImageOrientation> orientationIn(ExifData* data) {
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data ||
      entry->size < 2)
    return std::nullopt;
  int code = exif_get_short(entry->data, exif_data_get_byte_order(data));
  if (code < 1 || code > 8) return std::nullopt;
  return orientationFromExif(code);
}

// Loads an APP1 payload ("Exif\0\0" + TIFF) without letting the library rewrite it.
ExifPtr loadExif(const uint8_t* payload, size_t length) {
  ExifPtr data(exif_data_new());
  if (!data) return nullptr;
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_load_data(data.get(), payload, unsigned(length));
  return data;
}

ExifPtr newExif() {
  ExifPtr data(exif_data_new());
  if (!data) return nullptr;
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_data_type(data.get(), EXIF_DATA_TYPE_COMPRESSED);
  exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
  return data;
}

bool setOrientation(ExifData* data, ImageOrientation orientation) {
  ExifContent* ifd0 = data->ifd[EXIF_IFD_0];
  ExifEntry* entry = exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION);
  if (entry && (entry->format != EXIF_FORMAT_SHORT || entry->size < 2)) {
    exif_content_remove_entry(ifd0, entry);
    entry = nullptr;
  }
  if (!entry) {
    // The tag is set before the entry joins the IFD: the IFD refuses a second entry with
    // the same tag, and a fresh entry's tag 0 may already be taken by a stray entry.
    entry = exif_entry_new();
    if (!entry) return false;
    entry->tag = EXIF_TAG_ORIENTATION;
    exif_content_add_entry(ifd0, entry);
    const bool added = entry->parent == ifd0;
    if (added) exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_entry_unref(entry);  // the IFD holds it now, or it is gone
    if (!added) return false;
    if (!entry->data || entry->size < 2) return false;
  }
  exif_set_short(entry->data, exif_data_get_byte_order(data),
                 ExifShort(exifFromOrientation(orientation)));
  return true;
}

// The APP1 payload of `data` ("Exif\0\0" + TIFF); empty when it cannot be written or
// does not fit one marker segment.
Bytes savedExif(ExifData* data) {
  unsigned char* buffer = nullptr;
  unsigned int length = 0;
  exif_data_save_data(data, &buffer, &length);
  Bytes out;
  if (buffer && length > 0 && length <= 65533) out.assign(buffer, buffer + length);
  free(buffer);
  return out;
}

// ---------------------------------------------------------------- JPEG (libjpeg-turbo)

struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, err->message);
  longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// Errors jump back to the caller's setjmp instead of exiting; warnings are dropped.
jpeg_error_mgr* installErrorHandler(JpegError* err) {
  jpeg_error_mgr* manager = jpeg_std_error(&err->manager);
  manager->error_exit = jpegErrorExit;
  manager->emit_message = jpegSilence;
  err->message[0] = 0;
  return manager;
}

struct DecodedPixels {
  Bytes pixels;
  int width = 0, height = 0;
  std::string error;
};

// Runs libjpeg under setjmp; every object that outlives a longjmp lives in `out`.
// `scaleDenom` 1, 2, 4 or 8 decodes at that fraction of the stored size (libjpeg's
// DCT scaling: much faster than decoding everything and shrinking afterwards).
bool decodeJPEGPixels(const Bytes& bytes, DecodedPixels* out, int scaleDenom = 1,
                      int64_t maxPixels = kMaxImagePixels) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = installErrorHandler(&err);
  if (setjmp(err.jump)) {
    out->error = std::string("JPEG: ") + err.message;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), (unsigned long)bytes.size());
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  info.scale_num = 1;
  info.scale_denom = unsigned(scaleDenom);
  jpeg_calc_output_dimensions(&info);
  if (int64_t(info.output_width) * info.output_height > maxPixels || info.output_width == 0 ||
      info.output_height == 0) {
    out->error = "JPEG: image too large";
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  out->width = int(info.output_width);
  out->height = int(info.output_height);
  out->pixels.clear();
  sizeLargeBuffer(out->pixels, size_t(out->width) * out->height * 4);
  const size_t stride = size_t(out->width) * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out->pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  // Adobe writes CMYK inverted; convert to RGB the way common viewers do.
  if (cmyk) {
    const bool inverted = info.saw_Adobe_marker;
    for (size_t i = 0; i < out->pixels.size(); i += 4) {
      int c = out->pixels[i], m = out->pixels[i + 1], y = out->pixels[i + 2], k = out->pixels[i + 3];
      if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      out->pixels[i] = uint8_t(c * k / 255);
      out->pixels[i + 1] = uint8_t(m * k / 255);
      out->pixels[i + 2] = uint8_t(y * k / 255);
      out->pixels[i + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool readJPEGSize(const Bytes& bytes, int* width, int* height) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = installErrorHandler(&err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), (unsigned long)bytes.size());
  jpeg_read_header(&info, TRUE);
  *width = int(info.image_width);
  *height = int(info.image_height);
  jpeg_destroy_decompress(&info);
  return *width > 0 && *height > 0;
}

struct EncodedBytes {
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  std::string error;
  ~EncodedBytes() { free(buffer); }
};

// Rows of pixels to compress, in a colour space libjpeg-turbo reads directly.
struct JpegSource {
  const uint8_t* base = nullptr;
  size_t stride = 0;
  int width = 0, height = 0;
  int components = 4;
  J_COLOR_SPACE space = JCS_EXT_RGBX;  // the alpha byte is skipped
};

bool encodeJPEGBytes(const JpegSource& source, int quality, const Bytes& exif, EncodedBytes* out) {
  jpeg_compress_struct info;
  JpegError err;
  info.err = installErrorHandler(&err);
  if (setjmp(err.jump)) {
    out->error = std::string("JPEG: ") + err.message;
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out->buffer, &out->length);
  info.image_width = JDIMENSION(source.width);
  info.image_height = JDIMENSION(source.height);
  info.input_components = source.components;
  info.in_color_space = source.space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (quality >= 90) {  // keep full colour resolution for the best settings
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  if (!exif.empty()) jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(source.base + source.stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// ---------------------------------------------------------------- PNG (libpng)

Image decodePNG(const Bytes& bytes, double scale, std::string* error, int64_t maxPixels) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    setError(error, std::string("PNG: ") + png.message);
    return {};
  }
  if (png.width == 0 || png.height == 0 || int64_t(png.width) * png.height > maxPixels) {
    png_image_free(&png);
    setError(error, "PNG: image too large");
    return {};
  }
  // At least one filter byte and one bit per pixel for every row.
  const int64_t leastRawBytes = int64_t(png.height) * (1 + (int64_t(png.width) + 7) / 8);
  if (leastRawBytes > kMaxDeflateRatio * int64_t(bytes.size()) + 1024) {
    png_image_free(&png);
    setError(error, "PNG: the data is too short for the image size it declares");
    return {};
  }
  png.format = PNG_FORMAT_RGBA;
  Bytes pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    setError(error, std::string("PNG: ") + png.message);
    png_image_free(&png);
    return {};
  }
  return Image::fromRGBA(std::move(pixels), int(png.width), int(png.height), scale);
}

// A PNG read row by row and shrunk as it is read: each output pixel is the mean of a
// `step` x `step` block of the stored image, so memory stays at one stored row plus the
// small result, whatever size the file declares. Everything that outlives a longjmp
// lives here.
struct ReducedPNG {
  const Bytes* bytes = nullptr;
  size_t offset = 0;
  int step = 1;
  int width = 0, height = 0;      // declared
  int outWidth = 0, outHeight = 0;
  Bytes row;                      // one stored row, RGBA
  std::vector<uint64_t> sums;     // one output row being gathered
  int rowsInSums = 0;
  Bytes pixels;                   // the result
  int outRow = 0;
  std::string error;

  // Adds one stored row (or, for an interlaced file, one row of its last pass, which
  // holds every other row) to the block being gathered; `rowsPerBlock` stored rows make
  // one output row.
  void addRow(int rowsPerBlock) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) sums[size_t(x / step) * 4 + c] += row[size_t(x) * 4 + c];
    if (++rowsInSums == rowsPerBlock) flush();
  }
  void flush() {
    if (rowsInSums == 0 || outRow >= outHeight) return;
    for (int ox = 0; ox < outWidth; ++ox) {
      uint64_t n = uint64_t(std::min(step, width - ox * step)) * uint64_t(rowsInSums);
      for (int c = 0; c < 4; ++c)
        pixels[(size_t(outRow) * outWidth + ox) * 4 + c] = uint8_t((sums[size_t(ox) * 4 + c] + n / 2) / n);
    }
    std::fill(sums.begin(), sums.end(), 0);
    rowsInSums = 0;
    ++outRow;
  }
};

void pngReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<ReducedPNG*>(png_get_io_ptr(png));
  if (state->offset + length > state->bytes->size()) png_error(png, "the data ends early");
  std::memcpy(out, state->bytes->data() + state->offset, length);
  state->offset += length;
}

void pngFail(png_structp png, png_const_charp message) {
  static_cast<ReducedPNG*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// Decodes a PNG shrunk by `step` (see ReducedPNG); false with `state->error` on failure.
bool decodePNGRows(ReducedPNG* state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, pngFail, pngWarn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, state, pngReadBytes);
  png_read_info(png, info);
  if (int(png_get_image_width(png, info)) != state->width ||
      int(png_get_image_height(png, info)) != state->height)
    png_error(png, "the header changed");
  // Every pixel as 8-bit RGBA, as the full-size reader gives it.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(state->width) * 4) png_error(png, "unexpected row layout");
  state->row.assign(size_t(state->width) * 4, 0);
  // An interlaced file gives half as many rows (see below), each standing for two.
  const int rowsPerBlock = interlaced ? state->step / 2 : state->step;
  const int rows = interlaced ? state->height / 2 : state->height;
  state->outWidth = (state->width + state->step - 1) / state->step;
  state->outHeight = std::max(1, (rows + rowsPerBlock - 1) / rowsPerBlock);
  state->sums.assign(size_t(state->outWidth) * 4, 0);
  state->pixels.assign(size_t(state->outWidth) * state->outHeight * 4, 0);
  if (!interlaced) {
    for (int y = 0; y < state->height; ++y) {
      png_read_row(png, state->row.data(), nullptr);
      state->addRow(rowsPerBlock);
    }
  } else {
    // Without libpng's interlace handling each pass comes as its own small image; the
    // last pass is every odd row at full width, which is all a shrink by two or more
    // needs. The earlier passes are read and dropped.
    Bytes scratch(state->row.size());
    for (int pass = 0; pass < 7; ++pass) {
      const int rows = int(PNG_PASS_ROWS(png_uint_32(state->height), pass));
      if (PNG_PASS_COLS(png_uint_32(state->width), pass) == 0) continue;
      for (int y = 0; y < rows; ++y) {
        png_read_row(png, pass == 6 ? state->row.data() : scratch.data(), nullptr);
        if (pass == 6) state->addRow(rowsPerBlock);
      }
    }
  }
  state->flush();
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

Image decodePNGReduced(const Bytes& bytes, int minWidth, int minHeight, std::string* error) {
  int width = 0, height = 0;
  if (!imagePixelSize(bytes, &width, &height)) return decodePNG(bytes, 1.0, error, kMaxImagePixels);
  int step = std::max(1, std::min(width / std::max(1, minWidth), height / std::max(1, minHeight)));
  // An interlaced file is shrunk from every other row, so the step is even.
  if (step > 1 && step % 2) --step;
  if (step == 1 || int64_t(width) * height > kMaxImagePixels ||
      int64_t(height) * (1 + (int64_t(width) + 7) / 8) > kMaxDeflateRatio * int64_t(bytes.size()) + 1024)
    return decodePNG(bytes, 1.0, error, kMaxImagePixels);  // refuses what is too large
  ReducedPNG state;
  state.bytes = &bytes;
  state.step = step;
  state.width = width;
  state.height = height;
  if (!decodePNGRows(&state)) {
    setError(error, "PNG: " + state.error);
    return {};
  }
  return Image::fromRGBA(std::move(state.pixels), state.outWidth, state.outHeight, 1.0);
}

}  // namespace

ImageFileType imageFileType(const uint8_t* bytes, size_t length) {
  static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes && length >= 8 && std::memcmp(bytes, pngSignature, 8) == 0) return ImageFileType::PNG;
  if (bytes && length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return ImageFileType::JPEG;
  return ImageFileType::Unknown;
}

Image decodeImage(const std::vector<uint8_t>& bytes, double scale, std::string* error,
                  int64_t maxPixels) {
  switch (imageFileType(bytes.data(), bytes.size())) {
    case ImageFileType::PNG:
      return decodePNG(bytes, scale, error, maxPixels);
    case ImageFileType::JPEG: {
      DecodedPixels decoded;
      if (!decodeJPEGPixels(bytes, &decoded, 1, maxPixels)) {
        setError(error, decoded.error);
        return {};
      }
      ImageOrientation orientation = readJPEGOrientation(bytes).value_or(ImageOrientation::Up);
      return Image::fromRGBA(std::move(decoded.pixels), decoded.width, decoded.height, scale,
                             orientation);
    }
    case ImageFileType::Unknown:
      break;
  }
  setError(error, "not a PNG or JPEG image");
  return {};
}

Image decodeImageReduced(const std::vector<uint8_t>& bytes, int minWidth, int minHeight,
                         std::string* error) {
  int width = 0, height = 0;
  if (imageFileType(bytes.data(), bytes.size()) == ImageFileType::PNG)
    return decodePNGReduced(bytes, minWidth, minHeight, error);
  if (imageFileType(bytes.data(), bytes.size()) != ImageFileType::JPEG ||
      !readJPEGSize(bytes, &width, &height))
    return decodeImage(bytes, 1.0, error);
  int denom = 1;
  // libjpeg rounds reduced sizes up, so ceil() is the size it will produce.
  while (denom < 8 && (width + 2 * denom - 1) / (2 * denom) >= minWidth &&
         (height + 2 * denom - 1) / (2 * denom) >= minHeight)
    denom *= 2;
  DecodedPixels decoded;
  if (!decodeJPEGPixels(bytes, &decoded, denom)) {
    setError(error, decoded.error);
    return {};
  }
  ImageOrientation orientation = readJPEGOrientation(bytes).value_or(ImageOrientation::Up);
  return Image::fromRGBA(std::move(decoded.pixels), decoded.width, decoded.height, 1.0,
                         orientation);
}

bool imagePixelSize(const std::vector<uint8_t>& bytes, int* width, int* height) {
  int w = 0, h = 0;
  bool ok = false;
  switch (imageFileType(bytes.data(), bytes.size())) {
    case ImageFileType::JPEG:
      ok = readJPEGSize(bytes, &w, &h);
      break;
    case ImageFileType::PNG: {
      png_image png;
      std::memset(&png, 0, sizeof png);
      png.version = PNG_IMAGE_VERSION;
      if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        w = int(png.width);
        h = int(png.height);
        ok = w > 0 && h > 0;
        png_image_free(&png);
      }
      break;
    }
    case ImageFileType::Unknown:
      break;
  }
  if (ok && width) *width = w;
  if (ok && height) *height = h;
  return ok;
}

Image decodeImageFile(const std::string& path, double scale, std::string* error) {
  auto bytes = readFile(path, kMaxImageFileBytes);
  if (!bytes) {
    setError(error, "cannot read " + path + " (missing, unreadable or too large)");
    return {};
  }
  return decodeImage(*bytes, scale, error);
}

std::vector<uint8_t> encodePNG(const Image& image, std::string* error, PNGCompression compression) {
  if (image.isEmpty()) {
    setError(error, "PNG: empty image");
    return {};
  }
  png_image png;
  auto write = [&](Bytes& out, png_alloc_size_t* length) {
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.pixelWidth());
    png.height = png_uint_32(image.pixelHeight());
    png.format = PNG_FORMAT_RGBA;
    if (compression == PNGCompression::Fast) png.flags |= PNG_IMAGE_FLAG_FAST;
    return png_image_write_to_memory(&png, out.data(), length, 0, image.rgba(), 0, nullptr) != 0;
  };
  // Compressed once, into a buffer that holds the worst case: deflate never grows its
  // input (the filtered rows) by more than a few bytes a block, and the file adds a few
  // small chunks and one chunk header per IDAT.
  const size_t raw = size_t(image.pixelHeight()) * (size_t(image.pixelWidth()) * 4 + 1);
  Bytes out(raw + raw / 256 + 4096);
  png_alloc_size_t length = out.size();
  bool written = write(out, &length);
  if (!written && length > out.size()) {
    // The bound was too small after all: it now knows the size it needs.
    out.assign(length, 0);
    written = write(out, &length);
  }
  if (!written) {
    setError(error, std::string("PNG: ") + png.message);
    return {};
  }
  out.resize(length);
  out.shrink_to_fit();
  return out;
}

namespace {

std::vector<uint8_t> encodeJPEGSource(const JpegSource& source, ImageOrientation orientation, double quality,
                                      std::string* error) {
  Bytes exif;
  if (orientation != ImageOrientation::Up) {
    ExifPtr data = newExif();
    if (data && setOrientation(data.get(), orientation)) exif = savedExif(data.get());
    if (exif.empty()) {
      setError(error, "JPEG: cannot write the EXIF orientation");
      return {};
    }
  }
  int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  EncodedBytes encoded;
  if (!encodeJPEGBytes(source, std::max(q, 1), exif, &encoded)) {
    setError(error, encoded.error);
    return {};
  }
  return Bytes(encoded.buffer, encoded.buffer + encoded.length);
}

}  // namespace

std::vector<uint8_t> encodeJPEG(const Image& image, double quality, std::string* error) {
  if (image.isEmpty()) {
    setError(error, "JPEG: empty image");
    return {};
  }
  return encodeJPEGSource({image.rgba(), image.bytesPerRow(), image.pixelWidth(), image.pixelHeight(), 4, JCS_EXT_RGBX},
                          image.orientation(), quality, error);
}

std::vector<uint8_t> encodeJPEGFromBGR(const uint8_t* pixels, int width, int height, size_t bytesPerRow,
                                       int channels, ImageOrientation orientation, double quality,
                                       std::string* error) {
  if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      bytesPerRow < size_t(width) * size_t(channels)) {
    setError(error, "JPEG: no pixels to encode");
    return {};
  }
  return encodeJPEGSource({pixels, bytesPerRow, width, height, channels, channels == 3 ? JCS_EXT_BGR : JCS_EXT_BGRX},
                          orientation, quality, error);
}

std::optional<EncodedPhoto> encodePhotoJPEG(const Image& image, double quality,
                                            std::string* error) {
  EncodedPhoto photo;
  photo.bytes = encodeJPEG(image, quality, error);
  if (photo.bytes.empty()) return std::nullopt;
  photo.type = ImageFileType::JPEG;
  photo.width = image.pixelWidth();
  photo.height = image.pixelHeight();
  photo.orientation = image.orientation();
  return photo;
}

std::optional<EncodedPhoto> photoFromData(std::vector<uint8_t> bytes,
                                          std::optional<ImageOrientation> orientation,
                                          std::string* error) {
  EncodedPhoto photo;
  photo.type = imageFileType(bytes.data(), bytes.size());
  if (photo.type == ImageFileType::Unknown || !imagePixelSize(bytes, &photo.width, &photo.height)) {
    setError(error, "the data is not a PNG or JPEG image");
    return std::nullopt;
  }
  if (photo.type == ImageFileType::JPEG && orientation) {
    bytes = writeJPEGOrientation(bytes, *orientation);
    if (bytes.empty()) {
      setError(error, "the JPEG data is malformed");
      return std::nullopt;
    }
  }
  photo.orientation = orientation.value_or(photo.type == ImageFileType::JPEG
                                               ? readJPEGOrientation(bytes).value_or(ImageOrientation::Up)
                                               : ImageOrientation::Up);
  photo.bytes = std::move(bytes);
  return photo;
}

std::optional<ImageOrientation> readJPEGOrientation(const std::vector<uint8_t>& jpeg) {
  std::vector<Segment> segments;
  size_t sos = 0;
  if (!headerSegments(jpeg, &segments, &sos)) return std::nullopt;
  for (const Segment& s : segments) {
    if (!isExifSegment(jpeg, s)) continue;
    ExifPtr data = loadExif(jpeg.data() + s.start + 4, s.length - 4);
    if (data) return orientationIn(data.get());
  }
  return std::nullopt;
}

std::vector<uint8_t> writeJPEGOrientation(const std::vector<uint8_t>& jpeg,
                                          ImageOrientation orientation) {
  std::vector<Segment> segments;
  size_t sos = 0;
  if (!headerSegments(jpeg, &segments, &sos)) return {};
  const Segment* existing = nullptr;
  for (const Segment& s : segments)
    if (isExifSegment(jpeg, s)) {
      existing = &s;
      break;
    }
  ExifPtr data = existing ? loadExif(jpeg.data() + existing->start + 4, existing->length - 4)
                          : newExif();
  if (!data || !setOrientation(data.get(), orientation)) return {};
  Bytes payload = savedExif(data.get());
  if (payload.empty()) return {};

  Bytes segment = {0xFF, 0xE1, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  // Replace the old block in place; a new one goes after a leading JFIF APP0 if any.
  size_t cut = 2, cutLength = 0;
  if (existing) {
    cut = existing->start;
    cutLength = existing->length;
  } else if (!segments.empty() && segments.front().marker == 0xE0) {
    cut = segments.front().start + segments.front().length;
  }
  Bytes out;
  out.reserve(jpeg.size() + segment.size());
  out.insert(out.end(), jpeg.begin(), jpeg.begin() + long(cut));
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + long(cut + cutLength), jpeg.end());
  return out;
}

}  // namespace kit
