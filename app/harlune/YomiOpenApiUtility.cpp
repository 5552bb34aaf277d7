/*
 * Implements the URL and Base64 helpers. The two URL calls go through the platform's shared scheme
 * registry. The Base64 calls wrap base64_encode and base64_decode, and decoded bytes are checked
 * for UTF-8 before they are handed back as text.
 */
#include "app/harlune/YomiOpenApiUtility.h"

#include "app/harlune/YomiApiLog.h"
#include "app/harlune/YomiBase64.h"
#include "platform/services/UrlSchemes.h"

namespace {
// Well-formed UTF-8 only: no stray continuation bytes, overlong forms or surrogates.
bool isUtf8(const kit::Data& b) {
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  size_t i = 0;
  while (i < b.size()) {
    uint8_t c = b[i];
    size_t n;
    if (c < 0x80) n = 0;
    else if ((c & 0xE0) == 0xC0) n = 1;
    else if ((c & 0xF0) == 0xE0) n = 2;
    else if ((c & 0xF8) == 0xF0) n = 3;
    else return false;
    // Fewer than n bytes follow the lead byte. For E2 with only one byte after it, size - i is 2
    // and n is 2, so the sequence is cut short.
    if (b.size() - i <= n) return false;
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two-, three- or four-byte forms.
    uint32_t cp = n == 0 ? c : c & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    // Rejects overlong forms (C0 80 gives 0, below 0x80), values past U+10FFFF, and surrogates (ED
    // A0 80 gives 0xD800).
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}
}  // namespace

bool YomiOpenApiUtility::canOpenURL(const std::optional<kit::Url>& url) {
  return url && kit::UrlSchemes::shared().canOpenURL(url->toString());
}

int YomiOpenApiUtility::openURL(const std::optional<kit::Url>& url) {
  if (!url) return -1;
  std::string text = url->toString();
  if (!canOpenURL(url)) {
    YOMI_API_LOG("unable to open url:%s", text.c_str());
    return -1;
  }
  return kit::UrlSchemes::shared().openURL(text) ? 0 : -1;
}

std::optional<std::string> YomiOpenApiUtility::base64EncodedStringWithData(
    const std::optional<kit::Data>& data) {
  if (!data) return std::string();
  return base64_encode(data->data(), data->size());
}

std::optional<std::string> YomiOpenApiUtility::base64EncodedStringWithUTF8String(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return base64_encode(reinterpret_cast<const uint8_t*>(text->data()), text->size());
}

std::optional<kit::Data> YomiOpenApiUtility::dataWithBase64EncodedString(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return base64_decode(text->data(), text->size());
}

std::optional<std::string> YomiOpenApiUtility::UTF8StringWithBase64String(
    const std::optional<std::string>& text) {
  auto bytes = dataWithBase64EncodedString(text);
  if (!bytes || !isUtf8(*bytes)) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}
