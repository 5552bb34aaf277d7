/*
 * Checks OAuth 1.0 HMAC-SHA1 request signatures from the service side. verify parses the
 * Authorization header with headerParameters and requires exactly one signature method (HMAC-SHA1)
 * and exactly one signature. It then has baseString rebuild the signature base string from the
 * header parameters, the query and any form-encoded body. It computes hmacSha1 with OpenSSL, keyed
 * by the encoded secrets, and compares the result to the header's signature. encode and decode
 * supply the percent-encoding used throughout, and the file keeps no state.
 */
#include "tests/fakes/twitter/OAuthCheck.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <utility>

namespace kit_test::oauth_check {

namespace {

// The character is taken as unsigned char, so every byte of 0x80 and above is escaped.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string toLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Only spaces and tabs are stripped; an all-blank string gives "", for example " \t " becomes "".
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "a=1&b=2" into decoded pairs; an item without "=" has an empty value.
bool addFormPairs(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
  size_t at = 0;
  // Using <= lets the item after the last '&' be read; empty items, as between "&&", are skipped.
  // For example, "a=1&b" gives (a,"1") and (b,"").
  while (at <= text.size()) {
    size_t amp = text.find('&', at);
    std::string item = text.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    if (!item.empty()) {
      size_t eq = item.find('=');
      auto name = decode(item.substr(0, eq), true);
      auto value = decode(eq == std::string::npos ? "" : item.substr(eq + 1), true);
      // One broken escape fails the whole parse, so the caller refuses the request instead of
      // signing a partial parameter list.
      if (!name || !value) return false;
      out.emplace_back(*name, *value);
    }
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  return true;
}

}  // namespace

std::string encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (unreserved(c)) {
      out += char(c);
    } else {
      out += '%';
      // Shifting an unsigned byte gives 0..15 for each half, so the hex table is never overrun.
      // For example, a space becomes "%20" and the bytes C3 A9 become "%C3%A9".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> decode(const std::string& text, bool plusIsSpace) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // A '%' needs two characters after it. "%41" decodes to "A", but "%4" at the end fails.
      // "%2B" always decodes to a literal '+' and never to a space.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += char(hi * 16 + lo);
      i += 2;
    } else if (plusIsSpace && text[i] == '+') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::multimap<std::string, std::string>> headerParameters(const std::string& header) {
  std::string h = trim(header);
  // The scheme name is matched case-insensitively and must be followed by a space or a tab; a bare
  // "OAuth" is rejected.
  if (h.size() < 6 || toLower(h.substr(0, 5)) != "oauth" || (h[5] != ' ' && h[5] != '\t')) return std::nullopt;
  std::multimap<std::string, std::string> out;
  size_t at = 6;
  while (at < h.size()) {
    size_t comma = h.find(',', at);
    std::string item = trim(h.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    at = comma == std::string::npos ? h.size() : comma + 1;
    // Empty items, such as one after a trailing comma, are skipped.
    if (item.empty()) continue;
    size_t eq = item.find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::string rawValue = trim(item.substr(eq + 1));
    // Values must be double-quoted. The quotes are stripped with no unescaping inside them, and
    // the '+' sign is kept literally.
    if (rawValue.size() < 2 || rawValue.front() != '"' || rawValue.back() != '"') return std::nullopt;
    auto name = decode(trim(item.substr(0, eq)), false);
    auto value = decode(rawValue.substr(1, rawValue.size() - 2), false);
    if (!name || !value) return std::nullopt;
    if (*name == "realm") continue;
    // The multimap keeps duplicate names, so verify can count how many signatures were sent.
    out.emplace(*name, *value);
  }
  return out;
}

std::optional<std::string> baseString(const Received& request) {
  auto header = headerParameters(request.authorization);
  if (!header) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> params;
  for (const auto& [name, value] : *header)
    if (name != "oauth_signature") params.emplace_back(name, value);
  if (!addFormPairs(request.query, params)) return std::nullopt;
  std::string type = toLower(request.contentType);
  // The media type is compared case-insensitively as a prefix, so
  // "application/x-www-form-urlencoded; charset=utf-8" is signed; multipart and other bodies are
  // not.
  if (type.rfind("application/x-www-form-urlencoded", 0) == 0 && !addFormPairs(request.body, params))
    return std::nullopt;

  // Names and values are encoded first, then sorted by name and by value.
  std::vector<std::pair<std::string, std::string>> encoded;
  for (const auto& [name, value] : params) encoded.emplace_back(encode(name), encode(value));
  // Pairs are sorted by their encoded bytes, by name first and then by value.
  std::sort(encoded.begin(), encoded.end());
  std::string normalized;
  for (const auto& [name, value] : encoded) normalized += (normalized.empty() ? "" : "&") + name + "=" + value;

  std::string scheme = toLower(request.scheme);
  std::string host = toLower(request.host);
  size_t colon = host.rfind(':');
  // A colon followed by ']' belongs to an IPv6 literal with no port. For example, https with
  // "API.twitter.test:443" becomes "api.twitter.test", while "[::1]" stays whole.
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    std::string port = host.substr(colon + 1);
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) host = host.substr(0, colon);
  }
  // The path is used raw, and the query is left out of the URI because it is already among the
  // parameters.
  std::string uri = scheme + "://" + host + (request.path.empty() ? "/" : request.path);
  std::string method = request.method;
  for (char& c : method)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return method + "&" + encode(uri) + "&" + encode(normalized);
}

std::string hmacSha1(const std::string& key, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
       digest, &length);
  // This is the base64 length of the digest; a SHA-1 digest of 20 bytes takes 4*((20+2)/3) = 28
  // characters.
  std::string out(4 * ((length + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, int(length));
  out.resize(size_t(std::max(written, 0)));
  return out;
}

std::string verify(const Received& request, const std::string& consumerSecret, const std::string& tokenSecret) {
  if (request.authorization.empty()) return "no Authorization header";
  auto header = headerParameters(request.authorization);
  if (!header) return "malformed Authorization header";
  if (header->count("oauth_signature_method") != 1 || header->find("oauth_signature_method")->second != "HMAC-SHA1")
    return "signature method";
  if (header->count("oauth_signature") != 1) return "no signature";
  auto base = baseString(request);
  if (!base) return "malformed parameters";
  // For request_token the token secret is empty, so the key ends in "&".
  std::string expected = hmacSha1(encode(consumerSecret) + "&" + encode(tokenSecret), *base);
  // The header's signature was already percent-decoded, so it is compared with the raw base64 text
  // exactly.
  return header->find("oauth_signature")->second == expected ? "" : "wrong signature";
}

}  // namespace kit_test::oauth_check
