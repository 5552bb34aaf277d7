/*
 * Checks Url::parse against a table of addresses split into their parts, that malformed
 * authorities are refused, and that each parsed address parses back to itself from toString. It
 * then checks how query and fragment items are decoded, and how the percent-encoding helpers
 * behave.
 */
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

using kit::QueryItem;
using kit::Url;

TEST(UrlTest, SplitsAddressesIntoTheirParts) {
  struct Case {
    std::string text, scheme, host;
    int port;
    std::string path;
    std::optional<std::string> query, fragment;
  };
  std::vector<Case> cases = {
      {"http://log.example.test:10000/CamLog", "http", "log.example.test", 10000, "/CamLog", {}, {}},
      {"HTTPS://Example.test/a/b?x=1#top", "https", "Example.test", -1, "/a/b", "x=1", "top"},
      {"http://[::1]:8080/", "http", "::1", 8080, "/", {}, {}},
      {"http://host?q", "http", "host", -1, "", "q", {}},
      {"yomi123://response_from_yomi?data=a+b/c==", "yomi123", "response_from_yomi", -1, "", "data=a+b/c==", {}},
      {"mailto:someone@example.test", "mailto", "", -1, "someone@example.test", {}, {}},
      {"/relative/path?x", "", "", -1, "/relative/path", "x", {}},
      {"fb123://authorize#access_token=t%2B1&expires_in=0", "fb123", "authorize", -1, "", {}, "access_token=t%2B1&expires_in=0"},
  };
  for (auto& c : cases) {
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_EQ(url->query, c.query) << c.text;
    EXPECT_EQ(url->fragment, c.fragment) << c.text;
    EXPECT_EQ(Url::parse(url->toString()), url) << c.text;
  }
}

TEST(UrlTest, RejectsMalformedAuthorities) {
  // These are refused: a port above 65535 or with letters in it, an empty host, a host with a
  // space, and unbalanced brackets.
  for (const char* bad : {"http://host:99999/", "http://host:12a/", "http://", "http://bad host/",
                          "http://[::1/", "//]::", "//a]b", "//[[]", "http://[::1]]/"})
    EXPECT_FALSE(Url::parse(bad)) << bad;
  // Whatever parses gives its own text back.
  for (const char* good : {"//a:b:80", "http://[::1]:8080/x?q#f", "//[host]", "//u@h@x:1"}) {
    auto url = Url::parse(good);
    ASSERT_TRUE(url) << good;
    EXPECT_EQ(Url::parse(url->toString()), url) << good;
  }
}

TEST(UrlTest, QueryKeepsBase64ValuesAndDecodesEscapes) {
  auto url = Url::parse("app://x?data=QUJD+/de==&name=%E4%BD%A0%20b&flag&&empty=");
  ASSERT_TRUE(url);
  // The third field tells whether an '=' was present. "flag" has none and "empty=" has one with an
  // empty value, while the empty pair between "&&" gives no item; '+' stays '+' in query values.
  std::vector<QueryItem> expected = {
      {"data", "QUJD+/de==", true}, {"name", "\xE4\xBD\xA0 b", true}, {"flag", "", false}, {"empty", "", true}};
  EXPECT_EQ(url->queryItems(), expected);
  EXPECT_EQ(url->queryValue("data"), "QUJD+/de==");
  EXPECT_FALSE(url->queryValue("missing"));
  EXPECT_EQ(Url::parse("x://y#access_token=t%2B1&expires_in=5")->fragmentItems()[0].value, "t+1");
}

TEST(UrlTest, PercentEncodingRoundTripsAndToleratesBrokenEscapes) {
  EXPECT_EQ(kit::percentEncode("a b+c/d=é~"), "a%20b%2Bc%2Fd%3D%C3%A9~");
  // The second argument lists characters left unescaped.
  EXPECT_EQ(kit::percentEncode("a/b c", "/"), "a/b%20c");
  EXPECT_EQ(kit::percentDecode("a%20b%2bc"), "a b+c");
  EXPECT_EQ(kit::percentDecode("100%", false), "100%");
  // Invalid or cut-off escapes are kept as written.
  EXPECT_EQ(kit::percentDecode("%zz%4"), "%zz%4");
  // With true, '+' decodes to a space.
  EXPECT_EQ(kit::percentDecode("a+b", true), "a b");
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  // Every byte value from 0 to 255 survives encoding then decoding.
  EXPECT_EQ(kit::percentDecode(kit::percentEncode(all)), all);
  EXPECT_EQ(kit::buildQuery({{"k y", "v&=", true}, {"f", "", false}}), "k%20y=v%26%3D&f");
}
