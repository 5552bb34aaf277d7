#include "platform/foundation/Cookie.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

using kit::Cookie;
using kit::CookieStore;
using kit::Url;

namespace {

class CookieTest : public kit_test::KitTest {
 protected:
  void TearDown() override {
    store.removeAll();
    KitTest::TearDown();
  }
  static Url url(const char* text) { return *Url::parse(text); }
  std::string header(const char* u) { return store.cookieHeaderForUrl(url(u)); }
  CookieStore& store = CookieStore::shared();
};

TEST_F(CookieTest, DomainPathAndSecureDecideWhereACookieGoes) {
  auto from = url("https://login.example.test/auth/start");
  store.setCookiesFromHeaders({"host=1", "dom=2; Domain=.example.test; Path=/", "sec=3; Secure; Path=/",
                               "deep=4; Path=/auth"},
                              from);
  EXPECT_EQ(header("https://login.example.test/auth/x"), "host=1; deep=4; dom=2; sec=3");
  EXPECT_EQ(header("http://login.example.test/"), "dom=2");
  EXPECT_EQ(header("https://www.example.test/auth"), "dom=2");
  EXPECT_EQ(header("https://login.example.test/authority"), "dom=2; sec=3");
  EXPECT_EQ(header("https://other.test/"), "");
}

TEST_F(CookieTest, ForeignDomainAndMalformedValuesAreRefused) {
  auto from = url("http://a.example.test/");
  EXPECT_FALSE(Cookie::parseSetCookie("x=1; Domain=other.test", from));
  EXPECT_FALSE(Cookie::parseSetCookie("x=1; Domain=b.a.example.test", from));
  EXPECT_FALSE(Cookie::parseSetCookie("novalue", from));
  EXPECT_FALSE(Cookie::parseSetCookie("=1", from));
}

TEST_F(CookieTest, ExpiryFollowsTheClockAndReplacesByIdentity) {
  auto from = url("http://a.example.test/");
  store.setCookiesFromHeaders({"short=1; Max-Age=60", "session=1",
                               "dated=1; Expires=Thu, 01 Jan 2099 00:00:00 GMT"},
                              from);
  EXPECT_EQ(store.allCookies().size(), 3u);
  advance(61);
  EXPECT_EQ(header("http://a.example.test/"), "session=1; dated=1");
  store.setCookiesFromHeaders({"session=2"}, from);
  EXPECT_EQ(header("http://a.example.test/"), "dated=1; session=2");
  store.setCookiesFromHeaders({"dated=0; Max-Age=0"}, from);
  EXPECT_EQ(header("http://a.example.test/"), "session=2");
  EXPECT_EQ(store.deleteCookies([](const Cookie& c) { return c.isSessionOnly(); }), 1u);
  EXPECT_TRUE(store.allCookies().empty());
}

}  // namespace
