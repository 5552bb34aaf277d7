/*
 * Tests CookieStore::shared() and Cookie::parseSetCookie. It covers which stored cookies
 * cookieHeaderForUrl sends by host, Domain, Path and Secure, which Set-Cookie values are refused,
 * and how a caller's own Cookie header is merged in. It also covers expiry against the test clock
 * moved by advance(), and the per-site and whole-store caps. All cases share one process-wide
 * store, which TearDown empties so that no case sees another's cookies.
 */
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
  // Every literal passed here must parse, since the optional is dereferenced without a check.
  static Url url(const char* text) { return *Url::parse(text); }
  std::string header(const char* u) { return store.cookieHeaderForUrl(url(u)); }
  CookieStore& store = CookieStore::shared();
};

TEST_F(CookieTest, DomainPathAndSecureDecideWhereACookieGoes) {
  auto from = url("https://login.example.test/auth/start");
  store.setCookiesFromHeaders({"host=1", "dom=2; Domain=.example.test; Path=/", "sec=3; Secure; Path=/",
                               "deep=4; Path=/auth"},
                              from);
  // host=1 takes its default path /auth from /auth/start, so it and deep=4 (path /auth) come
  // before the path "/" cookies, which follow in the order they were set.
  EXPECT_EQ(header("https://login.example.test/auth/x"), "host=1; deep=4; dom=2; sec=3");
  // Over http the Secure cookie is left out, and the two /auth cookies do not match "/".
  EXPECT_EQ(header("http://login.example.test/"), "dom=2");
  // Only dom=2 carries a Domain, so it alone reaches a sibling host; the others are host-only.
  EXPECT_EQ(header("https://www.example.test/auth"), "dom=2");
  // "/authority" does not match path "/auth", because the match must end at a "/" boundary.
  EXPECT_EQ(header("https://login.example.test/authority"), "dom=2; sec=3");
  EXPECT_EQ(header("https://other.test/"), "");
}

TEST_F(CookieTest, ForeignDomainAndMalformedValuesAreRefused) {
  auto from = url("http://a.example.test/");
  EXPECT_FALSE(Cookie::parseSetCookie("x=1; Domain=other.test", from));
  EXPECT_FALSE(Cookie::parseSetCookie("x=1; Domain=b.a.example.test", from));
  // Public suffixes would reach every site under them; an address matches only itself.
  EXPECT_FALSE(Cookie::parseSetCookie("x=1; Domain=com", url("http://www.shop.com/")));
  EXPECT_FALSE(Cookie::parseSetCookie("x=1; Domain=.co.uk", url("http://www.shop.co.uk/")));
  EXPECT_FALSE(Cookie::parseSetCookie("x=1; Domain=test", from));
  EXPECT_FALSE(Cookie::parseSetCookie("x=1; Domain=0.0.1", url("http://127.0.0.1/")));
  EXPECT_TRUE(Cookie::parseSetCookie("x=1; Domain=shop.co.uk", url("http://www.shop.co.uk/")));
  // A Domain equal to the request host is accepted even when it is a public suffix, but the cookie
  // becomes host-only.
  auto self = Cookie::parseSetCookie("x=1; Domain=co.uk", url("http://co.uk/"));
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->hostOnly);
  store.setCookie(*self);
  EXPECT_EQ(header("http://www.co.uk/"), "");
  EXPECT_EQ(header("http://co.uk/"), "x=1");
  // Even when placed in the store directly, a domain cookie whose domain is part of an address is
  // never sent to that address.
  Cookie byAddress{"a", "1", "0.0.1", "/", {}, false, false, false};
  store.setCookie(byAddress);
  EXPECT_EQ(header("http://127.0.0.1/"), "");
  EXPECT_FALSE(Cookie::parseSetCookie("novalue", from));
  EXPECT_FALSE(Cookie::parseSetCookie("=1", from));
}

// A caller's own Cookie header goes with the stored cookies, each name once, the stored
// value winning: names are told apart as the server reads them, spaces around them aside.
TEST_F(CookieTest, ACallersCookieHeaderGoesWithTheStoredOnesEachNameOnce) {
  store.setCookiesFromHeaders({"b=stored"}, url("http://a.example.test/"));
  // The stored b wins over the caller's. Of the caller's names, each is kept once, first
  // occurrence first, with spaces trimmed and empty pieces dropped; a bare name such as flag
  // counts as a name.
  struct Case {
    const char* given;
    const char* sent;
  } cases[] = {
      {"", "b=stored"},
      {"a=1; b=2", "b=stored; a=1"},
      {" b =2;;a=x=y ; flag", "b=stored; a=x=y; flag"},
      {"a=1; z=1; z=3", "b=stored; a=1; z=1"},
      {"z=1; b=2; z =3; flag; flag=on", "b=stored; z=1; flag"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(store.cookieHeaderForUrl(url("http://a.example.test/"), c.given), c.sent);
  }
  // With nothing stored for the host, only the caller's duplicates go: the later a=3 is dropped.
  EXPECT_EQ(store.cookieHeaderForUrl(url("http://other.test/"), "a=1; b=2; a=3"), "a=1; b=2");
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
  // Replacing session=1 makes session=2 the newest, so it now follows dated=1.
  EXPECT_EQ(header("http://a.example.test/"), "dated=1; session=2");
  // Max-Age=0 removes the cookie that has the same identity.
  store.setCookiesFromHeaders({"dated=0; Max-Age=0"}, from);
  EXPECT_EQ(header("http://a.example.test/"), "session=2");
  // deleteCookies returns how many it removed; session=2 is the only session-only cookie left.
  EXPECT_EQ(store.deleteCookies([](const Cookie& c) { return c.isSessionOnly(); }), 1u);
  EXPECT_TRUE(store.allCookies().empty());
}

}  // namespace

namespace {

TEST_F(CookieTest, ASiteAndTheWholeStoreKeepOnlyTheirNewestCookies) {
  // kMaxCookiesPerSite + 5 cookies, all with Domain one.example.test and set from three hosts,
  // count against one site, so the five oldest (c0 to c4) are evicted.
  for (size_t i = 0; i < CookieStore::kMaxCookiesPerSite + 5; ++i) {
    std::string host = "h" + std::to_string(i % 3) + ".one.example.test";
    store.setCookiesFromHeaders({"c" + std::to_string(i) + "=1; Domain=one.example.test"},
                                url(("http://" + host + "/").c_str()));
  }
  store.setCookiesFromHeaders({"other=1"}, url("http://two.other.test/"));
  auto all = store.allCookies();
  ASSERT_EQ(all.size(), CookieStore::kMaxCookiesPerSite + 1);
  EXPECT_EQ(all.front().name, "c5");  // the five oldest went
  EXPECT_EQ(all.back().name, "other");

  // Adding kMaxCookies cookies, each for a different site, fills the whole store. The front is
  // s0.test, so every older cookie, from both earlier sites, went first.
  for (size_t i = 0; i < CookieStore::kMaxCookies; ++i)
    store.setCookie(Cookie{"n", "1", "s" + std::to_string(i) + ".test", "/", {}, false, false, true});
  all = store.allCookies();
  EXPECT_EQ(all.size(), CookieStore::kMaxCookies);
  EXPECT_EQ(all.front().domain, "s0.test");
}

}  // namespace
