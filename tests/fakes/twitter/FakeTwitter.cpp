/*
 * Stands in for Twitter's OAuth 1.0a PIN flow and photo-posting API on a loopback server that
 * takes over the account's host and hands every request to handle. handle routes by path and
 * method to tokenRequest, postRequest or the two authorize pages. Both API paths run check, which
 * verifies the signed Authorization header through oauth_check and consumes the nonce. Nonces,
 * recorded calls, issued media ids and the PIN page settings are shared between the server thread
 * and the test thread, so they are guarded by mutex_; tests read the recorded calls as copies
 * through tokenCalls and postCalls.
 */
#include "tests/fakes/twitter/FakeTwitter.h"

#include "tests/fakes/twitter/OAuthCheck.h"

namespace kit_test {

namespace {

Reply html(const std::string& body) { return Reply::ok(body, "text/html; charset=utf-8"); }

}  // namespace

// shownPin_ can copy account_.pin here because account_ is declared first; server_ is declared
// last, so every member the handler reads exists before the handler is installed.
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

std::vector<TwitterPostCall> FakeTwitter::postCalls() const {
  std::lock_guard lock(mutex_);
  return posts_;
}

void FakeTwitter::setPostReply(std::optional<Reply> reply) {
  std::lock_guard lock(mutex_);
  postReply_ = std::move(reply);
}

Reply FakeTwitter::invalidTokenReply() {
  return Reply::json(R"({"errors":[{"code":89,"message":"Invalid or expired token."}]})", 401);
}

Reply FakeTwitter::postRequest(const RecordedRequest& request, const std::string& endpoint) {
  TwitterPostCall call{request, endpoint, {}, {}, {}, {}};
  kit::HttpHeaders oauth;
  // The OAuth parameters collected here are dropped; a post call keeps only the failure text. A
  // multipart upload body is not part of the signature, so only the header and the query are
  // verified for media/upload.
  call.failure = check(request, endpoint, oauth);
  if (endpoint == "media/upload") {
    FormFields fields = request.formFields("media");
    if (fields.file) call.media = *fields.file;
    else if (call.failure.empty()) call.failure = "no media part";
  } else {
    FormFields fields = request.formFields("");
    call.status = fields.text["status"];
    call.mediaIds = fields.text["media_ids"];
  }
  std::lock_guard lock(mutex_);
  // mediaIds_ holds only ids issued by earlier successful uploads, so the lookup happens under the
  // lock. The whole media_ids value must equal one issued id.
  if (call.failure.empty() && endpoint == "statuses/update" && !call.mediaIds.empty() &&
      !mediaIds_.count(call.mediaIds))
    call.failure = "unknown media id";
  // Every post is recorded, refused or not, before the reply is chosen.
  posts_.push_back(call);
  if (!call.failure.empty()) {
    // Media problems get Twitter's validation error (400, code 324); every other refusal gets the
    // authentication error (401, code 32).
    if (call.failure == "no media part" || call.failure == "unknown media id")
      return Reply::json(R"({"errors":[{"code":324,"message":"The validation of media ids failed."}]})", 400);
    return Reply::json(R"({"errors":[{"code":32,"message":"Could not authenticate you."}]})", 401);
  }
  // The override skips issuing an id, so a later statuses/update naming that upload is refused
  // with "unknown media id".
  if (postReply_) return *postReply_;
  if (endpoint == "media/upload") {
    // Ids count up from nextMediaId_'s initial value; the first upload gets 710511363345354753,
    // the next 710511363345354754. Each id appears in the JSON both as a number and as a string.
    std::string id = std::to_string(nextMediaId_++);
    mediaIds_.insert(id);
    return Reply::json(R"({"media_id":)" + id + R"(,"media_id_string":")" + id + R"(","size":)" +
                       std::to_string(call.media.size()) + R"(,"image":{"image_type":"image/jpeg"}})");
  }
  return Reply::json(R"({"id":1050118621198921728,"id_str":"1050118621198921728","text":)" +
                     jsonQuoted(call.status) + R"(,"user":{"screen_name":")" + account_.screenName + R"("}})");
}

std::optional<Reply> FakeTwitter::handle(const RecordedRequest& request) {
  if (request.path == "/oauth/request_token" && request.method == "POST")
    return tokenRequest(request, "request_token");
  if (request.path == "/oauth/access_token" && request.method == "POST")
    return tokenRequest(request, "access_token");
  if (request.path == "/1.1/media/upload.json" && request.method == "POST")
    return postRequest(request, "media/upload");
  if (request.path == "/1.1/statuses/update.json" && request.method == "POST")
    return postRequest(request, "statuses/update");
  // The authorize page only checks that the query names the account's request token; this request
  // is not signed.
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
    // pinInCode_ and shownPin_ can be changed from the test thread while the server thread
    // answers, hence the lock.
    std::lock_guard lock(mutex_);
    std::string pin = pinInCode_ ? "<div id=\"oauth_pin\"> <p>Your PIN:</p> <code>" + shownPin_ + "</code> </div>"
                                 : "<div id=\"oauth-pin\">\n  " + shownPin_ + "\n</div>";
    return html("<html><head><title>Authorized</title></head><body>"
                "<p>You've granted access to QV Camera. Next, return to the program and enter this PIN:</p>" +
                pin + "</body></html>");
  }
  // Any other path or method gets a 404, so handle never returns an empty optional.
  return Reply::withStatus(404, "Not found");
}

std::string FakeTwitter::check(const RecordedRequest& request, const std::string& endpoint,
                               kit::HttpHeaders& oauth) {
  auto header = request.header("Authorization");
  if (!header) return "no Authorization header";
  auto protocol = oauth_check::headerParameters(*header);
  if (!protocol) return "malformed Authorization header";
  // The parameters are copied out before any refusal, so a recorded token call shows what the
  // client sent even when it fails.
  for (auto& [n, v] : *protocol) oauth.emplace_back(n, v);
  auto value = [&](const std::string& name) -> std::optional<std::string> {
    auto it = protocol->find(name);
    return it == protocol->end() ? std::nullopt : std::optional<std::string>(it->second);
  };

  if (value("oauth_consumer_key") != account_.consumerKey) return "unknown consumer";
  auto nonce = value("oauth_nonce");
  // A nonce must be present and not empty; the timestamp only has to be present, and its value is
  // never checked.
  if (!nonce || nonce->empty() || !value("oauth_timestamp")) return "no nonce or timestamp";
  // oauth_version may be left out, but when it is present it must be "1.0".
  if (auto version = value("oauth_version"); version && *version != "1.0") return "version";
  std::string tokenSecret;
  if (endpoint == "request_token") {
    if (value("oauth_token")) return "a token on the request-token request";
    if (!value("oauth_callback")) return "no callback";
  } else if (endpoint == "access_token") {
    if (value("oauth_token") != account_.requestToken) return "wrong request token";
    tokenSecret = account_.requestSecret;
  } else {
    if (value("oauth_token") != account_.accessToken) return "wrong access token";
    tokenSecret = account_.accessSecret;
  }
  // The scheme is fixed to "https" because the client spoke https to the host; the Host header is
  // used as sent, falling back to the account's host.
  oauth_check::Received received{request.method, "https", request.header("Host").value_or(account_.host),
                                 request.path, request.query, request.header("Content-Type").value_or(""),
                                 request.bodyText(), *header};
  if (std::string why = oauth_check::verify(received, account_.consumerSecret, tokenSecret); !why.empty())
    return why;
  {
    std::lock_guard lock(mutex_);
    // The nonce is recorded only after the signature passes, so a badly signed request does not
    // use up its nonce. A repeat of any earlier accepted nonce is refused for the rest of the
    // fake's life.
    if (!nonces_.insert(*nonce).second) return "nonce seen before";
  }
  // The verifier is checked after the nonce has been consumed, so a wrong PIN attempt still uses
  // up its nonce.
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
  // A refused token call gets a plain-text 401, unlike the JSON errors of the posting API.
  if (!call.failure.empty()) return Reply::withStatus(401, "Failed to validate oauth signature and token");
  if (endpoint == "request_token")
    return Reply::ok("oauth_token=" + account_.requestToken + "&oauth_token_secret=" + account_.requestSecret +
                     "&oauth_callback_confirmed=true");
  return Reply::ok("oauth_token=" + account_.accessToken + "&oauth_token_secret=" + account_.accessSecret +
                   "&user_id=42&screen_name=" + account_.screenName);
}

}  // namespace kit_test
