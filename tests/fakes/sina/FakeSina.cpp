/*
 * Plays the Sina Weibo authorisation and API paths on a loopback server that takes over one host,
 * with handle dispatching by path. The login page and its submission are answered directly. The
 * token exchange and every /2/ call are first parsed by read into a SinaCall, then judged by token
 * or api, and recorded in the order their replies are built. submitLogin stores the code it issues
 * in issuedCode_, which token then demands, so a login has to come before an exchange can succeed.
 * Settings, the reply queue and the records share mutex_ with the server thread.
 */
#include "tests/fakes/sina/FakeSina.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Url.h"

namespace kit_test {

namespace {

// Status defaults to 200; error replies pass 400, 401 or 404.
Reply json(const std::string& body, int status = 200) { return Reply::json(body, status); }

}  // namespace

FakeSina::FakeSina(Account account) : account_(std::move(account)) {
  server_.takeOverHost(account_.host);
  // The handler runs on the server's thread, so every field it reads is guarded by mutex_.
  server_.setHandler([this](const RecordedRequest& r) { return handle(r); });
}

void FakeSina::setLoginResult(LoginResult result) {
  std::lock_guard lock(mutex_);
  loginResult_ = result;
}

void FakeSina::setTokenWithoutUid(bool without) {
  std::lock_guard lock(mutex_);
  tokenWithoutUid_ = without;
}

void FakeSina::setFriends(std::vector<std::pair<std::string, std::string>> friends) {
  std::lock_guard lock(mutex_);
  friends_ = std::move(friends);
}

void FakeSina::setFailingCursor(std::optional<long> cursor) {
  std::lock_guard lock(mutex_);
  failingCursor_ = cursor;
}

void FakeSina::enqueueApiReply(Reply reply) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(reply));
}

std::vector<SinaCall> FakeSina::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

size_t FakeSina::authorizePageLoads() const {
  std::lock_guard lock(mutex_);
  return authorizeLoads_;
}

std::string FakeSina::errorReply(int code, const std::string& error, const std::string& request) {
  return "{\"error\":" + jsonQuoted(error) + ",\"error_code\":" + std::to_string(code) +
         ",\"request\":" + jsonQuoted(request) + "}";
}

// Needs no lock because it reads only the request. The /2/ prefix is cut so that path matches the
// method names: "/2/statuses/update.json" becomes "statuses/update.json", and
// "/oauth2/access_token" loses only its leading slash. Query items go in first and body fields
// after, so a body field overrides a query item of the same name. The "pic" part is kept aside as
// the file.
SinaCall FakeSina::read(const RecordedRequest& request) const {
  SinaCall call;
  call.request = request;
  call.path = request.path.rfind("/2/", 0) == 0 ? request.path.substr(3) : request.path.substr(1);
  for (auto& item : request.queryItems()) call.params[item.name] = item.value;
  FormFields form = request.formFields("pic");
  for (auto& [name, value] : form.text) call.params[name] = value;
  call.picture = std::move(form.file);
  call.pictureHeaders = std::move(form.fileHeaders);
  return call;
}

std::optional<Reply> FakeSina::handle(const RecordedRequest& request) {
  // Any non-POST shows the form and POST submits it; neither is recorded in calls.
  if (request.path == "/oauth2/authorize")
    return request.method == "POST" ? submitLogin() : authorizePage(request);
  // Other paths get 404 without being recorded.
  if (request.path != "/oauth2/access_token" && request.path.rfind("/2/", 0) != 0)
    return Reply::withStatus(404, "not found");
  SinaCall call = read(request);
  // token and api take the lock themselves, so it is taken here only after they return.
  Reply reply = call.path == "oauth2/access_token" ? token(call) : api(call);
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  return reply;
}

Reply FakeSina::authorizePage(const RecordedRequest& request) {
  {
    std::lock_guard lock(mutex_);
    // Counted before validation, so rejected loads count too.
    ++authorizeLoads_;
  }
  if (request.queryValue("client_id") != account_.appKey || request.queryValue("response_type") != "code" ||
      request.queryValue("redirect_uri") != account_.redirectUri || request.queryValue("display") != "mobile")
    return json(errorReply(21323, "invalid_request", "/oauth2/authorize"), 400);
  std::string page =
      "<html><head><title>微博登录</title></head><body><h3>登录新浪微博并授权</h3>"
      "<form method=\"post\" action=\"/oauth2/authorize\">"
      "<p>帐号 <input id=\"u\" name=\"userId\"></p><p>密码 <input id=\"p\" type=\"password\" name=\"passwd\"></p>"
      "<input id=\"go\" type=\"submit\" value=\"登录\"></form></body></html>";
  return Reply::ok(page, "text/html; charset=utf-8").header("Set-Cookie", "SUB=login-session; Path=/");
}

Reply FakeSina::submitLogin() {
  std::lock_guard lock(mutex_);
  std::string location = account_.redirectUri;
  // issuedCode_ is what token will require as the code field. CodeWithMore stores the code with
  // the extra parameter joined on, so the stored value holds both. Refuse leaves the last issued
  // code unchanged.
  switch (loginResult_) {
    case LoginResult::Code:
      issuedCode_ = account_.code;
      location += "?code=" + issuedCode_;
      break;
    case LoginResult::CodeWithMore:
      issuedCode_ = account_.code + "&state=cam";
      location += "?code=" + issuedCode_;
      break;
    case LoginResult::Refuse:
      location += "?error_uri=%2Foauth2%2Fauthorize&error=access_denied&error_code=21330";
      break;
  }
  return Reply::withStatus(302).header("Location", location);
}

Reply FakeSina::token(SinaCall& call) {
  std::lock_guard lock(mutex_);
  // Records only the first mismatch; a missing field counts as a mismatch.
  auto expect = [&](const char* name, const std::string& value) {
    auto it = call.params.find(name);
    if (call.failure.empty() && (it == call.params.end() || it->second != value))
      call.failure = std::string("bad ") + name;
  };
  // The Content-Type must be exactly the form type, with nothing appended.
  if (call.request.method != "POST" ||
      call.request.header("Content-Type").value_or("") != "application/x-www-form-urlencoded")
    call.failure = "not a form POST";
  expect("client_id", account_.appKey);
  expect("client_secret", account_.appSecret);
  expect("grant_type", "authorization_code");
  expect("redirect_uri", account_.redirectUri);
  expect("code", issuedCode_);
  // Every failure here answers the same invalid_grant error with status 400.
  if (!call.failure.empty()) return json(errorReply(21325, "invalid_grant", "/oauth2/access_token"), 400);
  // remind_in is sent as a quoted string and expires_in as a number, both taken from expiresIn.
  std::string body = "{\"access_token\":" + jsonQuoted(account_.token) + ",\"remind_in\":\"" +
                     std::to_string(account_.expiresIn) + "\",\"expires_in\":" + std::to_string(account_.expiresIn);
  if (!tokenWithoutUid_) body += ",\"uid\":" + jsonQuoted(account_.uid);
  return json(body + "}");
}

Reply FakeSina::api(SinaCall& call) {
  std::lock_guard lock(mutex_);
  std::string type = call.request.header("Content-Type").value_or("");
  struct Form {
    const char* method;
    const char* transport;  // "query", "form" or "multipart"
    std::vector<const char*> params;
  };
  // Lists each served method with the transport it must use and the parameters it needs. A path
  // outside this list answers 10014 with 404 before any other check.
  static const std::vector<Form> forms = {
      {"statuses/upload.json", "multipart", {"status"}},
      {"statuses/update.json", "form", {"status"}},
      {"friendships/create.json", "form", {"uid", "screen_name"}},
      {"friendships/friends.json", "query", {"uid", "count", "cursor"}},
  };
  const Form* form = nullptr;
  for (auto& f : forms)
    if (call.path == f.method) form = &f;
  if (!form) return json(errorReply(10014, "no such method", "/2/" + call.path), 404);

  // The transport is judged from Content-Type alone. The exact form type means form, the multipart
  // prefix with a boundary means multipart, and anything else counts as query; query requires GET
  // and the other two require POST. For example, statuses/upload.json sent as a form gives form,
  // not multipart, and so fails as wrong transport.
  std::string transport = type == "application/x-www-form-urlencoded"               ? "form"
                          : type.rfind("multipart/form-data; boundary=", 0) == 0 ? "multipart"
                                                                                 : "query";
  std::string method = transport == "query" ? "GET" : "POST";
  if (transport != form->transport || call.request.method != method) call.failure = "wrong transport";
  for (auto* name : form->params)
    if (call.failure.empty() && !call.params.count(name)) call.failure = std::string("missing ") + name;
  // The picture part must exist, and its headers must carry a file name and the JPEG type.
  if (call.failure.empty() && transport == "multipart" &&
      (!call.picture || call.pictureHeaders.find("filename=") == std::string::npos ||
       call.pictureHeaders.find("Content-Type: image/jpeg") == std::string::npos))
    call.failure = "missing pic";
  if (!call.failure.empty()) return json(errorReply(10008, "param error, " + call.failure, "/2/" + call.path), 400);
  // The token is checked only after the form, so a call with both a broken form and a wrong token
  // reports 10008. operator[] leaves an empty entry when access_token was not sent, and that then
  // fails here.
  if (call.params["access_token"] != account_.token) {
    call.failure = "bad access_token";
    return json(errorReply(21332, "invalid_access_token", "/2/" + call.path), 401);
  }
  // Only calls that passed all checks take a queued reply, first in first out, before any method
  // is served.
  if (!queued_.empty()) {
    Reply next = queued_.front();
    queued_.erase(queued_.begin());
    return next;
  }

  const std::string& path = call.path;
  if (path == "friendships/friends.json") {
    // cursor is a plain offset into friends_; missing values read as 0.
    long cursor = std::atol(call.params["cursor"].c_str());
    long count = std::atol(call.params["count"].c_str());
    // An unset failingCursor_ never equals a long, so in that case no page fails.
    if (failingCursor_ == cursor) return json(errorReply(21327, "expired_token", "/2/" + path), 400);
    std::string users;
    long end = std::min<long>(long(friends_.size()), cursor + count);
    for (long i = cursor; i < end; ++i) {
      if (!users.empty()) users += ',';
      users += "{\"id\":" + friends_[size_t(i)].first + ",\"idstr\":" + jsonQuoted(friends_[size_t(i)].first) +
               ",\"screen_name\":" + jsonQuoted(friends_[size_t(i)].second) +
               ",\"name\":" + jsonQuoted(friends_[size_t(i)].second) + "}";
    }
    // For example, with 5 friends, cursor 0 and count 2 list users 0 and 1 with next_cursor 2.
    // Cursor 4 gives end 5, the last page, so next_cursor is 0, which ends the paging.
    long next = end < long(friends_.size()) ? end : 0;
    return json("{\"users\":[" + users + "],\"next_cursor\":" + std::to_string(next) +
                ",\"previous_cursor\":" + std::to_string(cursor) +
                ",\"total_number\":" + std::to_string(friends_.size()) + "}");
  }
  // Echoes the uid unquoted, together with the screen name.
  if (path == "friendships/create.json")
    return json("{\"id\":" + call.params["uid"] + ",\"screen_name\":" + jsonQuoted(call.params["screen_name"]) + "}");
  // Both status methods land here and echo the status text.
  return json("{\"id\":3501234567890,\"text\":" + jsonQuoted(call.params["status"]) + "}");
}

}  // namespace kit_test
