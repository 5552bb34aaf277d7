/*
 * Plays the social-space login and graph endpoints on a loopback server that takes over the
 * platform host and the portal host. handle counts and answers anything addressed to the portal,
 * and it serves the login form and its redirect. Every other path is treated as a checked call:
 * check gathers the call's parameters and notes the first failed credential, then the call is
 * recorded. The reply is the error, a queued reply, the me answer or a generic success. Settings,
 * the queue and the records share mutex_ with the server thread.
 */
#include "tests/fakes/socialspace/FakeSocialSpace.h"

#include "platform/foundation/Url.h"

namespace kit_test {

namespace {

Reply json(const std::string& body) { return Reply::ok(body, "application/json"); }

}  // namespace

FakeSocialSpace::FakeSocialSpace(Account account) : account_(std::move(account)) {
  server_.takeOverHost(account_.host);
  server_.takeOverHost(account_.portal);
  server_.setHandler([this](const RecordedRequest& r) { return handle(r); });
}

void FakeSocialSpace::setLifetime(Lifetime lifetime) {
  std::lock_guard lock(mutex_);
  lifetime_ = lifetime;
}

void FakeSocialSpace::setEmptyToken(bool empty) {
  std::lock_guard lock(mutex_);
  emptyToken_ = empty;
}

void FakeSocialSpace::setPlainMe(bool plain) {
  std::lock_guard lock(mutex_);
  plainMe_ = plain;
}

void FakeSocialSpace::enqueueReply(Reply reply) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(reply));
}

std::vector<SocialSpaceCall> FakeSocialSpace::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

size_t FakeSocialSpace::portalRequests() const {
  std::lock_guard lock(mutex_);
  return portalRequests_;
}

// Reads only the request and account_, so it takes no lock. Body fields override query items of
// the same name.
SocialSpaceCall FakeSocialSpace::check(const RecordedRequest& request) const {
  SocialSpaceCall call;
  call.request = request;
  call.path = request.path;
  for (auto& item : request.queryItems()) call.params[item.name] = item.value;
  // Every field of the body, the file parts too (none is taken out as the file).
  for (auto& [name, value] : request.formFields("").text) call.params[name] = value;
  // Only the first mismatch is kept, in the order format, consumer key, token, openid; a missing
  // field counts as a mismatch.
  auto expect = [&](const char* name, const std::string& value) {
    auto it = call.params.find(name);
    if (call.authFailure.empty() && (it == call.params.end() || it->second != value))
      call.authFailure = std::string("bad ") + name;
  };
  expect("format", "json");
  expect("oauth_consumer_key", account_.appId);
  expect("access_token", account_.token);
  if (request.path != "/oauth2.0/me") expect("openid", account_.openid);
  return call;
}

std::optional<Reply> FakeSocialSpace::handle(const RecordedRequest& request) {
  std::string host = request.header("Host").value_or("");
  // Matches any host that starts with the portal name, so a Host with a port still counts. These
  // requests are counted but never recorded as calls.
  if (host.rfind(account_.portal, 0) == 0) {
    std::lock_guard lock(mutex_);
    ++portalRequests_;
    return Reply::ok("<p>portal</p>", "text/html");
  }
  if (request.path == "/oauth2.0/authorize") {
    // redirect_uri must be the bare portal host name. A failed check answers 400 and records
    // nothing.
    if (request.queryValue("client_id") != account_.appId ||
        request.queryValue("response_type") != "token" ||
        request.queryValue("redirect_uri") != account_.portal)
      return Reply::withStatus(400, "bad login request");
    return Reply::ok(
        "<html><head><title>Tessaly</title></head><body><h3>登录 Tessaly</h3>"
        "<p>授权 QV相机 访问你的相册</p>"
        "<form method=\"post\" action=\"/oauth2.0/login\">"
        "<p>帐号 <input id=\"u\" name=\"u\"></p><p>密码 <input id=\"p\" type=\"password\" name=\"p\"></p>"
        "<input id=\"go\" type=\"submit\" value=\"授权并登录\"></form></body></html>",
        "text/html; charset=utf-8");
  }
  // Any request to this path gets the redirect whatever its form fields, so the outcome depends
  // only on the settings.
  if (request.path == "/oauth2.0/login") {
    std::lock_guard lock(mutex_);
    // With emptyToken_ the fragment keeps access_token= with no value after it, and Absent adds no
    // expires_in.
    std::string location = "http://" + account_.portal + "/#access_token=" +
                           (emptyToken_ ? std::string() : kit::percentEncode(account_.token));
    if (lifetime_ == Lifetime::Seconds) location += "&expires_in=7776000";
    if (lifetime_ == Lifetime::Zero) location += "&expires_in=0";
    return Reply::withStatus(302).header("Location", location);
  }
  SocialSpaceCall call = check(request);
  std::lock_guard lock(mutex_);
  // Every checked call is recorded, failures included, before its reply is chosen.
  calls_.push_back(call);
  // A failed call gets the error without consuming a queued reply.
  if (!call.authFailure.empty()) return json(R"({"error_code":100016,"error_msg":"access token check failed"})");
  if (!queued_.empty()) {
    Reply next = queued_.front();
    queued_.erase(queued_.begin());
    return next;
  }
  if (request.path == "/oauth2.0/me") {
    std::string body = "{\"client_id\":\"" + account_.appId + "\",\"openid\":\"" + account_.openid + "\"}";
    // By default me answers the JSON wrapped in the callback text as JavaScript; setPlainMe gives
    // the bare JSON instead.
    return plainMe_ ? json(body) : Reply::ok("callback( " + body + " );", "text/javascript");
  }
  // Any other path, known or not, gets this success body.
  return json(R"({"ret":0,"msg":"ok"})");
}

}  // namespace kit_test
