/*
 * Serves the microblog's OAuth 2 authorize page, its login redirect and the API paths below
 * "/api/" on one taken-over host. Every API request goes through check, which gathers parameters
 * from the query, a form body or a multipart body. It then either recomputes an OAuth 1.0
 * signature or compares the OAuth 2 query parameters, and the call is recorded. A call that passes
 * takes a queued one-shot reply first, and otherwise the reply of the handler registered for its
 * path. Handlers, queue, calls and the refusal flag are shared with the test thread under mutex_.
 */
#include "tests/fakes/microblog/FakeMicroblog.h"

#include <algorithm>

#include "platform/foundation/OAuth1.h"

namespace kit_test {

namespace {

std::string text(const kit::Data& d) { return std::string(d.begin(), d.end()); }

// Escapes only &, " and <, which is enough for the double-quoted attribute value below.
std::string htmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  return out;
}

Reply xml(const std::string& body) { return Reply::ok(body, "text/xml; charset=utf-8"); }

}  // namespace

// These defaults cover six paths, and onApi replaces any of them because it overwrites the map
// entry. user/info reads account_ at call time.
FakeMicroblog::FakeMicroblog(Account account) : account_(std::move(account)) {
  server_.takeOverHost(account_.host);
  server_.setHandler([this](const RecordedRequest& r) { return handle(r); });
  onApi("t/add_pic", [](const MicroblogCall&) { return xml(xmlReply(0, 0, "ok", "<id>1</id>")); });
  onApi("t/add", [](const MicroblogCall&) { return xml(xmlReply(0, 0, "ok", "<id>2</id>")); });
  onApi("friends/add", [](const MicroblogCall&) { return xml(xmlReply(0, 0, "ok", "")); });
  onApi("friends/idollist_s", [](const MicroblogCall&) { return xml(friendPage(0, 0, {})); });
  onApi("friends/fanslist", [](const MicroblogCall&) { return xml(friendPage(0, 0, {})); });
  onApi("user/info", [this](const MicroblogCall&) {
    return xml(xmlReply(0, 0, "ok", "<name>" + account_.name + "</name><nick>" + account_.nick + "</nick>"));
  });
}

void FakeMicroblog::onApi(const std::string& path, ApiHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

// Queued replies are used in first-in, first-out order.
void FakeMicroblog::enqueueApiReply(Reply reply) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(reply));
}

void FakeMicroblog::setRefuseLogin(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_ = refuse;
}

std::vector<MicroblogCall> FakeMicroblog::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// xmlReply(0, 0, "ok", "") gives
// "<root><ret>0</ret><errcode>0</errcode><msg>ok</msg><data/></root>"; msg and data go in
// unescaped.
std::string FakeMicroblog::xmlReply(int ret, int errcode, const std::string& msg,
                                    const std::string& data) {
  return "<root><ret>" + std::to_string(ret) + "</ret><errcode>" + std::to_string(errcode) +
         "</errcode><msg>" + msg + "</msg>" + (data.empty() ? "<data/>" : "<data>" + data + "</data>") +
         "</root>";
}

// errcode is always 0, msg is "error" for any nonzero ret, and data always holds hasnext. A friend
// {"ann","A"} adds "<info><name>ann</name><openid>o-ann</openid><nick>A</nick></info>".
std::string FakeMicroblog::friendPage(int ret, int hasnext,
                                      const std::vector<std::pair<std::string, std::string>>& friends) {
  std::string data = "<hasnext>" + std::to_string(hasnext) + "</hasnext>";
  for (auto& [name, nick] : friends)
    data += "<info><name>" + name + "</name><openid>o-" + name + "</openid><nick>" + nick + "</nick></info>";
  return xmlReply(ret, 0, ret == 0 ? "ok" : "error", data);
}

std::optional<Reply> FakeMicroblog::handle(const RecordedRequest& request) {
  if (request.path == "/cgi-bin/oauth2/authorize") return authorizePage(request);
  if (request.path == "/cgi-bin/oauth2/login") return login(request);
  // The login paths and other paths are answered before check, so only "/api/" requests are
  // recorded as calls.
  if (request.path.rfind("/api/", 0) != 0) return Reply::withStatus(404, "not found");
  MicroblogCall call = check(request);
  ApiHandler handler;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    auto it = handlers_.find(call.path);
    if (it != handlers_.end()) handler = it->second;
    // A queued reply is consumed only by a call to a known path that passed the check, so failing
    // or unknown calls leave the queue untouched.
    if (handler && call.authFailure.empty() && !queued_.empty()) {
      Reply next = queued_.front();
      queued_.erase(queued_.begin());
      return next;
    }
  }
  // An unknown path gets 404 even when its authorisation also failed.
  if (!handler) return Reply::withStatus(404, "no such call");
  if (!call.authFailure.empty()) return xml(xmlReply(3, 1, "check sign error", ""));
  // The handler runs outside the lock, so it may call onApi or enqueueApiReply without deadlocking
  // on the non-recursive mutex.
  return handler(call);
}

// client_id, response_type and redirect_uri must all match, or the page is refused with 400.
Reply FakeMicroblog::authorizePage(const RecordedRequest& request) {
  if (request.queryValue("client_id") != account_.appKey ||
      request.queryValue("response_type") != "token" ||
      request.queryValue("redirect_uri") != account_.redirectUri)
    return Reply::withStatus(400, "bad authorize request");
  std::string page =
      "<html><head><title>授权</title></head><body><h3>登录并授权</h3>"
      "<form method=\"post\" action=\"/cgi-bin/oauth2/login\">"
      "<input type=\"hidden\" name=\"redirect_uri\" value=\"" + htmlEscape(account_.redirectUri) + "\">"
      "<p>帐号 <input id=\"u\" name=\"u\"></p><p>密码 <input id=\"p\" type=\"password\" name=\"p\"></p>"
      "<input id=\"go\" type=\"submit\" value=\"授权并登录\"></form></body></html>";
  return Reply::ok(page, "text/html; charset=utf-8");
}

Reply FakeMicroblog::login(const RecordedRequest& request) {
  bool refuse;
  {
    std::lock_guard lock(mutex_);
    refuse = refuse_;
  }
  std::string location = account_.redirectUri + "/";
  if (refuse) {
    location += "?code=101&checkType=error";
  } else {
    location += "#access_token=" + kit::percentEncode(account_.token) +
                "&expires_in=" + account_.expiresIn + "&openid=" + kit::percentEncode(account_.openid) +
                "&openkey=" + kit::percentEncode(account_.openkey) +
                "&name=" + kit::percentEncode(account_.name) + "&nick=" + kit::percentEncode(account_.nick);
  }
  return Reply::withStatus(302).header("Location", location);
}

MicroblogCall FakeMicroblog::check(const RecordedRequest& request) const {
  MicroblogCall call;
  call.request = request;
  // Drops the five characters of "/api/", which handle has already found at the start.
  call.path = request.path.substr(5);
  kit::OAuth1::Params all;
  for (auto& item : request.queryItems()) all.emplace_back(item.name, item.value);
  auto contentType = request.header("Content-Type").value_or("");
  // The form type must match exactly, while multipart is matched on the 30-character prefix
  // "multipart/form-data; boundary="; any other type adds no body parameters.
  if (contentType == "application/x-www-form-urlencoded") {
    for (auto& item : request.formItems()) all.emplace_back(item.name, item.value);
  } else if (contentType.rfind("multipart/form-data; boundary=", 0) == 0) {
    call.parts = splitMultipart(request.body, contentType.substr(30));
    for (auto& part : call.parts) {
      auto name = part.name();
      // Nameless parts are skipped, and the "pic" part is kept as the picture, out of params and
      // out of the signed parameters.
      if (!name) continue;
      if (*name == "pic") call.picture = part.content;
      else all.emplace_back(*name, text(part.content));
    }
  }
  std::optional<std::string> signature;
  kit::OAuth1::Params signing;
  // The last oauth_signature wins; every other pair is signed in arrival order, and params keeps
  // the last value of each name.
  for (auto& [name, value] : all) {
    if (name == "oauth_signature") signature = value;
    else signing.emplace_back(name, value);
    if (name != "oauth_signature") call.params[name] = value;
  }

  // Compares query values only, never body fields, and keeps the first failure.
  auto expect = [&](const char* name, const std::string& value) {
    auto item = request.queryValue(name);
    if (call.authFailure.empty() && item != value) call.authFailure = std::string("bad ") + name;
  };
  if (signature) {
    call.oauth1 = true;
    std::string host = request.header("Host").value_or("");
    std::string base = kit::OAuth1::signatureBaseString(request.method, "http://" + host + request.path, signing);
    std::string expected = kit::OAuth1::hmacSha1Signature(
        base, kit::OAuth1::signingKey(account_.appSecret, account_.tokenSecret));
    if (*signature != expected) call.authFailure = "bad signature";
    if (call.params["oauth_consumer_key"] != account_.appKey) call.authFailure = "bad consumer key";
    if (call.params["oauth_token"] != account_.token) call.authFailure = "bad token";
  } else {
    // OAuth 2 calls need these six query values, three of them fixed: clientip "CLIENTIP",
    // oauth_version "2.a" and scope "all".
    expect("oauth_consumer_key", account_.appKey);
    expect("access_token", account_.token);
    expect("openid", account_.openid);
    expect("clientip", "CLIENTIP");
    expect("oauth_version", "2.a");
    expect("scope", "all");
  }
  return call;
}

}  // namespace kit_test
