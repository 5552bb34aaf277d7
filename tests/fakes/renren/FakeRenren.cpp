/*
 * Plays the Renren endpoints on a loopback server that takes over the three account hosts. Every
 * request goes through handle, which picks a branch by host and path. The test setters and the
 * readers of recorded traffic share the fields below with the server thread, so each of them
 * touches those fields under mutex_. An authorisation load either returns the login form or goes
 * straight to grantLocation. Calls to /restserver.do go through rest, which checks the form and
 * the signature before it uses a queued reply or serves one of the two known methods, and each
 * such call is recorded once its reply is built.
 */
#include "tests/fakes/renren/FakeRenren.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Url.h"

namespace kit_test {

namespace {

Reply json(const std::string& body) { return Reply::json(body); }

// Gives the path part of an address, or no path when the address does not parse; it is used to
// match the callback page on the widget host.
std::string pathOf(const std::string& address) {
  auto url = kit::Url::parse(address);
  return url ? url->path : std::string();
}

}  // namespace

FakeRenren::FakeRenren(Account account) : account_(std::move(account)) {
  server_.takeOverHost(account_.authHost);
  server_.takeOverHost(account_.widgetHost);
  server_.takeOverHost(account_.apiHost);
  // The handler runs on the server's thread, so everything it reads from this object goes through
  // mutex_.
  server_.setHandler([this](const RecordedRequest& r) { return handle(r); });
}

void FakeRenren::setLifetime(Lifetime lifetime, long long seconds) {
  std::lock_guard lock(mutex_);
  lifetime_ = lifetime;
  seconds_ = seconds;
}

void FakeRenren::setRefuseLogin(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_ = refuse;
}

void FakeRenren::setFriends(std::vector<std::pair<std::string, std::string>> friends) {
  std::lock_guard lock(mutex_);
  friends_ = std::move(friends);
}

void FakeRenren::enqueueRestReply(Reply reply) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(reply));
}

std::vector<RenrenCall> FakeRenren::restCalls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<RecordedRequest> FakeRenren::authorizeLoads() const {
  std::lock_guard lock(mutex_);
  return authorizeLoads_;
}

size_t FakeRenren::sessionLookups() const {
  std::lock_guard lock(mutex_);
  return lookups_;
}

size_t FakeRenren::callbackLoads() const {
  std::lock_guard lock(mutex_);
  return callbackLoads_;
}

std::string FakeRenren::errorReply(int code, const std::string& message) {
  return "{\"error_response\":{\"error_code\":" + std::to_string(code) + ",\"error_msg\":" + jsonQuoted(message) +
         ",\"request_args\":[]}}";
}

// std::map iterates in name order, so the base is each field except sig, written as name=value in
// sorted order and run together, then the secret is added. For example, {api_key=K, method=M,
// sig=x} hashes "api_key=Kmethod=M" followed by the secret. It reads only account_, so it takes no
// lock.
std::string FakeRenren::expectedSig(const std::map<std::string, std::string>& params) const {
  std::string base;
  for (auto& [name, value] : params)
    if (name != "sig") base += name + "=" + value;
  return kit::Crypto::md5Hex(base + account_.secret);
}

void FakeRenren::setAlreadyAuthorised(bool authorised) {
  std::lock_guard lock(mutex_);
  alreadyAuthorised_ = authorised;
}

// Takes mutex_ itself, so a caller must not hold it, because std::mutex is not recursive. Refusal
// wins over lifetime. Otherwise the token goes in the fragment, and expires_in is added for
// Seconds (the set value) or Zero and left out for Absent.
std::string FakeRenren::grantLocation() const {
  std::lock_guard lock(mutex_);
  std::string location = account_.callback;
  if (refuse_) return location + "?error=access_denied&error_description=user%20refused";
  location += "#access_token=" + kit::percentEncode(account_.token);
  if (lifetime_ == Lifetime::Seconds) location += "&expires_in=" + std::to_string(seconds_);
  if (lifetime_ == Lifetime::Zero) location += "&expires_in=0";
  return location + "&scope=photo_upload";
}

std::optional<Reply> FakeRenren::handle(const RecordedRequest& request) {
  // Host may carry a port. Cutting at the first colon turns "graph.renren.test:443" into the bare
  // name, and a name without a colon stays whole because find yields npos.
  std::string host = request.header("Host").value_or("");
  host = host.substr(0, host.find(':'));
  if (host == account_.authHost && request.path == "/oauth/authorize") {
    {
      std::lock_guard lock(mutex_);
      // The load is recorded before validation, so rejected requests also show up in
      // authorizeLoads.
      authorizeLoads_.push_back(request);
    }
    auto q = [&](const char* name) { return request.queryValue(name).value_or(""); };
    // A missing parameter reads as empty and so fails like a wrong one. A non-POST load or an
    // empty scope also answers 400 without the form.
    if (request.method != "POST" || q("client_id") != account_.apiKey || q("redirect_uri") != account_.callback ||
        q("response_type") != "token" || q("display") != "touch" || q("ua") != account_.ua || q("scope").empty())
      return Reply::withStatus(400, "bad authorisation request");
    // Copied out under the lock, which is released before grantLocation because grantLocation
    // locks mutex_ again.
    bool authorised;
    {
      std::lock_guard lock(mutex_);
      authorised = alreadyAuthorised_;
    }
    if (authorised) return Reply::withStatus(302).header("Location", grantLocation());
    std::string page =
        "<html><head><title>人人网授权</title></head><body><h3>登录人人网</h3>"
        "<form method=\"post\" action=\"/oauth/grant\">"
        "<p>帐号 <input id=\"u\" name=\"username\"></p><p>密码 <input id=\"p\" type=\"password\" name=\"password\"></p>"
        "<input id=\"go\" type=\"submit\" value=\"登录并授权\"></form>"
        "<p><a href=\"https://www.renren.test/register\">注册</a></p></body></html>";
    // The form posts to /oauth/grant on the same host, handled below. The cookie is only handed
    // out; nothing here checks it.
    return Reply::ok(page, "text/html; charset=utf-8").header("Set-Cookie", "t=login-session; Path=/");
  }
  // The form fields are not read: any request to this path gets the redirect, so the login's
  // outcome rests only on refuse_ and the lifetime settings.
  if (host == account_.authHost && request.path == "/oauth/grant")
    return Reply::withStatus(302).header("Location", grantLocation());
  if (host == account_.authHost && request.path == "/renren_api/session_key") {
    std::lock_guard lock(mutex_);
    ++lookups_;
    // A missing oauth_token never equals the account token, so it gets the same invalid_token
    // body.
    if (request.queryValue("oauth_token") != account_.token) return json("{\"error\":\"invalid_token\"}");
    return json("{\"renren_token\":{\"session_secret\":" + jsonQuoted(account_.secret) +
                ",\"expires_in\":2592000,\"session_key\":" + jsonQuoted(account_.sessionKey) +
                "},\"user\":{\"id\":" + account_.uid + "}}");
  }
  if (host == account_.widgetHost && request.path == pathOf(account_.callback)) {
    std::lock_guard lock(mutex_);
    ++callbackLoads_;
    return Reply::ok("<html><body>ok</body></html>", "text/html");
  }
  if (host == account_.apiHost && request.path == "/restserver.do") {
    RenrenCall call;
    call.request = request;
    // rest runs without mutex_ held because it locks it itself for the queue and the friend list.
    // The call is appended afterwards, so restCalls shows it with its final params and failure.
    Reply reply = rest(call);
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    return reply;
  }
  return Reply::withStatus(404, "not found");
}

Reply FakeRenren::rest(RenrenCall& call) {
  const RecordedRequest& request = call.request;
  // The "upload" part is split off as the file, and the other fields become text params.
  FormFields form = request.formFields("upload");
  call.params = std::move(form.text);
  call.upload = std::move(form.file);
  call.uploadHeaders = std::move(form.fileHeaders);
  auto p = [&](const char* name) { return call.params.count(name) ? call.params[name] : std::string(); };
  if (request.method != "POST") call.failure = "not a POST";
  // Each check runs only while failure is empty, so the recorded failure names the first broken
  // rule. The order is: POST, the common fields in list order, their fixed values, then the api
  // key.
  for (const char* name : {"method", "session_key", "api_key", "call_id", "v", "format", "xn_ss", "sig"})
    if (call.failure.empty() && !call.params.count(name)) call.failure = std::string("missing ") + name;
  if (call.failure.empty() && (p("v") != "3.0" || p("format") != "json" || p("xn_ss") != "1"))
    call.failure = "bad common fields";
  if (call.failure.empty() && p("api_key") != account_.apiKey) call.failure = "bad api_key";
  // All these form errors share code 100. The signature and the session key are checked only after
  // them, with their own codes 104 and 102.
  if (!call.failure.empty()) return json(errorReply(100, call.failure));
  if (p("sig") != expectedSig(call.params)) {
    call.failure = "bad sig";
    return json(errorReply(104, "Incorrect signature"));
  }
  if (p("session_key") != account_.sessionKey) {
    call.failure = "bad session_key";
    return json(errorReply(102, "Session key invalid"));
  }
  // Only a call that passed every check above takes a queued reply. That reply replaces dispatch
  // by method, so even an unknown method or a missing photo gets it.
  std::lock_guard lock(mutex_);
  if (!queued_.empty()) {
    Reply next = queued_.front();
    queued_.erase(queued_.begin());
    return next;
  }
  if (p("method") == "photos.upload") {
    // The file part must exist and its headers must name a file. The reply echoes the caption.
    if (!call.upload || call.uploadHeaders.find("filename=") == std::string::npos) {
      call.failure = "missing upload";
      return json(errorReply(20001, "no photo"));
    }
    return json("{\"pid\":5301234567,\"aid\":0,\"caption\":" + jsonQuoted(p("caption")) + "}");
  }
  if (p("method") == "friends.getFriends") {
    // Pages start at 1. A missing or non-numeric page reads as 0 and is lifted to 1; a missing
    // count reads as 0 and gives an empty page.
    long page = std::max(1L, std::atol(p("page").c_str()));
    long count = std::atol(p("count").c_str());
    // For example, with 5 friends, page 2 and count 2 give start 2 and end 4, so friends 2 and 3
    // are listed. Page 4 gives start 6 and end 5, so the loop never runs and the list is empty.
    long start = (page - 1) * count;
    long end = std::min<long>(long(friends_.size()), start + count);
    std::string list;
    for (long i = start; i < end; ++i) {
      if (!list.empty()) list += ',';
      // The id is written unquoted, as a JSON number, so ids have to be numeric text for the body
      // to parse.
      list += "{\"id\":" + friends_[size_t(i)].first + ",\"name\":" + jsonQuoted(friends_[size_t(i)].second) + "}";
    }
    return json("[" + list + "]");
  }
  // Reached only when no reply was queued and the method is neither of the two served ones.
  call.failure = "unknown method";
  return json(errorReply(3, "Unknown method"));
}

}  // namespace kit_test
