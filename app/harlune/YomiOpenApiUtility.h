// The messenger library's two calls on the platform's URL opening, and its Base64
// operations on bytes and UTF-8 text.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

class YomiOpenApiUtility {
 public:
  // False for no URL, otherwise whether some app handles it.
  static bool canOpenURL(const std::optional<kit::Url>& url);
  // 0 when the platform opened the URL, -1 for no URL, a URL nobody handles (logged as
  // "unable to open url:...") or one the other app did not take.
  static int openURL(const std::optional<kit::Url>& url);

  // Base64 of the bytes (empty text for no bytes).
  static std::optional<std::string> base64EncodedStringWithData(const std::optional<kit::Data>& data);
  // Base64 of the text's UTF-8 bytes; nothing for no text.
  static std::optional<std::string> base64EncodedStringWithUTF8String(
      const std::optional<std::string>& text);
  // The decoded bytes; nothing for no text or text that does not decode.
  static std::optional<kit::Data> dataWithBase64EncodedString(const std::optional<std::string>& text);
  // The decoded bytes as UTF-8 text; nothing when they do not decode or are not UTF-8.
  static std::optional<std::string> UTF8StringWithBase64String(const std::optional<std::string>& text);
};
