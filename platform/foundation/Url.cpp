/*
 * Splits URL text into scheme, authority, path, query and fragment and writes it back, with
 * percent-encoding and query-string helpers. parse works from the outside in: fragment at the
 * first '#', query at the first '?', an optional scheme, then an authority after '//', and the
 * rest is the path. toString joins the same parts in order and brackets a host that holds ':',
 * which is why parseHostPort refuses brackets inside a host. Query items are decoded with
 * percentDecode and rebuilt with percentEncode.
 */
#include "platform/foundation/Url.h"

#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

bool isSchemeChar(char c, bool first) {
  if (std::isalpha(static_cast<unsigned char>(c))) return true;
  if (first) return false;
  return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool hasControlOrSpace(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Parses "host", "host:port", "[v6]:port"; false for a malformed port.
bool parseHostPort(std::string_view hp, std::string& host, int& port) {
  port = -1;
  std::string_view portText;
  if (!hp.empty() && hp.front() == '[') {
    auto close = hp.find(']');
    if (close == std::string_view::npos) return false;
    host = std::string(hp.substr(1, close - 1));
    auto rest = hp.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      portText = rest.substr(1);
    }
  } else {
    // The last ':' splits off the port, so example.com:8080 gives host example.com and port 8080.
    auto colon = hp.rfind(':');
    if (colon == std::string_view::npos) {
      host = std::string(hp);
    } else {
      host = std::string(hp.substr(0, colon));
      portText = hp.substr(colon + 1);
    }
  }
  // Brackets belong only around a whole address; anywhere else they would make the text
  // of the URL read back differently.
  if (host.find_first_of("[]") != std::string::npos) return false;
  if (portText.empty()) return true;  // "host:" means the default port
  // Allowing at most five digits keeps the sum far from int overflow. Then 99999 fails the 65535
  // check.
  if (portText.size() > 5) return false;
  int value = 0;
  for (char c : portText) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  // port stays -1 when none was written, which effectivePort reads as the scheme's default.
  port = value;
  return true;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  Url url;
  std::string_view rest = text;

  // Fragment and query are cut off first; they may hold any character but "#".
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }

  // Scheme: letters first, up to a ":" that comes before any "/".
  auto colon = rest.find(':');
  // colon > 0 means a leading ':' never makes an empty scheme. A '/' before the colon is not a
  // scheme character, so a/b:c gets no scheme and all of it becomes the path.
  if (colon != std::string_view::npos && colon > 0) {
    bool ok = true;
    for (size_t i = 0; i < colon; ++i) ok = ok && isSchemeChar(rest[i], i == 0);
    if (ok) {
      // Schemes are lowercased here, so sameOrigin can compare them exactly.
      url.scheme = lower(rest.substr(0, colon));
      rest = rest.substr(colon + 1);
    }
  }

  if (rest.substr(0, 2) == "//") {
    url.hasAuthority = true;
    rest = rest.substr(2);
    auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // Without a '/', the authority runs to the end and the path is empty.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    if (hasControlOrSpace(authority)) return std::nullopt;
    // The last '@' ends the user part, so an '@' inside the user stays with it.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      url.user = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    if (!parseHostPort(authority, url.host, url.port)) return std::nullopt;
    if (url.host.empty() && url.isHttp()) return std::nullopt;
  }
  url.path = std::string(rest);
  return url;
}

std::string Url::toString() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (hasAuthority) {
    out += "//";
    if (!user.empty()) out += user + "@";
    // A host holding ':' came from brackets and gets them back, so [::1]:80 round-trips.
    out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port >= 0) out += ":" + std::to_string(port);
  }
  out += path;
  // query and fragment are optionals, so an empty '?' or '#' read by parse is written back.
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

int Url::effectivePort() const {
  if (port >= 0) return port;
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return -1;
}

bool Url::sameOrigin(const Url& other) const {
  auto sameLetter = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  bool sameHost = std::equal(host.begin(), host.end(), other.host.begin(), other.host.end(), sameLetter);
  return scheme == other.scheme && sameHost && effectivePort() == other.effectivePort();
}

std::string Url::decodedPath() const { return percentDecode(path); }

std::vector<QueryItem> Url::queryItems() const {
  return query ? parseQuery(*query) : std::vector<QueryItem>{};
}

std::optional<std::string> Url::queryValue(std::string_view name) const {
  for (auto& item : queryItems())
    if (item.name == name) return item.value;
  return std::nullopt;
}

std::vector<QueryItem> Url::fragmentItems() const {
  return fragment ? parseQuery(*fragment) : std::vector<QueryItem>{};
}

std::string percentEncode(std::string_view text, std::string_view keep) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    bool unreserved = std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~';
    // keep is honoured only for ASCII, so every byte from 0x80 up is escaped. Example: "a b/c"
    // with keep "/" gives a%20b/c.
    if (unreserved || (u < 0x80 && keep.find(c) != std::string_view::npos)) {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

std::string percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A '%' without two hex digits after it stays as it is, so this decoding never fails. %41
    // becomes A.
    if (c == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (plusAsSpace && c == '+') ? ' ' : c;
  }
  return out;
}


std::optional<std::string> percentDecodeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Unlike percentDecode, any malformed escape fails the whole text, and so does a result that
    // is not valid UTF-8.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
    i += 2;
  }
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::vector<QueryItem> parseQuery(std::string_view query, bool plusAsSpace) {
  std::vector<QueryItem> items;
  size_t start = 0;
  // <= lets an empty last piece after a trailing '&' be seen, and empty pieces are skipped.
  // Example: a=1&b&&c=x%20y gives a=1, b with no value, and c=x y.
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) amp = query.size();
    std::string_view piece = query.substr(start, amp - start);
    if (!piece.empty()) {
      QueryItem item;
      auto eq = piece.find('=');
      if (eq == std::string_view::npos) {
        item.name = percentDecode(piece, plusAsSpace);
        // A piece without '=' is a bare name, which buildQuery writes back without '='.
        item.hasValue = false;
      } else {
        item.name = percentDecode(piece.substr(0, eq), plusAsSpace);
        item.value = percentDecode(piece.substr(eq + 1), plusAsSpace);
      }
      items.push_back(std::move(item));
    }
    start = amp + 1;
  }
  return items;
}

std::string buildQuery(const std::vector<QueryItem>& items) {
  std::string out;
  for (auto& item : items) {
    if (!out.empty()) out += '&';
    out += percentEncode(item.name);
    // Items join with '&', and only items with hasValue get '=' and an encoded value.
    if (item.hasValue) out += "=" + percentEncode(item.value);
  }
  return out;
}

}  // namespace kit
