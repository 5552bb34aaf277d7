/*
 * Reads the client's deployment settings from the bundle's Info strings and supplies the text
 * helpers the microblog client uses to build and read addresses, plus one alert. Each function is
 * static and keeps no state of its own, so they can be called in any order. generateUrlWithType is
 * the gate that later code uses to accept only http(s) addresses. getQueryDict and
 * URLEncodedString are the read and write halves of form-style query text.
 */
#include "app/harlune/OpenSdkBase.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"

namespace {

// Tag given to every alert from showMessageBox.
constexpr int kMessageBoxTag = 101;

// Alerts of the client need an answer from nobody.
class IgnoringAlertDelegate : public kit::ModalPanelDelegate {};

// Lower-cases byte by byte through unsigned char, so bytes above 127 are passed to tolower without
// a negative value.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips only space, tab, CR and LF from both ends. For example, "  a b\n" gives "a b"; all-blank
// text gives "".
std::string trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

std::string OpenSdkBase::getAppKey() { return kit::Bundle::infoString(kAppKeyKey); }
std::string OpenSdkBase::getAppSecret() { return kit::Bundle::infoString(kAppSecretKey); }
std::string OpenSdkBase::getRedirectUri() { return kit::Bundle::infoString(kRedirectUriKey); }
std::string OpenSdkBase::getOpenHost() { return kit::Bundle::infoString(kOpenHostKey); }
std::string OpenSdkBase::getOauth2BaseUrl() {
  return "https://" + getOpenHost() + "/cgi-bin/oauth2/";
}
std::string OpenSdkBase::getOfficialAccount() {
  return kit::Bundle::infoString(kOfficialAccountKey);
}

// The first match wins. For text "x?token=ab%20c&y=1" and needle "token=", the value is "ab c".
std::optional<std::string> OpenSdkBase::getStringFromUrlNeedle(std::string_view text,
                                                               std::string_view needle) {
  size_t at = text.find(needle);
  // An empty needle would match at 0 and return the whole text, so it is refused here.
  if (needle.empty() || at == std::string_view::npos) return std::nullopt;
  auto rest = text.substr(at + needle.size());
  return kit::percentDecodeUtf8(rest.substr(0, rest.find('&')));
}

// The third argument is ignored, so GET and POST addresses are built alike.
std::string OpenSdkBase::generateURLParamsHttpMethod(const std::string& base,
                                                     const kit::Value::Dictionary& params,
                                                     const std::string& /*httpMethod*/) {
  auto parsed = kit::Url::parse(base);
  bool hasQuery = parsed ? parsed->query.has_value() : base.find('?') != std::string::npos;
  std::string pairs;
  for (const auto& [name, value] : params) {
    std::string text;
    if (value.isString()) {
      text = *value.string();
    } else if (value.isInt() || value.isBool()) {
      // Bools go through toInt, so true is written as "1".
      text = std::to_string(value.toInt());
    } else if (value.isReal()) {
      // std::to_string writes six decimals, so 1.5 becomes "1.500000".
      text = std::to_string(value.toDouble());
    } else {
      continue;  // images, bytes and containers stay out of addresses
    }
    if (!pairs.empty()) pairs += '&';
    pairs += name + "=" + URLEncodedString(text);
  }
  return base + (hasQuery ? "&" : "?") + pairs;
}

void OpenSdkBase::showMessageBox(const std::string& message) {
  // Static so it outlives the call: the alert keeps only a pointer to it.
  static IgnoringAlertDelegate ignoring;
  auto alert = kit::AlertView::make("提示", message, &ignoring, "确定", {});
  alert->setTag(kMessageBoxTag);
  alert->show();
}

std::string OpenSdkBase::URLEncodedString(std::string_view text) { return kit::percentEncode(text); }

std::string OpenSdkBase::base64EncodedString(const kit::Data& bytes) {
  return kit::Crypto::base64Encode(bytes);
}

// For "a=1&b=x%20y&c=1=2&d", the result is {a: "1", b: "x y"}. c has two '=' and d has none, so
// both are dropped.
std::map<std::string, std::string> OpenSdkBase::getQueryDict(std::string_view query) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  // Uses <= so the last piece after the final '&' is still read. Empty text makes one empty,
  // skipped piece.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    auto piece = query.substr(start, end - start);
    size_t eq = piece.find('=');
    if (eq != std::string_view::npos && piece.find('=', eq + 1) == std::string_view::npos) {
      if (auto value = kit::percentDecodeUtf8(piece.substr(eq + 1))) {
        out[std::string(piece.substr(0, eq))] = *value;
      }
    }
    start = end + 1;
  }
  return out;
}

std::optional<kit::Url> OpenSdkBase::generateUrlWithType(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string t = trimmed(*text);
  if (t.empty()) return std::nullopt;
  size_t sep = t.find("://");
  if (sep == std::string::npos) return kit::Url::parse("http://" + t);
  std::string scheme = lower(t.substr(0, sep));
  if (scheme != "http" && scheme != "https") {
    KIT_LOGE("error:this is not a url scheme");
    return std::nullopt;
  }
  return kit::Url::parse(t);
}
