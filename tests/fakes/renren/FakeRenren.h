// Renren as the client meets it, on the loopback server behind the host override. The
// wire form the client and this double agree on:
//
//   POST /oauth/authorize (authorisation host)   client_id, redirect_uri (the widget
//        callback page), response_type "token", display "touch", scope and "ua" in the
//        query; answers a login form (ids "u", "p", "go") with a link "注册" that leads
//        away from the authorisation address. Submitting the form (POST /oauth/grant)
//        redirects to "<callback>#access_token=…&expires_in=…" (or without expires_in,
//        or with 0), or on refusal to "<callback>?error=access_denied&…". A user who
//        authorised the program before is sent there by the authorisation load itself.
//   GET  /renren_api/session_key?oauth_token=T   {"renren_token":{"session_secret",
//        "expires_in","session_key"},"user":{"id"}}.
//   GET  <callback page> (widget host)           a plain page.
//   POST /restserver.do (API host)               form body, or multipart with the photo as
//        the file part "upload"; common fields method, session_key, api_key, call_id, v
//        "3.0", format "json", xn_ss "1" and sig = MD5 hex of every other text field as
//        "name=value" sorted by name and joined without separator, then the session
//        secret. Methods "photos.upload" (caption) and "friends.getFriends" (page,
//        count, fields). Errors answer {"error_response":{"error_code","error_msg"}}
//        (104 for a wrong signature, 102 for a wrong session key).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/LoopbackServer.h"

namespace kit_test {

struct RenrenCall {
  RecordedRequest request;
  std::map<std::string, std::string> params;  // text fields, decoded (sig included)
  std::optional<kit::Data> upload;            // the multipart "upload" part
  std::string uploadHeaders;
  std::string failure;  // empty when the call kept the wire form
};

struct RenrenAccount {
  std::string apiKey = "5a7c9e1b3d5f7a9c1e3b5d7f9a1c3e5b";
  std::string appId = "238471";
  std::string authHost = "graph.renren.test";
  std::string widgetHost = "widget.renren.test";
  std::string apiHost = "api.renren.test";
  std::string callback = "https://widget.renren.test/callback.html";
  std::string ua = "18da8a08e5f2a3e4c3b1d6f7a8b9c0d1";
  std::string token = "195789|6.4a1b2c3d.2592000.1386835200-327810";
  std::string secret = "9c1f1e2d3c4b5a69";
  std::string sessionKey = "6.4a1b2c3d.2592000.1386835200-327810";
  std::string uid = "327810";
};

class FakeRenren {
 public:
  using Account = RenrenAccount;
  enum class Lifetime { Seconds, Zero, Absent };

  explicit FakeRenren(Account account = {});

  const Account& account() const { return account_; }
  LoopbackServer& server() { return server_; }

  void setLifetime(Lifetime lifetime, long long seconds = 2592000);
  void setRefuseLogin(bool refuse);
  // The authorisation load redirects at once, as for a user who authorised the program before.
  void setAlreadyAuthorised(bool authorised);
  // The user's friends as (id, name), served in pages.
  void setFriends(std::vector<std::pair<std::string, std::string>> friends);
  // One-shot replies for the next REST calls that keep the wire form.
  void enqueueRestReply(Reply reply);

  std::vector<RenrenCall> restCalls() const;
  // Query items of every authorisation page load, with its method.
  std::vector<RecordedRequest> authorizeLoads() const;
  size_t sessionLookups() const;
  size_t callbackLoads() const;

  static std::string errorReply(int code, const std::string& message);
  // The signature the double expects of these text fields.
  std::string expectedSig(const std::map<std::string, std::string>& params) const;

 private:
  std::optional<Reply> handle(const RecordedRequest& request);
  Reply rest(RenrenCall& call);
  // Where the login sends the browser: the callback with the token, or the refusal.
  std::string grantLocation() const;

  Account account_;
  mutable std::mutex mutex_;
  Lifetime lifetime_ = Lifetime::Seconds;
  long long seconds_ = 2592000;
  bool refuse_ = false;
  bool alreadyAuthorised_ = false;
  std::vector<std::pair<std::string, std::string>> friends_;
  std::vector<Reply> queued_;
  std::vector<RenrenCall> calls_;
  std::vector<RecordedRequest> authorizeLoads_;
  size_t lookups_ = 0;
  size_t callbackLoads_ = 0;
  // Last, so it stops first: its thread answers from the state above until then.
  LoopbackServer server_;
};

}  // namespace kit_test
