#include "tests/fakes/twitter/FakeTwitter.h"

#include "platform/foundation/OAuth1.h"

namespace kit_test {

namespace {

Reply html(const std::string& body) { return Reply::ok(body, "text/html; charset=utf-8"); }

}  // namespace

FakeTwitter::FakeTwitter(Account account) : account_(std::move(account)), shownPin_(account_.pin) {
  server_.takeOverHost(account_.host);
  server_.setHandler([this](const RecordedRequest& r) { return handle(r); });
}

void FakeTwitter::setPinInCode(bool inCode) {
  std::lock_guard lock(mutex_);
  pinInCode_ = inCode;
}

void FakeTwitter::setShownPin(std::string pin) {
  std::lock_guard lock(mutex_);
  shownPin_ = std::move(pin);
}

std::vector<TwitterTokenCall> FakeTwitter::tokenCalls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::optional<Reply> FakeTwitter::handle(const RecordedRequest& request) {
  if (request.path == "/oauth/request_token" && request.method == "POST")
    return tokenRequest(request, "request_token");
  if (request.path == "/oauth/access_token" && request.method == "POST")
    return tokenRequest(request, "access_token");
  if (request.path == "/oauth/authorize" && request.method == "GET") {
    if (request.queryValue("oauth_token") != account_.requestToken)
      return Reply::withStatus(401, "Invalid request token.");
    return html(
        "<html><head><title>Authorize QV Camera</title></head><body>"
        "<h2>Authorize QV Camera to use your account?</h2>"
        "<p>This application will be able to post photos for you.</p>"
        "<form method=\"post\" action=\"/oauth/authorize\">"
        "<input type=\"hidden\" name=\"oauth_token\" value=\"" + account_.requestToken + "\">"
        "<input type=\"submit\" id=\"allow\" name=\"allow\" value=\"Authorize app\">"
        "<input type=\"submit\" id=\"deny\" name=\"deny\" value=\"Cancel\">"
        "</form></body></html>");
  }
  if (request.path == "/oauth/authorize" && request.method == "POST") {
    std::lock_guard lock(mutex_);
    std::string pin = pinInCode_ ? "<div id=\"oauth_pin\"> <p>Your PIN:</p> <code>" + shownPin_ + "</code> </div>"
                                 : "<div id=\"oauth-pin\">\n  " + shownPin_ + "\n</div>";
    return html("<html><head><title>Authorized</title></head><body>"
                "<p>You've granted access to QV Camera. Next, return to the program and enter this PIN:</p>" +
                pin + "</body></html>");
  }
  return Reply::withStatus(404, "Not found");
}

std::string FakeTwitter::check(const RecordedRequest& request, const std::string& endpoint,
                               kit::HttpHeaders& oauth) {
  auto header = request.header("Authorization");
  if (!header) return "no Authorization header";
  auto protocol = kit::OAuth1::parseAuthorizationHeader(*header);
  if (!protocol) return "malformed Authorization header";
  oauth = *protocol;
  auto value = [&](const std::string& name) -> std::optional<std::string> {
    for (auto& [n, v] : *protocol)
      if (n == name) return v;
    return std::nullopt;
  };
  kit::OAuth1::Params params;
  std::string signature;
  for (auto& [n, v] : *protocol) {
    if (n == "oauth_signature") signature = v;
    else params.emplace_back(n, v);
  }
  for (auto& item : request.queryItems()) params.emplace_back(item.name, item.value);
  auto type = request.header("Content-Type");
  if (type && type->find("application/x-www-form-urlencoded") != std::string::npos)
    for (auto& item : request.formItems()) params.emplace_back(item.name, item.value);

  if (value("oauth_consumer_key") != account_.consumerKey) return "unknown consumer";
  if (value("oauth_signature_method") != "HMAC-SHA1") return "signature method";
  auto nonce = value("oauth_nonce");
  if (!nonce || nonce->empty() || !value("oauth_timestamp")) return "no nonce or timestamp";
  if (auto version = value("oauth_version"); version && *version != "1.0") return "version";
  std::string tokenSecret;
  if (endpoint == "access_token") {
    if (value("oauth_token") != account_.requestToken) return "wrong request token";
    tokenSecret = account_.requestSecret;
  } else if (value("oauth_token")) {
    return "a token on the request-token request";
  }
  std::string url = "https://" + request.header("Host").value_or(account_.host) + request.path;
  std::string base = kit::OAuth1::signatureBaseString(request.method, url, params);
  std::string expected =
      kit::OAuth1::hmacSha1Signature(base, kit::OAuth1::signingKey(account_.consumerSecret, tokenSecret));
  if (signature != expected) return "wrong signature";
  {
    std::lock_guard lock(mutex_);
    if (!nonces_.insert(*nonce).second) return "nonce seen before";
  }
  if (endpoint == "access_token" && value("oauth_verifier") != account_.pin) return "wrong verifier";
  return {};
}

Reply FakeTwitter::tokenRequest(const RecordedRequest& request, const std::string& endpoint) {
  TwitterTokenCall call{request, endpoint, {}, {}};
  call.failure = check(request, endpoint, call.oauth);
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  if (!call.failure.empty()) return Reply::withStatus(401, "Failed to validate oauth signature and token");
  if (endpoint == "request_token")
    return Reply::ok("oauth_token=" + account_.requestToken + "&oauth_token_secret=" + account_.requestSecret +
                     "&oauth_callback_confirmed=true");
  return Reply::ok("oauth_token=" + account_.accessToken + "&oauth_token_secret=" + account_.accessSecret +
                   "&user_id=42&screen_name=" + account_.screenName);
}

}  // namespace kit_test
