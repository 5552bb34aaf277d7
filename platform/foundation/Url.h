// URLs as the program meets them: http(s) addresses for the HTTP client and the app URL
// schemes other apps open us with. The parser is tolerant: it splits a text into its
// parts without re-encoding anything, keeps "+", "/" and "=" inside queries as they are
// (Base64 values travel there), and leaves malformed percent escapes as literal text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

struct QueryItem {
  std::string name;
  std::string value;
  bool hasValue = true;  // false for an item without "=" ("?flag")
  bool operator==(const QueryItem&) const = default;
};

struct Url {
  std::string scheme;  // lower-cased; empty for a relative reference
  std::string user;    // user info before "@", raw
  std::string host;    // as written (brackets of an IPv6 literal removed), raw
  int port = -1;       // -1 when the text gives none
  std::string path;    // raw (still percent-encoded)
  std::optional<std::string> query;     // raw, without "?"
  std::optional<std::string> fragment;  // raw, without "#"
  bool hasAuthority = false;            // the text had "//" after the scheme

  // Splits `text` into parts. Gives nothing for text with control characters or spaces
  // in the scheme/authority, an empty host after "//" with an http(s) scheme, or a port
  // that is not a number in 0..65535.
  static std::optional<Url> parse(std::string_view text);

  // The text back; parse(u.toString()) == u for any parsed u.
  std::string toString() const;
  // The port, or the scheme's default (80 for http, 443 for https, -1 otherwise).
  int effectivePort() const;
  bool isHttp() const { return scheme == "http" || scheme == "https"; }
  // Same scheme, host (in any case) and port (the scheme's default when none is written).
  bool sameOrigin(const Url& other) const;
  // Path, query and fragment decoded; nothing when the raw text has none.
  std::string decodedPath() const;
  std::vector<QueryItem> queryItems() const;
  // First value of `name` in the query (decoded); nothing when absent.
  std::optional<std::string> queryValue(std::string_view name) const;
  // The fragment read as a query ("#access_token=...&expires_in=...").
  std::vector<QueryItem> fragmentItems() const;

  bool operator==(const Url&) const = default;
};

// Percent-encodes every byte outside the unreserved set (ALPHA DIGIT - . _ ~) and
// outside `keep`. Encoded bytes use upper-case hex.
std::string percentEncode(std::string_view text, std::string_view keep = {});
// Decodes "%XX" escapes; a "%" not followed by two hex digits stays as it is. With
// `plusAsSpace`, "+" becomes a space (form bodies); otherwise "+" stays.
std::string percentDecode(std::string_view text, bool plusAsSpace = false);
// Strict decoding for values that must be text: nothing when a "%" is not followed by two
// hex digits or when the decoded bytes are not UTF-8. "+" stays "+".
std::optional<std::string> percentDecodeUtf8(std::string_view text);
// Splits "a=1&b=2" into decoded items (empty pieces between "&&" are skipped). The value
// is everything after the first "=", so Base64 padding survives.
std::vector<QueryItem> parseQuery(std::string_view query, bool plusAsSpace = false);
// Joins items as "name=value&..." with both sides percent-encoded.
std::string buildQuery(const std::vector<QueryItem>& items);

}  // namespace kit
