/*
 * Tests the OAuth1 signing helpers: percent encoding, URL normalization, parameter sorting, the
 * signature base string, the signing key and the HMAC-SHA1 signature. It also covers the
 * Authorization header in both directions and reading a token from a reply body. Fixed inputs with
 * known signatures and base strings pin the exact output. A short test of kit::Random's scripted
 * values sits at the end.
 */
#include "platform/foundation/OAuth1.h"

#include <gtest/gtest.h>

#include "platform/foundation/Random.h"

using kit::OAuth1;

namespace {

// The parsed Url is dereferenced without a check, so each literal passed here must parse.
kit::Url url(const char* text) { return *kit::Url::parse(text); }

}  // namespace

TEST(OAuth1Test, SignsTheRequestOfTheProtocolsIntroduction) {
  // RFC 5849 section 1.2: the printer fetching a private photo.
  OAuth1::Credentials c{"dpx95u4j0o4d8s18", "kd24iq12o263ja94", "nnpp935s01sl7vtp",
                        "pfkkdhi9sl3r4s00"};
  // sign takes the method, URL, request parameters, credentials, nonce and timestamp, and returns
  // the protocol parameters with the signature as the last pair. That pair is compared with the
  // known value for these inputs.
  auto signedParams = OAuth1::sign("GET", url("http://photos.example.net/photos"),
                                   {{"file", "vacation.jpg"}, {"size", "original"}}, c,
                                   "chapoH", "137131202");
  ASSERT_FALSE(signedParams.empty());
  EXPECT_EQ(signedParams.back(),
            (std::pair<std::string, std::string>("oauth_signature", "MdpQcU8iPSUjWoN/UDMsK2sui9I=")));
}

TEST(OAuth1Test, BaseStringOfTheRfcExample) {
  // RFC 5849 section 3.4.1.1: query, form body and protocol parameters together, a
  // repeated name and empty values; the Url parser keeps the escapes raw, so decode them.
  auto u = url("http://EXAMPLE.COM:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b");
  OAuth1::Params params;
  // Query values reach params already decoded. In the form body "2+q" appears in the expected base
  // string as 2%2520q, so '+' decodes to a space there, and "c2" with no '=' gives an empty value.
  for (auto& item : kit::parseQuery(*u.query)) params.emplace_back(item.name, item.value);
  for (auto& item : kit::parseQuery("c2&a3=2+q", true)) params.emplace_back(item.name, item.value);
  params.insert(params.end(), {{"oauth_consumer_key", "9djdj82h48djs9d2"},
                               {"oauth_token", "kkg2d1bg8f75shh5"},
                               {"oauth_signature_method", "HMAC-SHA1"},
                               {"oauth_timestamp", "137131201"},
                               {"oauth_nonce", "7d8f3e4a"}});
  // The default port 80 is dropped, the host is lowercased, and the query is left out of the
  // normalized URL.
  EXPECT_EQ(OAuth1::normalizedUrl(u), "http://example.com/request");
  EXPECT_EQ(OAuth1::signatureBaseString("POST", OAuth1::normalizedUrl(u), params),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q"
            "%26a3%3Da%26b5%3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_"
            "key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_m"
            "ethod%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk"
            "9d7dh3k39sjv7");
}

TEST(OAuth1Test, PiecesFollowTheEncodingAndPortRules) {
  // Only letters, digits and -._~ pass unescaped. Every other byte becomes an uppercase %XX, and é
  // is escaped as its two UTF-8 bytes.
  EXPECT_EQ(OAuth1::encode("a-._~ b!*'()/=&é"), "a-._~%20b%21%2A%27%28%29%2F%3D%26%C3%A9");
  // For https, port 443 is dropped and an empty path becomes "/"; a non-default port is kept,
  // while the query and fragment are dropped.
  EXPECT_EQ(OAuth1::normalizedUrl(url("https://Host.example:443")), "https://host.example/");
  EXPECT_EQ(OAuth1::normalizedUrl(url("http://h.example:8080/p?q=1#f")), "http://h.example:8080/p");
  // The two secrets are each encoded and joined by '&', so an empty token secret leaves a trailing
  // '&'.
  EXPECT_EQ(OAuth1::signingKey("c s", ""), "c%20s&");
  // Pairs sort by name and then by value for equal names, so the two a entries come out as y
  // before z.
  EXPECT_EQ(OAuth1::normalizedParameters({{"b", "2"}, {"a", "z"}, {"a", "y"}}), "a=y&a=z&b=2");
}

TEST(OAuth1Test, AuthorizationHeaderOfTheRfcExampleReadsBack) {
  // RFC 5849 section 3.5.1, the header of the request of section 3.1.
  OAuth1::Params protocol{{"oauth_consumer_key", "0685bd9184jfhq22"},
                          {"oauth_token", "ad170jxx390ykmm1"},
                          {"oauth_signature_method", "HMAC-SHA1"},
                          {"oauth_signature", "wOJIO9A2W5mFwDgiDvZbTSMK/PY="},
                          {"oauth_timestamp", "137131200"},
                          {"oauth_nonce", "4572616e48616d6d65724c61686176"},
                          {"oauth_version", "1.0"}};
  // Values are encoded inside the quotes, which is why the signature's '/' and '=' appear as %2F
  // and %3D.
  std::string header = OAuth1::authorizationHeader(protocol, "Example");
  EXPECT_EQ(header,
            "OAuth realm=\"Example\", oauth_consumer_key=\"0685bd9184jfhq22\", "
            "oauth_token=\"ad170jxx390ykmm1\", oauth_signature_method=\"HMAC-SHA1\", "
            "oauth_signature=\"wOJIO9A2W5mFwDgiDvZbTSMK%2FPY%3D\", oauth_timestamp=\"137131200\", "
            "oauth_nonce=\"4572616e48616d6d65724c61686176\", oauth_version=\"1.0\"");
  // Parsing decodes the values and leaves out realm, giving back exactly the list that was
  // written, in the same order.
  EXPECT_EQ(OAuth1::parseAuthorizationHeader(header), protocol);
  // The refused inputs are the wrong scheme, an unquoted value, an unterminated quote, an empty
  // name and an invalid percent escape.
  for (const char* bad : {"Basic abc", "OAuth a=b", "OAuth a=\"b", "OAuth =\"x\"", "OAuth a=\"%zz\""})
    EXPECT_FALSE(OAuth1::parseAuthorizationHeader(bad)) << bad;
}

TEST(OAuth1Test, SignsTheVerifierOfAnAccessTokenRequest) {
  OAuth1::Credentials c{"key", "secret", "req", "reqsecret"};
  // The extra arguments are the version "1.0" and the verifier. The expected names fix the order
  // of the protocol parameters, with the verifier just before the signature.
  auto p = OAuth1::sign("POST", url("https://api.example.com/oauth/access_token"), {}, c, "n", "1", "1.0", "1234567");
  std::vector<std::string> names;
  for (auto& [name, value] : p) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"oauth_consumer_key", "oauth_token", "oauth_signature_method",
                                             "oauth_timestamp", "oauth_nonce", "oauth_version",
                                             "oauth_verifier", "oauth_signature"}));
  // The test rebuilds the signature on its own from every pair except the last, using the consumer
  // secret and token secret joined by '&' as the key.
  OAuth1::Params all(p.begin(), p.end() - 1);
  std::string base = OAuth1::signatureBaseString("POST", "https://api.example.com/oauth/access_token", all);
  EXPECT_EQ(p.back().second, OAuth1::hmacSha1Signature(base, "secret&reqsecret"));
}

TEST(OAuth1Test, TokenFromAReplyBody) {
  // fromReplyBody form-decodes each value, so %2B becomes '+' and '+' becomes a space. Key, secret
  // and verifier come from their oauth_ names, other pairs go into extra in order, and missing
  // names leave empty strings.
  auto t = OAuth1::Token::fromReplyBody("oauth_token=ab%2Bc&oauth_token_secret=s+1&user_id=42&screen_name=cam");
  EXPECT_EQ(t.key, "ab+c");
  EXPECT_EQ(t.secret, "s 1");
  EXPECT_EQ(t.verifier, "");
  EXPECT_EQ(t.extra, (OAuth1::Params{{"user_id", "42"}, {"screen_name", "cam"}}));
  auto v = OAuth1::Token::fromReplyBody("oauth_token_secret=x&oauth_verifier=7654321");
  EXPECT_EQ(v.key, "");
  EXPECT_EQ(v.secret, "x");
  EXPECT_EQ(v.verifier, "7654321");
}

TEST(RandomTest, ScriptedValuesComeFirstInOrder) {
  // Scripted values come out before any drawn value. resetForTesting discards the unused {1}
  // script, so the next two values are drawn.
  kit::Random::scriptForTesting({7, 0xffffffffu});
  EXPECT_EQ(kit::Random::uint32(), 7u);
  EXPECT_EQ(kit::Random::uint32(), 0xffffffffu);
  kit::Random::scriptForTesting({1});
  kit::Random::resetForTesting();
  // Unscripted values are drawn; two in a row being equal would be a one in 2^32 event.
  EXPECT_NE(kit::Random::uint32(), kit::Random::uint32());
}
