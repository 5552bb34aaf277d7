// Building and splitting the URLs of the messenger protocol. Query values travel as
// they are, without percent escapes: Base64 values keep their "+", "/" and "=".
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Url.h"

using YomiApiQueryItems = std::map<std::string, std::string>;

class YomiApiURLEncoder {
 public:
  // scheme "://" host path, then "?" and the pairs as "key=value" joined by "&" when
  // there are any. Nothing for no scheme or text that does not parse as a URL.
  static std::optional<kit::Url> urlWithSchemeHostPathQueryItem(
      const std::optional<std::string>& scheme, const std::optional<std::string>& host,
      const std::optional<std::string>& path, const YomiApiQueryItems& queryItem);
};

// The parts of an incoming URL. The query is split as it is written, not unescaped:
// at every "&", then at the first "=" of each piece; a piece without "=" is skipped and
// a later pair replaces an earlier one with the same key.
class YomiApiURLDecoder {
 public:
  static std::optional<YomiApiURLDecoder> decoderWithUrl(const std::optional<kit::Url>& url);

  std::string scheme;
  std::string host;
  std::string path;
  YomiApiQueryItems queryItem;
};
