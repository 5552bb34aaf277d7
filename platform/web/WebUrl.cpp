/*
 * Turns link text into absolute addresses and builds form bodies. resolveUrl parses both texts
 * with Url::parse and builds the target from the reference's parts or the base's, by the standard
 * resolution cases. It normalizes each path with removeDotSegments and percent-encodes with
 * encodeLoose before printing through Url::toString. formUrlEncode and withoutFragment stand apart
 * from that path.
 */
#include "platform/web/WebUrl.h"

#include "platform/foundation/Url.h"

namespace kit {

namespace {

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view path) {
  // Kept segments in order: "." is dropped and ".." pops the last kept one, never past the root,
  // so "/a/b/../c" gives "/a/c".
  std::vector<std::string> out;
  bool absolute = !path.empty() && path.front() == '/';
  bool trailingSlash = false;
  size_t i = absolute ? 1 : 0;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(i, end - i);
    bool last = end == path.size();
    if (segment == "..") {
      if (!out.empty()) out.pop_back();
      trailingSlash = true;
    } else if (segment == ".") {
      trailingSlash = true;
    } else {
      out.emplace_back(segment);
      trailingSlash = false;
    }
    if (last) break;
    i = end + 1;
  }
  std::string result = absolute ? "/" : "";
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) result += "/";
    result += out[k];
  }
  // trailingSlash reflects only the last segment: "/a/b/.." ends as "/a/", while an ordinary
  // segment after a dot clears it again.
  if (trailingSlash && !out.empty()) result += "/";
  return result;
}

// Leaves "%" escapes and every printable ASCII byte alone.
std::string encodeLoose(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Controls, space, DEL and each byte of 0x80 and above become %XX, so a space gives "%20"; "%"
    // itself passes, so escapes already there are not doubled.
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string trimmed(std::string_view text) {
  std::string out;
  // Tabs, CR and LF are removed anywhere in the text, not only at its ends; only spaces are
  // trimmed from the ends, so " a\nb " gives "ab".
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = out.find_last_not_of(' ');
  return out.substr(b, e - b + 1);
}

}  // namespace

std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference) {
  auto ref = Url::parse(trimmed(reference));
  if (!ref) return std::nullopt;
  Url target;
  // A reference with its own scheme is taken whole; its dot segments are removed only when it has
  // an authority.
  if (!ref->scheme.empty()) {
    target = *ref;
    if (target.hasAuthority) target.path = removeDotSegments(target.path);
  } else {
    auto b = Url::parse(base);
    // A relative reference needs a base that parses and has a scheme; otherwise there is no
    // result.
    if (!b || b->scheme.empty()) return std::nullopt;
    target.scheme = b->scheme;
    if (ref->hasAuthority) {
      target.hasAuthority = true;
      target.user = ref->user;
      target.host = ref->host;
      target.port = ref->port;
      target.path = removeDotSegments(ref->path);
      target.query = ref->query;
    } else {
      target.hasAuthority = b->hasAuthority;
      target.user = b->user;
      target.host = b->host;
      target.port = b->port;
      if (ref->path.empty()) {
        // An empty reference path keeps the base's path, and also its query unless the reference
        // brings one.
        target.path = b->path;
        target.query = ref->query ? ref->query : b->query;
      } else {
        std::string merged;
        if (ref->path.front() == '/') {
          merged = ref->path;
        } else if (b->hasAuthority && b->path.empty()) {
          merged = "/" + ref->path;
        } else {
          // A relative path replaces the base's last segment: base "/a/b" with "c/../d" merges to
          // "/a/c/../d", which normalizes to "/a/d".
          auto slash = b->path.rfind('/');
          merged = (slash == std::string::npos ? std::string() : b->path.substr(0, slash + 1)) + ref->path;
        }
        target.path = removeDotSegments(merged);
        target.query = ref->query;
      }
    }
    // The fragment always comes from the reference, never from the base.
    target.fragment = ref->fragment;
  }
  if (target.isHttp() && target.path.empty()) target.path = "/";
  target.path = encodeLoose(target.path);
  if (target.query) target.query = encodeLoose(*target.query);
  if (target.fragment) target.fragment = encodeLoose(*target.fragment);
  return target.toString();
}

std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  auto encode = [](const std::string& text) {
    std::string out;
    for (char c : percentEncode(text, "*")) out += c;
    // Spaces travel as "+" in form bodies.
    std::string result;
    // Each "%20" in the encoded text becomes "+", so a value "a b" travels as "a+b".
    for (size_t i = 0; i < out.size(); ++i) {
      if (out.compare(i, 3, "%20") == 0) {
        result += '+';
        i += 2;
      } else {
        result += out[i];
      }
    }
    return result;
  };
  std::string body;
  // Pairs are joined with "&" in their given order, duplicates included; no fields gives an empty
  // body.
  for (auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += encode(name) + "=" + encode(value);
  }
  return body;
}

std::string withoutFragment(std::string_view address) {
  // find gives npos when there is no "#", and substr then keeps the whole text.
  return std::string(address.substr(0, address.find('#')));
}

}  // namespace kit
