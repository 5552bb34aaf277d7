// Request signing of OAuth 1.0 (RFC 5849) with HMAC-SHA1. The pieces are separate so
// that a client whose service normalises addresses or parameters its own way can reuse
// the rest. Nonce and timestamp are always given by the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Url.h"

namespace kit {

struct OAuth1 {
  // Parameters as decoded name and value pairs; a name may repeat.
  using Params = std::vector<std::pair<std::string, std::string>>;

  // Percent-encoding of section 3.6: every byte outside ALPHA DIGIT "-" "." "_" "~",
  // upper-case hex.
  static std::string encode(std::string_view text);

  // The base string URI of section 3.4.1.2: scheme and host lower-cased, the port only
  // when it is not the scheme's default, the path ("/" when empty); no query or fragment.
  static std::string normalizedUrl(const Url& url);

  // Section 3.4.1.3.2: names and values encoded, sorted by name then by value, each pair
  // joined by "=", the pairs by "&".
  static std::string normalizedParameters(const Params& params);

  // Section 3.4.1: METHOD "&" encode(normalised URL) "&" encode(normalised parameters).
  static std::string signatureBaseString(std::string_view method, std::string_view normalizedUrl,
                                         const Params& params);

  // Section 3.4.2: encode(consumer secret) "&" encode(token secret).
  static std::string signingKey(std::string_view consumerSecret, std::string_view tokenSecret);

  // Base64 of HMAC-SHA1(key, base string).
  static std::string hmacSha1Signature(std::string_view baseString, std::string_view key);

  // The protocol parameters of a signed request, for callers that build all of them:
  // consumer key, token (when not empty), signature method, timestamp, nonce, version
  // and the OAuth 1.0a verifier (each when not empty), followed by "oauth_signature".
  // `params` are the request's own parameters (query and form body); the result holds
  // only the oauth_ ones.
  struct Credentials {
    std::string consumerKey, consumerSecret, token, tokenSecret;
  };
  static Params sign(std::string_view method, const Url& url, const Params& params,
                     const Credentials& credentials, std::string_view nonce,
                     std::string_view timestamp, std::string_view version = {},
                     std::string_view verifier = {});

  // The Authorization header value of section 3.5.1: "OAuth ", the realm when given,
  // then every protocol parameter as name="value" (both encoded), joined by ", ".
  static std::string authorizationHeader(const Params& protocol, std::string_view realm = {});
  // The protocol parameters of an Authorization header value (realm left out); nothing
  // when it is not of the "OAuth" scheme or a pair is malformed.
  static std::optional<Params> parseAuthorizationHeader(std::string_view header);

  // A token as a service hands it out: a reply body of URL-encoded pairs with
  // "oauth_token" and "oauth_token_secret"; "oauth_verifier" is kept as the verifier,
  // every other pair in `extra`. Missing fields stay empty.
  struct Token {
    std::string key, secret, verifier;
    Params extra;
    static Token fromReplyBody(std::string_view body);
  };
};

}  // namespace kit
