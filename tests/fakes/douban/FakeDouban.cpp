/*
 * Emulates an implicit-grant authorisation site, a status-posting API and the redirect site on one
 * LoopbackServer, all served through one handler. The constructor takes over the auth host, the
 * API host and the redirect URL's host, and handle dispatches by Host and path. Authorisation
 * either redirects at once or serves a login form whose post redirects; both go to the location
 * grantLocation builds from grant_. Each post to the status path is checked by check, stored as a
 * ShuoCall and answered with the failure or the scripted answer_. Settings and records are guarded
 * by mutex_ because handle runs on server threads.
 */
#include "tests/fakes/douban/FakeDouban.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Url.h"

namespace kit_test {

namespace {

// Every JSON reply carries a UTF-8 charset in its Content-Type.
Reply json(int status, const std::string& body) {
  return Reply::json(body, status, "application/json; charset=utf-8");
}

// Reads `literal` at `pos` and moves past it.
bool expectText(const std::string& body, size_t& pos, const std::string& literal) {
  if (body.compare(pos, literal.size(), literal) != 0) return false;
  pos += literal.size();
  return true;
}

// The value up to `end` (not included), and past `end`.
std::optional<std::string> readUntil(const std::string& body, size_t& pos, const std::string& end) {
  size_t at = body.find(end, pos);
  if (at == std::string::npos) return std::nullopt;
  std::string value = body.substr(pos, at - pos);
  pos = at + end.size();
  return value;
}

}  // namespace

FakeDouban::FakeDouban(Account account) : account_(std::move(account)) {
  server_.takeOverHost(account_.authHost);
  server_.takeOverHost(account_.apiHost);
  server_.takeOverHost(kit::Url::parse(account_.redirect)->host);
  server_.setHandler([this](const RecordedRequest& r) { return handle(r); });
}

void FakeDouban::setGrant(Grant grant) {
  std::lock_guard lock(mutex_);
  grant_ = grant;
}

void FakeDouban::setAlreadyAuthorised(bool authorised) {
  std::lock_guard lock(mutex_);
  alreadyAuthorised_ = authorised;
}

// Denied puts the error in the query; every other grant puts the token in the fragment. Token abc
// with lifetime 3600 appends #access_token=abc&expires_in=3600 to the redirect. EmptyToken keeps
// the lifetime with an empty token, and NoLifetime drops expires_in.
std::string FakeDouban::grantLocation() const {
  std::lock_guard lock(mutex_);
  std::string location = account_.redirect;
  switch (grant_) {
    case Grant::Denied: location += "?error=access_denied"; break;
    case Grant::EmptyToken: location += "#access_token=&expires_in=" + account_.lifetime; break;
    case Grant::NoLifetime: location += "#access_token=" + kit::percentEncode(account_.token); break;
    case Grant::ZeroLifetime: location += "#access_token=" + kit::percentEncode(account_.token) + "&expires_in=0"; break;
    case Grant::Token:
      location += "#access_token=" + kit::percentEncode(account_.token) + "&expires_in=" + account_.lifetime;
      break;
  }
  return location;
}

void FakeDouban::setAnswer(Answer answer) {
  std::lock_guard lock(mutex_);
  answer_ = answer;
}

std::vector<ShuoCall> FakeDouban::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

size_t FakeDouban::siteRequests() const {
  std::lock_guard lock(mutex_);
  return siteRequests_;
}

// A value outside the listed cases falls through to a plain 500.
Reply FakeDouban::replyFor(Answer answer) {
  switch (answer) {
    case Answer::Status:
      return json(200, R"({"id":1580042,"text":"posted","user":{"uid":"camfan","id":"5031","screen_name":"相机 fan"},"created_at":"2013-08-17 10:00:00"})");
    case Answer::TokenRefused:
      return json(400, R"({"msg":"invalid_access_token","code":103,"request":"POST /shuo/statuses/"})");
    case Answer::Empty:
      return Reply::withStatus(200);
    case Answer::BothMarkers:
      return json(200, R"({"user":{"uid":"camfan","screen_name":"相机 fan"},"note":{"code":103}})"
                       R"(,"warn":{"msg":"x","code":103}})");
    case Answer::NotUtf8: {
      Reply r = Reply::withStatus(200);
      // A success marker around bytes that are not UTF-8.
      std::string text = std::string(R"({"user":{"id":1,"screen_name":")") + "\xff\xfe" + "\"}}";
      r.body.assign(text.begin(), text.end());
      return r;
    }
    case Answer::Unauthorized:
      return json(401, R"({"msg":"need_permission","code":1000})");
  }
  return Reply::withStatus(500);
}

// fail keeps only the first reason, so later checks still run but cannot overwrite it. The checks
// stop early only when there is no boundary or the body layout does not match.
ShuoCall FakeDouban::check(const RecordedRequest& request) const {
  ShuoCall call;
  call.request = request;
  auto fail = [&](const std::string& why) {
    if (call.failure.empty()) call.failure = why;
  };
  if (request.method != "POST") fail("not a POST");
  if (request.header("Authorization") != "Bearer " + account_.token) fail("bad Authorization");
  auto boundary = request.multipartBoundary();
  if (!boundary) {
    fail("bad Content-Type");
    return call;
  }
  call.boundary = *boundary;
  if (call.boundary.empty() ||
      !std::all_of(call.boundary.begin(), call.boundary.end(), [](unsigned char c) { return std::isdigit(c); }))
    fail("boundary is not a number");
  // Counts Content-Length headers in any case by running findHeader on each header alone. There
  // must be exactly one, and it must equal the raw byte count.
  size_t lengths = std::count_if(request.headers.begin(), request.headers.end(), [](const auto& h) {
    return kit::findHeader({h}, "Content-Length").has_value();
  });
  if (lengths != 1 || request.header("Content-Length") != std::to_string(request.rawBody.size()))
    fail("bad Content-Length");

  const std::string body(request.rawBody.begin(), request.rawBody.end());
  const std::string line = "--" + call.boundary + "\r\n";
  const std::string closing = "\r\n--" + call.boundary + "--\r\n";
  size_t pos = 0;
  // The parts must come in the order source, text, image, each with these exact header lines.
  // Source and text run up to the next delimiter line, so their content may contain anything else.
  bool ok = expectText(body, pos, line + "Content-Disposition: form-data; name=\"source\"\r\n\r\n");
  auto source = ok ? readUntil(body, pos, "\r\n" + line) : std::nullopt;
  ok = source && expectText(body, pos, "Content-Disposition: form-data; name=\"text\"\r\n\r\n");
  auto text = ok ? readUntil(body, pos, "\r\n" + line) : std::nullopt;
  ok = text && expectText(body, pos,
                          "Content-Disposition: form-data; name=\"image\"; filename=\"kelpo.jpg\"\r\n"
                          "Content-Type: image/jpeg\r\n\r\n");
  // The picture is whatever lies between its headers and the closing delimiter, and that delimiter
  // must end the body.
  if (!ok || body.size() < pos + closing.size() || body.compare(body.size() - closing.size(), closing.size(), closing) != 0) {
    fail("the body is not laid out as expected");
    return call;
  }
  call.source = *source;
  call.text = *text;
  call.image.assign(request.rawBody.begin() + long(pos), request.rawBody.end() - long(closing.size()));
  if (call.source != account_.apiKey) fail("bad source");
  // The picture must be at least four bytes long and start with FF D8.
  if (call.image.size() < 4 || call.image[0] != 0xFF || call.image[1] != 0xD8) fail("the picture is not a JPEG");
  return call;
}

std::optional<Reply> FakeDouban::handle(const RecordedRequest& request) {
  const std::string host = request.header("Host").value_or("");
  const std::string siteHost = kit::Url::parse(account_.redirect)->host;
  // A starts-with test, so a Host that adds a port after the site host still matches.
  if (host.rfind(siteHost, 0) == 0) {
    std::lock_guard lock(mutex_);
    ++siteRequests_;
    return Reply::ok("<html><body><p>QV相机</p></body></html>", "text/html; charset=utf-8");
  }
  if (request.path == "/service/auth2/auth") {
    // All three query values must match, or the reply is 400.
    if (request.queryValue("client_id") != account_.apiKey || request.queryValue("redirect_uri") != account_.redirect ||
        request.queryValue("response_type") != "token")
      return Reply::withStatus(400, "bad authorisation request");
    bool authorised;
    {
      std::lock_guard lock(mutex_);
      authorised = alreadyAuthorised_;
    }
    // An already authorised account skips the form and is redirected straight to the grant
    // location.
    if (authorised) return Reply::withStatus(302).header("Location", grantLocation());
    return Reply::ok(
        "<html><head><title>豆瓣</title></head><body><h3>登录豆瓣</h3>"
        "<p>QV相机 想访问你的豆瓣帐号：发广播</p>"
        "<form method=\"post\" action=\"/service/auth2/login\">"
        "<p>帐号 <input id=\"user\" name=\"user\"></p>"
        "<p>密码 <input id=\"pass\" type=\"password\" name=\"pass\"></p>"
        "<input id=\"go\" type=\"submit\" value=\"同意并登录\"></form></body></html>",
        "text/html; charset=utf-8");
  }
  if (request.path == "/service/auth2/login") return Reply::withStatus(302).header("Location", grantLocation());
  if (request.path == "/shuo/statuses/") {
    ShuoCall call = check(request);
    // Calls are recorded even when they fail; the first failure reason goes back in a 400 JSON
    // body with code 999.
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    if (!call.failure.empty()) return json(400, R"({"msg":")" + call.failure + R"(","code":999})");
    return replyFor(answer_);
  }
  return Reply::withStatus(404, "not found");
}

}  // namespace kit_test
