/*
 * Parses Set-Cookie values into Cookie records and keeps them in one vector, oldest first, behind
 * the store's mutex. Writes pass from setCookiesFromHeaders through parseSetCookie to setCookie,
 * which replaces a cookie of the same name, domain and path, drops expired ones and applies the
 * per-site and store-wide limits. Reads filter with Cookie::matches in cookiesForUrl, which
 * cookieHeaderForUrl turns into a header. Expired cookies are purged lazily on each write and
 * read.
 */
#include "platform/foundation/Cookie.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <libpsl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/foundation/PublicSuffixList.h"
#include "platform/foundation/RunLoop.h"

namespace kit {

namespace {

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool isIpAddress(std::string host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Without a list every domain counts as a public suffix, so a Domain attribute is then kept only
// when it equals the host.
bool isPublicSuffix(const std::string& domain) {
  const psl_ctx_t* list = publicSuffixList();
  return !list || psl_is_public_suffix(list, domain.c_str());
}

// The site a domain belongs to (its registrable domain), for the per-site cookie limit.
std::string siteOf(const std::string& domain) {
  // An address is its own site; otherwise the registrable domain is used, so "a.example.co.uk"
  // gives "example.co.uk", while a suffix itself or a missing list leaves the domain unchanged.
  if (isIpAddress(domain)) return domain;
  const psl_ctx_t* list = publicSuffixList();
  const char* site = list ? psl_registrable_domain(list, domain.c_str()) : nullptr;
  return site ? std::string(site) : domain;
}

bool domainMatches(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  // An address only ever matches itself.
  return !isIpAddress(host) && host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// Cookie path "/docs" matches "/docs" and "/docs/a" but not "/docsx"; "/docs/" matches "/docs/a"
// through its trailing slash.
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (requestPath == cookiePath) return true;
  if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// The request path up to its last slash: "/a/b/c" gives "/a/b", "/a" gives "/", and an empty or
// relative path gives "/".
std::string defaultPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return "/";
  auto last = path.rfind('/');
  return last == 0 ? "/" : path.substr(0, last);
}

std::string requestPath(const Url& url) { return url.path.empty() ? "/" : url.path; }

// Identity ignores value, expiry and flags, so a new value for the same triple replaces the old
// cookie.
bool sameIdentity(const Cookie& a, const Cookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

}  // namespace

bool Cookie::matches(const Url& url) const {
  std::string host = lower(url.host);
  if (hostOnly ? host != domain : !domainMatches(host, domain)) return false;
  if (secure && url.scheme != "https") return false;
  return pathMatches(requestPath(url), path);
}

// The first segment before ';' is name=value, and without '=' or with an empty name nothing is
// returned; the cookie starts host-only on the request host with the default path.
std::optional<Cookie> Cookie::parseSetCookie(std::string_view header, const Url& url) {
  Cookie c;
  std::string host = lower(url.host);
  if (host.empty()) return std::nullopt;
  auto semi = header.find(';');
  std::string_view pair = header.substr(0, semi);
  auto eq = pair.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  c.name = trim(pair.substr(0, eq));
  c.value = trim(pair.substr(eq + 1));
  if (c.name.empty()) return std::nullopt;
  c.domain = host;
  c.path = defaultPath(url.path);

  std::optional<double> maxAge, expires;
  while (semi != std::string_view::npos) {
    // Each further segment is one attribute: unknown ones are ignored, and one without '=' gets an
    // empty value.
    header = header.substr(semi + 1);
    semi = header.find(';');
    std::string_view attr = header.substr(0, semi);
    auto aeq = attr.find('=');
    std::string key = lower(trim(attr.substr(0, aeq)));
    std::string val = aeq == std::string_view::npos ? "" : trim(attr.substr(aeq + 1));
    if (key == "domain" && !val.empty()) {
      std::string d = lower(val);
      // ".Example.com" becomes "example.com", which the request host must equal or end with after
      // a dot.
      if (d[0] == '.') d.erase(0, 1);
      if (d.empty() || !domainMatches(host, d)) return std::nullopt;
      // A public suffix ("com", "co.uk") would reach every site under it: refused, unless
      // it is the very host, which then gets a host-only cookie.
      if (isPublicSuffix(d)) {
        if (d != host) return std::nullopt;
        continue;
      }
      c.domain = d;
      c.hostOnly = false;
    } else if (key == "path" && !val.empty() && val[0] == '/') {
      c.path = val;
    } else if (key == "max-age") {
      char* end = nullptr;
      long long secs = std::strtoll(val.c_str(), &end, 10);
      // The whole value must be an integer: "3600" at clock date 1000 gives 4600 and "10s" is
      // ignored, while "0" or a negative count lands at or before now, so setCookie deletes the
      // stored cookie.
      if (end && *end == 0 && !val.empty()) maxAge = Clock::date() + double(secs);
    } else if (key == "expires") {
      time_t t = curl_getdate(val.c_str(), nullptr);
      // curl_getdate gives -1 for a date it cannot read, and such an Expires is ignored.
      if (t != -1) expires = double(t);
    } else if (key == "secure") {
      c.secure = true;
    } else if (key == "httponly") {
      c.httpOnly = true;
    }
  }
  c.expires = maxAge ? maxAge : expires;  // Max-Age wins over Expires
  return c;
}

CookieStore& CookieStore::shared() {
  static CookieStore store;
  return store;
}

// Runs with mutex_ held by its caller; cookies_ is mutable so const readers can purge too.
void CookieStore::purgeExpiredLocked() const {
  double now = Clock::date();
  cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                [now](const Cookie& c) { return c.expires && *c.expires <= now; }),
                 cookies_.end());
}

void CookieStore::setCookie(const Cookie& cookie) {
  std::lock_guard lock(mutex_);
  // Removal comes first, so an already-expired cookie still deletes its stored twin, and a
  // replacement moves to the back as the newest.
  cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                [&](const Cookie& c) { return sameIdentity(c, cookie); }),
                 cookies_.end());
  if (cookie.expires && *cookie.expires <= Clock::date()) return;
  cookies_.push_back(cookie);
  // Over a limit, the oldest cookies go first: of the same site, then of all.
  purgeExpiredLocked();
  const std::string site = siteOf(cookie.domain);
  auto ofThisSite = [&](const Cookie& c) {
    return domainMatches(c.domain, site) && siteOf(c.domain) == site;  // cheap test first
  };
  size_t ofSite = size_t(std::count_if(cookies_.begin(), cookies_.end(), ofThisSite));
  // Erases from the front, the oldest, until the site is back at the limit; with 51 cookies of the
  // site only the first goes, and the new cookie at the back is reached last.
  for (auto it = cookies_.begin(); ofSite > kMaxCookiesPerSite && it != cookies_.end();) {
    if (ofThisSite(*it)) {
      it = cookies_.erase(it);
      --ofSite;
    } else {
      ++it;
    }
  }
  // The store-wide cap then trims the oldest overflow from the front in one erase.
  if (cookies_.size() > kMaxCookies)
    cookies_.erase(cookies_.begin(), cookies_.begin() + long(cookies_.size() - kMaxCookies));
}

void CookieStore::setCookiesFromHeaders(const std::vector<std::string>& values, const Url& url) {
  // Each value goes through setCookie in header order, so a later value with the same name, domain
  // and path replaces an earlier one.
  for (auto& v : values)
    if (auto c = Cookie::parseSetCookie(v, url)) setCookie(*c);
}

std::vector<Cookie> CookieStore::cookiesForUrl(const Url& url) const {
  std::lock_guard lock(mutex_);
  purgeExpiredLocked();
  std::vector<Cookie> out;
  for (auto& c : cookies_)
    if (c.matches(url)) out.push_back(c);
  // Stable, so cookies with paths of equal length keep store order, oldest first.
  std::stable_sort(out.begin(), out.end(),
                   [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
  return out;
}

std::string CookieStore::cookieHeaderForUrl(const Url& url, std::string_view given) const {
  std::string out;
  auto append = [&out](std::string_view pair) {
    if (!out.empty()) out += "; ";
    out += pair;
  };
  // The names already sent: a caller's cookie goes only under a name not sent yet, so the
  // stored value wins a clash and the caller's first of a name its header repeats goes.
  std::set<std::string> sent;
  // Example: stored a=1 with given "a=9; b=2; b=3" gives "a=1; b=2".
  for (auto& c : cookiesForUrl(url)) {
    append(c.name + "=" + c.value);
    sent.insert(c.name);
  }
  while (!given.empty()) {
    size_t end = std::min(given.find(';'), given.size());
    std::string pair = trim(given.substr(0, end));
    given.remove_prefix(std::min(end + 1, given.size()));
    if (pair.empty()) continue;
    // The name is the trimmed text before '=', or the whole pair when it has none.
    if (sent.insert(trim(std::string_view(pair).substr(0, pair.find('=')))).second) append(pair);
  }
  return out;
}

std::vector<Cookie> CookieStore::allCookies() const {
  std::lock_guard lock(mutex_);
  purgeExpiredLocked();
  return cookies_;
}

void CookieStore::deleteCookie(const Cookie& cookie) {
  deleteCookies([&](const Cookie& c) { return sameIdentity(c, cookie); });
}

size_t CookieStore::deleteCookies(const std::function<bool(const Cookie&)>& predicate) {
  std::lock_guard lock(mutex_);
  size_t before = cookies_.size();
  cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(), predicate), cookies_.end());
  return before - cookies_.size();
}

void CookieStore::removeAll() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

}  // namespace kit
