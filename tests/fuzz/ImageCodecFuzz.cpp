// libFuzzer target for the image readers: PNG and JPEG decoding (full and reduced), the
// header-only size, and the EXIF orientation read and rewrite of JPEGs. Whatever the
// bytes, they end without a crash or a leak; a rewritten orientation reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/foundation/Log.h"
#include "platform/media/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (kit::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  std::vector<uint8_t> bytes(data, data + size);
  // A small bound keeps each run fast; the bound's own check is what is exercised.
  kit::decodeImage(bytes, 1.0, nullptr, int64_t(1) << 20);
  kit::decodeImageReduced(bytes, 16, 16);
  int w = 0, h = 0;
  kit::imagePixelSize(bytes, &w, &h);
  kit::readJPEGOrientation(bytes);
  std::vector<uint8_t> turned = kit::writeJPEGOrientation(bytes, kit::ImageOrientation::Right);
  if (!turned.empty() && kit::readJPEGOrientation(turned) != kit::ImageOrientation::Right) std::abort();
  return 0;
}
