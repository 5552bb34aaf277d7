// libFuzzer target for URLs: any text that parses gives its own text back when written
// and parsed again, and the readers of its parts end without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto url = kit::Url::parse(text);
  if (!url) return 0;
  std::string written = url->toString();
  auto again = kit::Url::parse(written);
  if (!again || !(*again == *url)) {
    std::fprintf(stderr, "round trip broken: \"%s\"\n", written.c_str());
    std::abort();
  }
  url->decodedPath();
  url->queryItems();
  url->fragmentItems();
  url->effectivePort();
  kit::percentDecode(text, true);
  kit::parseQuery(text, true);
  return 0;
}
