/*
 * Implements the OAuth 1.0 HMAC-SHA1 steps as separate static functions that chain together. sign
 * gathers the protocol parameters and merges them with the request's own. It then builds the base
 * string from the method, the normalised URL and the sorted encoded parameters, and signs it with
 * a key made of both secrets. authorizationHeader serialises the result, and
 * parseAuthorizationHeader reads such a header back. Token::fromReplyBody reads the pairs of a
 * token reply.
 */
#include "platform/foundation/OAuth1.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Crypto.h"

namespace kit {

namespace {

std::string lower(std::string s) {
  // Lower-cases byte by byte in ASCII; the unsigned char cast keeps negative chars away from
  // tolower.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string OAuth1::encode(std::string_view text) { return percentEncode(text); }

std::string OAuth1::normalizedUrl(const Url& url) {
  std::string scheme = lower(url.scheme);
  std::string out = scheme + "://" + lower(url.host);
  // A negative port means none was given. With scheme "HTTPS", port 443 adds nothing while 8443
  // adds ":8443". A scheme other than http or https has default -1, so any given port is kept.
  int defaultPort = scheme == "http" ? 80 : scheme == "https" ? 443 : -1;
  if (url.port >= 0 && url.port != defaultPort) out += ":" + std::to_string(url.port);
  out += url.path.empty() ? "/" : url.path;
  return out;
}

std::string OAuth1::normalizedParameters(const Params& params) {
  std::vector<std::pair<std::string, std::string>> encoded;
  encoded.reserve(params.size());
  for (const auto& [name, value] : params) encoded.emplace_back(encode(name), encode(value));
  // Sorting pairs of encoded strings orders them byte-wise by encoded name, then by encoded value.
  // a=2, a=1 and B=0 become "B=0&a=1&a=2", since 'B' sorts before 'a'.
  std::sort(encoded.begin(), encoded.end());
  std::string out;
  for (const auto& [name, value] : encoded) {
    if (!out.empty()) out += '&';
    out += name + "=" + value;
  }
  return out;
}

std::string OAuth1::signatureBaseString(std::string_view method, std::string_view normalizedUrl,
                                        const Params& params) {
  // The method is used as given, not upper-cased. The already joined parameter string is encoded a
  // second time, so its '=' and '&' become %3D and %26 inside the base string.
  return std::string(method) + "&" + encode(normalizedUrl) + "&" +
         encode(normalizedParameters(params));
}

std::string OAuth1::signingKey(std::string_view consumerSecret, std::string_view tokenSecret) {
  // The '&' is always present: consumer secret "cs" with no token secret gives "cs&".
  return encode(consumerSecret) + "&" + encode(tokenSecret);
}

std::string OAuth1::hmacSha1Signature(std::string_view baseString, std::string_view key) {
  return Crypto::base64Encode(Crypto::hmacSha1(Crypto::bytes(key), Crypto::bytes(baseString)));
}

OAuth1::Params OAuth1::sign(std::string_view method, const Url& url, const Params& params,
                            const Credentials& credentials, std::string_view nonce,
                            std::string_view timestamp, std::string_view version,
                            std::string_view verifier) {
  Params protocol{{"oauth_consumer_key", credentials.consumerKey}};
  // oauth_token is left out entirely, not sent empty, when the credentials carry no token.
  if (!credentials.token.empty()) protocol.emplace_back("oauth_token", credentials.token);
  protocol.emplace_back("oauth_signature_method", "HMAC-SHA1");
  protocol.emplace_back("oauth_timestamp", std::string(timestamp));
  protocol.emplace_back("oauth_nonce", std::string(nonce));
  if (!version.empty()) protocol.emplace_back("oauth_version", std::string(version));
  if (!verifier.empty()) protocol.emplace_back("oauth_verifier", std::string(verifier));
  // The signature covers the request's parameters plus every protocol parameter except
  // oauth_signature, which is added only after signing.
  Params all = params;
  all.insert(all.end(), protocol.begin(), protocol.end());
  std::string base = signatureBaseString(method, normalizedUrl(url), all);
  protocol.emplace_back("oauth_signature",
                        hmacSha1Signature(base, signingKey(credentials.consumerSecret,
                                                           credentials.tokenSecret)));
  return protocol;
}

std::string OAuth1::authorizationHeader(const Params& protocol, std::string_view realm) {
  std::vector<std::string> pairs;
  // The realm is a quoted string of RFC 2617, not an encoded parameter.
  if (!realm.empty()) pairs.push_back("realm=\"" + std::string(realm) + "\"");
  for (const auto& [name, value] : protocol) pairs.push_back(encode(name) + "=\"" + encode(value) + "\"");
  std::string out = "OAuth ";
  for (size_t i = 0; i < pairs.size(); ++i) out += (i ? ", " : "") + pairs[i];
  return out;
}

std::optional<OAuth1::Params> OAuth1::parseAuthorizationHeader(std::string_view header) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  size_t at = 0;
  while (at < header.size() && isSpace(header[at])) ++at;
  // The first five non-blank characters are compared without regard to case, so "oauth" and
  // "OAuth" both pass.
  if (header.size() - at < 5 || lower(std::string(header.substr(at, 5))) != "oauth") return std::nullopt;
  at += 5;
  Params out;
  while (true) {
    while (at < header.size() && (isSpace(header[at]) || header[at] == ',')) ++at;
    if (at >= header.size()) break;
    size_t eq = header.find('=', at);
    // Every value must be quoted as name="value". An unquoted value refuses the whole header, and
    // so does a missing closing quote or an empty name.
    if (eq == std::string_view::npos || eq + 1 >= header.size() || header[eq + 1] != '"')
      return std::nullopt;
    std::string name(header.substr(at, eq - at));
    while (!name.empty() && isSpace(name.back())) name.pop_back();
    // The next quote ends the value, so a value cannot contain a quote character.
    size_t close = header.find('"', eq + 2);
    if (close == std::string_view::npos || name.empty()) return std::nullopt;
    std::string_view raw = header.substr(eq + 2, close - eq - 2);
    at = close + 1;
    // realm is skipped without being decoded or returned.
    if (name == "realm") continue;
    auto decodedName = percentDecodeUtf8(name), decodedValue = percentDecodeUtf8(raw);
    // If either the name or the value fails to decode, the whole header is refused rather than the
    // single pair.
    if (!decodedName || !decodedValue) return std::nullopt;
    out.emplace_back(*decodedName, *decodedValue);
  }
  return out;
}

OAuth1::Token OAuth1::Token::fromReplyBody(std::string_view body) {
  Token token;
  // A later duplicate of one of the three known names overwrites the earlier value. Every other
  // name is kept in order in extra, duplicates included.
  for (const auto& item : parseQuery(body, true)) {
    if (item.name == "oauth_token") token.key = item.value;
    else if (item.name == "oauth_token_secret") token.secret = item.value;
    else if (item.name == "oauth_verifier") token.verifier = item.value;
    else token.extra.emplace_back(item.name, item.value);
  }
  return token;
}

}  // namespace kit
