#include "platform/media/ImageCodec.h"
#include "platform/media/PngChunk.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/foundation/Files.h"
#include "tests/support/PngFixtures.h"
#include "tests/support/TestEnv.h"

// The program's heap in use and its high-water mark since the last reset, counted in
// every allocation through operator new (pixel buffers are vectors), so that a test can
// bound the peak memory of a decode.
namespace heap_watch {
std::atomic<int64_t> live{0}, peak{0};
constexpr size_t kHeader = 16;  // keeps the caller's block aligned as malloc's
void* take(size_t n) {
  auto* block = static_cast<char*>(std::malloc(n + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(block) = n;
  int64_t now = live += int64_t(n);
  for (int64_t seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
  }
  return block + kHeader;
}
void give(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  live -= int64_t(*reinterpret_cast<size_t*>(block));
  std::free(block);
}
void resetPeak() { peak = live.load(); }
}  // namespace heap_watch

void* operator new(size_t n) { return heap_watch::take(n); }
void* operator new[](size_t n) { return heap_watch::take(n); }
void operator delete(void* p) noexcept { heap_watch::give(p); }
void operator delete[](void* p) noexcept { heap_watch::give(p); }
void operator delete(void* p, size_t) noexcept { heap_watch::give(p); }
void operator delete[](void* p, size_t) noexcept { heap_watch::give(p); }

namespace {

using kit::Image;
using kit::ImageOrientation;
using Bytes = std::vector<uint8_t>;

// A smooth gradient with an alpha ramp: JPEG-friendly, and every pixel differs.
Image gradient(int w, int h) {
  Bytes px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.insert(px.end(), {uint8_t(x * 255 / w), uint8_t(y * 255 / h), 128, uint8_t(255 - x)});
  return Image::fromRGBA(px, w, h);
}

double meanAbsoluteColourError(const Image& a, const Image& b) {
  double sum = 0;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x) {
      auto p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  return sum / (3.0 * a.pixelWidth() * a.pixelHeight());
}

// The orientation as the exiv2 command reads it: 0 when it reports none.
int exiv2Orientation(const std::string& path) {
  std::string command = "exiv2 -Pv -K Exif.Image.Orientation '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[256] = {0};
  std::string out;
  while (fgets(line, sizeof line, pipe)) out += line;
  pclose(pipe);
  return std::atoi(out.c_str());
}

bool haveExiv2() { return std::system("exiv2 --version >/dev/null 2>&1") == 0; }

class ImageCodecTest : public kit_test::KitTest {};

TEST_F(ImageCodecTest, PngKeepsEveryPixelAndAlphaAtEitherCompression) {
  Image src = gradient(37, 21);
  for (auto compression : {kit::PNGCompression::Small, kit::PNGCompression::Fast}) {
    std::string error;
    Bytes png = kit::encodePNG(src, &error, compression);
    ASSERT_FALSE(png.empty()) << error;
    EXPECT_EQ(kit::imageFileType(png.data(), png.size()), kit::ImageFileType::PNG);
    Image back = kit::decodeImage(png, 2.0);
    EXPECT_EQ(back.toBytes(kit::PixelLayout::RGBA), src.toBytes(kit::PixelLayout::RGBA));
    EXPECT_EQ(back.scale(), 2.0);
    EXPECT_EQ(back.orientation(), ImageOrientation::Up);
  }
}

// A private chunk after IHDR: its data starts at byte 41, its CRC covers type and data,
// and the picture still decodes unchanged. Bytes that are no PNG get nothing.
TEST_F(ImageCodecTest, PrivateChunkSitsRightAfterTheHeader) {
  Image src = gradient(9, 7);
  Bytes png = kit::encodePNG(src);
  const Bytes data = {'n', 'p', 'T', 'c', 0, 0, 0, 10, 1, 2, 3};
  Bytes tagged = kit::insertPNGChunkAfterHeader(png, "npTc", data);
  ASSERT_EQ(tagged.size(), png.size() + 12 + data.size());
  EXPECT_EQ(Bytes(tagged.begin() + 37, tagged.begin() + 41), (Bytes{'n', 'p', 'T', 'c'}));
  EXPECT_EQ(Bytes(tagged.begin() + 41, tagged.begin() + 41 + long(data.size())), data);
  std::string error;
  Image back = kit::decodeImage(tagged, 1.0, &error);
  ASSERT_FALSE(back.isEmpty()) << error;
  EXPECT_EQ(back.toBytes(kit::PixelLayout::RGBA), src.toBytes(kit::PixelLayout::RGBA));
  const size_t crcAt = 41 + data.size();
  const uint32_t stored = uint32_t(tagged[crcAt]) << 24 | uint32_t(tagged[crcAt + 1]) << 16 |
                          uint32_t(tagged[crcAt + 2]) << 8 | tagged[crcAt + 3];
  EXPECT_EQ(stored, uint32_t(crc32(0, tagged.data() + 37, uInt(4 + data.size()))));
  EXPECT_TRUE(kit::insertPNGChunkAfterHeader(Bytes(20, 0), "npTc", data).empty());
}

TEST_F(ImageCodecTest, JpegIsCloseAndQualityTradesSize) {
  Image src = gradient(64, 48);
  Bytes best = kit::encodeJPEG(src, 1.0);
  Bytes worst = kit::encodeJPEG(src, 0.0);
  ASSERT_FALSE(best.empty());
  ASSERT_FALSE(worst.empty());
  EXPECT_LT(worst.size(), best.size());
  Image back = kit::decodeImage(best);
  ASSERT_EQ(back.pixelWidth(), 64);
  ASSERT_EQ(back.pixelHeight(), 48);
  EXPECT_LT(meanAbsoluteColourError(src, back), 2.0);
  EXPECT_EQ(back.pixelAt(5, 5).a, 255);  // JPEG has no alpha
  EXPECT_FALSE(kit::readJPEGOrientation(best).has_value());  // Up writes no tag
}

TEST_F(ImageCodecTest, OrientationWrittenReadsBackHereAndInExiv2) {
  const bool exiv2 = haveExiv2();
  if (!exiv2) std::fprintf(stderr, "exiv2 not installed: checking our own reader only\n");
  Image src = gradient(8, 4);
  for (int code = 1; code < 8; ++code) {
    auto o = ImageOrientation(code);
    SCOPED_TRACE(code);
    Bytes jpeg = kit::encodeJPEG(src.withOrientation(o), 0.9);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(kit::readJPEGOrientation(jpeg), o);
    Image decoded = kit::decodeImage(jpeg);
    EXPECT_EQ(decoded.orientation(), o);
    EXPECT_EQ(decoded.pixelWidth(), 8);  // pixels stay as stored
    if (exiv2) {
      std::string path = dirs().file("o" + std::to_string(code) + ".jpg");
      ASSERT_TRUE(kit::writeFileAtomic(path, jpeg));
      EXPECT_EQ(exiv2Orientation(path), kit::exifFromOrientation(o));
    }
  }
}

TEST_F(ImageCodecTest, RewritingOrientationKeepsThePictureAndOneExifBlock) {
  Bytes plain = kit::encodeJPEG(gradient(16, 16), 0.8);
  Bytes tagged = kit::writeJPEGOrientation(plain, ImageOrientation::Right);
  ASSERT_FALSE(tagged.empty());
  EXPECT_EQ(kit::readJPEGOrientation(tagged), ImageOrientation::Right);
  Bytes retagged = kit::writeJPEGOrientation(tagged, ImageOrientation::LeftMirrored);
  EXPECT_EQ(kit::readJPEGOrientation(retagged), ImageOrientation::LeftMirrored);
  EXPECT_EQ(retagged.size(), tagged.size());  // replaced in place, not added
  EXPECT_EQ(kit::decodeImage(retagged).toBytes(kit::PixelLayout::RGBA),
            kit::decodeImage(plain).toBytes(kit::PixelLayout::RGBA));
  if (haveExiv2()) {
    std::string path = dirs().file("re.jpg");
    ASSERT_TRUE(kit::writeFileAtomic(path, retagged));
    EXPECT_EQ(exiv2Orientation(path), 5);
  }
}

TEST_F(ImageCodecTest, MalformedInputFailsWithAMessage) {
  Bytes jpeg = kit::encodeJPEG(gradient(32, 32), 0.8);
  Bytes png = kit::encodePNG(gradient(32, 32));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"jpeg header only", Bytes(jpeg.begin(), jpeg.begin() + 20)},
      {"png signature only", Bytes(png.begin(), png.begin() + 8)},
      {"png cut", Bytes(png.begin(), png.begin() + long(png.size() / 2))},
      {"jpeg with broken segment length", {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 'E', 'x'}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(kit::decodeImage(c.bytes, 1.0, &error).isEmpty()) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(kit::readJPEGOrientation(c.bytes).has_value()) << c.what;
    EXPECT_TRUE(kit::writeJPEGOrientation(c.bytes, ImageOrientation::Down).empty()) << c.what;
  }
  std::string error;
  EXPECT_TRUE(kit::decodeImageFile(dirs().file("none.jpg"), 1.0, &error).isEmpty());
  EXPECT_NE(error.find("none.jpg"), std::string::npos);
  EXPECT_TRUE(kit::encodeJPEG(Image(), 0.5).empty());
  EXPECT_TRUE(kit::encodePNG(Image()).empty());
}

TEST_F(ImageCodecTest, GarbageExifIsIgnoredNotFatal) {
  Bytes jpeg = kit::encodeJPEG(gradient(8, 8), 0.8);
  // An APP1 "Exif" segment whose TIFF body is nonsense, right after SOI.
  Bytes junk = {0xFF, 0xE1, 0x00, 0x0E, 'E', 'x', 'i', 'f', 0, 0, 'Q', 'Q', 1, 2, 3, 4};
  Bytes spliced(jpeg.begin(), jpeg.begin() + 2);
  spliced.insert(spliced.end(), junk.begin(), junk.end());
  spliced.insert(spliced.end(), jpeg.begin() + 2, jpeg.end());
  EXPECT_FALSE(kit::readJPEGOrientation(spliced).has_value());
  Image decoded = kit::decodeImage(spliced);
  EXPECT_EQ(decoded.pixelWidth(), 8);
  EXPECT_EQ(decoded.orientation(), ImageOrientation::Up);
}

Bytes fromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// An IFD0 that already holds an entry with tag 0 once made the new orientation entry be
// refused by the IFD and then written after it was freed.
TEST_F(ImageCodecTest, OrientationIsWrittenBesideAnEntryWithTagZero) {
  Bytes jpeg = fromHex(
      "ffd8ffe1002245786966000049492a0008000000010000000300010000000100000000000000ffda0008"
      "010100003f0000ffd9");
  ASSERT_EQ(jpeg.size(), 51u);
  Bytes out = kit::writeJPEGOrientation(jpeg, ImageOrientation::Down);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(kit::readJPEGOrientation(out), ImageOrientation::Down);
}

// A tiny PNG whose header declares a huge image.
Bytes pngDeclaring(uint32_t width, uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(v >> shift));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  kit_test::appendPngChunk(&png, "IHDR", header);
  kit_test::appendPngChunk(&png, "IDAT", {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00});
  kit_test::appendPngChunk(&png, "IEND", {});
  return png;
}

// `image` written by libpng with Adam7 interlacing.
Bytes interlacedPNG(const Image& image) {
  struct Out {
    static void write(png_structp png, png_bytep data, png_size_t n) {
      auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
      out->insert(out->end(), data, data + n);
    }
    static void flush(png_structp) {}
  };
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Out::write, Out::flush);
  png_set_IHDR(png, info, png_uint_32(image.pixelWidth()), png_uint_32(image.pixelHeight()), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.pixelHeight(); ++y)
    rows.push_back(const_cast<png_bytep>(image.rgba() + size_t(y) * image.pixelWidth() * 4));
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A small file may declare a large picture (inside the decoder's bound): asked for a
// thumbnail or a screenful, the decoder reads it row by row into the small result, never
// holding the whole picture (here 144 MB of pixels).
TEST_F(ImageCodecTest, APNGDeclaringALargePictureIsShrunkAsItIsRead) {
  const Bytes png = kit_test::pngOfStripes(6000, 6000);
  ASSERT_LT(png.size(), size_t(1) << 20);
  heap_watch::resetPeak();
  const int64_t before = heap_watch::live;
  Image screen = kit::decodeImageReduced(png, 960, 960);
  const int64_t peak = heap_watch::peak - before;
  ASSERT_EQ(screen.pixelWidth(), 1000);  // shrunk by 6, still covering 960
  ASSERT_EQ(screen.pixelHeight(), 1000);
  EXPECT_GE(peak, int64_t(1000) * 1000 * 4);  // the result itself: the count works
  EXPECT_LT(peak, int64_t(8) << 20) << "bytes at the peak of the decode";
  EXPECT_EQ(screen.pixelAt(10, 500).r, 220);
  EXPECT_EQ(screen.pixelAt(990, 500).b, 220);

  // The shrunk picture is the mean of the full one, interlaced files too (which are
  // shrunk from their last pass, every other row).
  const Image source = gradient(96, 64);
  const Image reference = kit::decodeImage(kit::encodePNG(source));
  for (const Bytes& file : {kit::encodePNG(source), interlacedPNG(source)}) {
    Image small = kit::decodeImageReduced(file, 24, 16);
    ASSERT_EQ(small.pixelWidth(), 24);
    ASSERT_EQ(small.pixelHeight(), 16);
    double error = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) {
        double mean = 0;
        for (int dy = 0; dy < 4; ++dy)
          for (int dx = 0; dx < 4; ++dx) mean += reference.pixelAt(x * 4 + dx, y * 4 + dy).g;
        error += std::abs(mean / 16 - small.pixelAt(x, y).g);
      }
    EXPECT_LT(error / (24 * 16), 4.0);
  }
}

TEST_F(ImageCodecTest, AHugeDeclaredSizeFailsBeforeAnythingIsAllocated) {
  struct Case {
    uint32_t width, height;
    const char* why;
  };
  const Case cases[] = {
      {16384, 16383, "too large"},   // over the pixel bound
      {9000, 9000, "too short"},     // within it, but 68 bytes cannot hold it
  };
  for (const Case& c : cases) {
    Bytes png = pngDeclaring(c.width, c.height);
    ASSERT_EQ(png.size(), 68u);
    int w = 0, h = 0;
    ASSERT_TRUE(kit::imagePixelSize(png, &w, &h));
    EXPECT_EQ(w, int(c.width));
    std::string error;
    EXPECT_TRUE(kit::decodeImage(png, 1.0, &error).isEmpty());
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  // A caller's own smaller bound.
  std::string error;
  EXPECT_TRUE(kit::decodeImage(kit::encodePNG(gradient(64, 64)), 1.0, &error, 4000).isEmpty());
  EXPECT_FALSE(kit::decodeImage(kit::encodePNG(gradient(64, 64)), 1.0, &error, 4096).isEmpty());
  EXPECT_TRUE(kit::decodeImage(kit::encodeJPEG(gradient(64, 64), 0.8), 1.0, &error, 4000).isEmpty());
}

}  // namespace

namespace {

// The encoder's earlier form: ask libpng for the size (one compression), then write
// (a second one).
Bytes twoPassPNG(const Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.pixelWidth());
  png.height = png_uint_32(image.pixelHeight());
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t length = 0;
  if (!png_image_write_get_memory_size(png, length, 0, image.rgba(), 0, nullptr)) return {};
  Bytes out(length);
  if (!png_image_write_to_memory(&png, out.data(), &length, 0, image.rgba(), 0, nullptr)) return {};
  out.resize(length);
  return out;
}

}  // namespace

TEST_F(ImageCodecTest, PNGCompressedOnceHasTheBytesOfTheTwoPassForm) {
  std::vector<uint8_t> noise(size_t(301) * 257 * 4);
  uint32_t state = 12345;
  for (auto& b : noise) b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
  const Image cases[] = {gradient(32, 32), Image::filled(1, 1, {1, 2, 3, 4}),
                         Image::filled(37, 5, {200, 30, 30, 128}),
                         // incompressible: the output is larger than the pixels
                         Image::fromRGBA(noise, 301, 257)};
  for (const Image& image : cases) {
    const Bytes once = kit::encodePNG(image);
    ASSERT_FALSE(once.empty());
    EXPECT_TRUE(once == twoPassPNG(image)) << image.pixelWidth() << " x " << image.pixelHeight();
  }
}
