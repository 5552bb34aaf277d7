// The service's side of an OAuth 1.0 request signature (RFC 5849, HMAC-SHA1), written
// from the RFC for the Twitter double and sharing no code with the program's signer, so
// that a fault in the signer cannot hide itself by being repeated here:
//   3.5.1    the Authorization header: "OAuth", then name="value" pairs, both
//            percent-encoded, separated by commas; "realm" is not a parameter;
//   3.4.1.3  the parameters: the query, the header's (without oauth_signature) and a
//            body of type application/x-www-form-urlencoded; other bodies are not signed;
//   3.4.1.2  the base string URI: scheme and host in lower case, the port only when it
//            is not the scheme's default, the path;
//   3.4.1.1  METHOD "&" encode(URI) "&" encode(sorted "name=value" pairs joined by "&");
//   3.4.2    HMAC-SHA1 keyed by encode(consumer secret) "&" encode(token secret), base64.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit_test::oauth_check {

// One request as the service received it.
struct Received {
  std::string method;
  std::string scheme;  // the scheme the client used ("https")
  std::string host;    // the Host header as sent (a port included when given)
  std::string path;    // raw
  std::string query;   // raw, without "?"
  std::string contentType;
  std::string body;
  std::string authorization;  // the Authorization header ("" when absent)
};

// Percent-encoding of section 3.6: every byte but ALPHA, DIGIT, "-", ".", "_", "~" as
// "%" and two upper-case hex digits.
std::string encode(const std::string& text);
// "%XX" decoded; with `plusIsSpace` (form bodies and queries) "+" is a space. Nothing
// for a broken escape.
std::optional<std::string> decode(const std::string& text, bool plusIsSpace);

// The header's pairs, decoded (realm left out); nothing when it is not an OAuth header.
std::optional<std::multimap<std::string, std::string>> headerParameters(const std::string& header);

// The signature base string of `request` (section 3.4.1).
std::optional<std::string> baseString(const Received& request);

// The expected signature for the secrets (section 3.4.2).
std::string hmacSha1(const std::string& key, const std::string& text);

// The outcome of a check: "" when the signature is right, else why not.
std::string verify(const Received& request, const std::string& consumerSecret, const std::string& tokenSecret);

}  // namespace kit_test::oauth_check
