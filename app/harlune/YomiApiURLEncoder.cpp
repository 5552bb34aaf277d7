/*
 * Joins URL parts into text and parses it, and splits a parsed URL back into scheme, host, decoded
 * path and query pairs, neither escaping nor unescaping query values.
 */
#include "app/harlune/YomiApiURLEncoder.h"

std::optional<kit::Url> YomiApiURLEncoder::urlWithSchemeHostPathQueryItem(
    const std::optional<std::string>& scheme, const std::optional<std::string>& host,
    const std::optional<std::string>& path, const YomiApiQueryItems& queryItem) {
  if (!scheme) return std::nullopt;
  std::string text = *scheme + "://";
  if (host) text += *host;
  if (path) text += *path;
  if (!queryItem.empty()) {
    text += "?";
    // Pairs come out in key order because the items are a std::map; each is followed by "&", and
    // the last "&" is removed, so {b:2, a:1} gives "?a=1&b=2".
    for (auto& [key, value] : queryItem) text += key + "=" + value + "&";
    text.pop_back();
  }
  return kit::Url::parse(text);
}

std::optional<YomiApiURLDecoder> YomiApiURLDecoder::decoderWithUrl(const std::optional<kit::Url>& url) {
  if (!url) return std::nullopt;
  YomiApiURLDecoder d;
  d.scheme = url->scheme;
  d.host = url->host;
  d.path = url->decodedPath();
  if (!url->query) return d;
  std::string_view rest = *url->query;
  // For "x=1&y&x=2" the loop reads x=1, skips y, then sets x to 2; an empty query yields one empty
  // piece and no pairs.
  while (true) {
    size_t amp = rest.find('&');
    std::string_view piece = rest.substr(0, amp);
    if (size_t eq = piece.find('='); eq != std::string_view::npos)
      d.queryItem[std::string(piece.substr(0, eq))] = std::string(piece.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return d;
}
