// Cookies: one shared store that the HTTP client reads and fills and that web pages
// share. Cookies follow the usual rules: host-only or domain cookies, path prefix
// matching, Secure only over https, expiry by the clock's date (a cookie without
// Expires/Max-Age lives for the session). A Domain attribute must be the host or a
// domain above it that is not a public suffix (the system's public-suffix list); an
// address host only ever matches itself.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Url.h"

namespace kit {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // lower-case, without a leading dot
  std::string path = "/";
  std::optional<double> expires;  // seconds since 1970; none for a session cookie
  bool secure = false;
  bool httpOnly = false;
  bool hostOnly = true;  // sent to `domain` only, not to its subdomains

  bool isSessionOnly() const { return !expires.has_value(); }
  bool matches(const Url& url) const;

  // Parses one Set-Cookie header value received from `url`. Gives nothing for a malformed
  // value or a Domain attribute that `url`'s host does not belong to.
  static std::optional<Cookie> parseSetCookie(std::string_view header, const Url& url);
};

class CookieStore {
 public:
  // Beyond these the oldest cookies are dropped: of one site (a registrable domain and
  // everything under it), and of the whole store.
  static constexpr size_t kMaxCookiesPerSite = 50;
  static constexpr size_t kMaxCookies = 3000;

  static CookieStore& shared();

  // Adds or replaces (same name, domain and path). An already-expired cookie deletes the
  // stored one instead.
  void setCookie(const Cookie& cookie);
  // Stores every valid Set-Cookie value received from `url`.
  void setCookiesFromHeaders(const std::vector<std::string>& setCookieValues, const Url& url);
  // Unexpired cookies to send to `url`, longest path first.
  std::vector<Cookie> cookiesForUrl(const Url& url) const;
  // "a=1; b=2" for the Cookie header of a request to `url`; empty when none apply. When
  // the caller gave a Cookie header of its own (`given`), the stored cookies come first,
  // then each of the caller's whose name none of them has, the first of a name the
  // caller's header repeats (a name goes once). On a name both have, the
  // stored value goes: the store holds what the server last said for this address, also
  // what a redirect of the same chain has just set, which a header written before the
  // chain began cannot know; sent instead, the caller's older value would undo the
  // server's own step (a sign-in redirect that sets the session the next page expects).
  // The same holds on every hop, the first included, so that a hop's header does not
  // depend on its place in the chain. A caller that wants its own values alone sends
  // without the store.
  std::string cookieHeaderForUrl(const Url& url, std::string_view given = {}) const;
  std::vector<Cookie> allCookies() const;
  void deleteCookie(const Cookie& cookie);
  // Deletes every cookie the predicate accepts; returns how many.
  size_t deleteCookies(const std::function<bool(const Cookie&)>& predicate);
  void removeAll();

 private:
  void purgeExpiredLocked() const;
  mutable std::mutex mutex_;
  mutable std::vector<Cookie> cookies_;
};

}  // namespace kit
