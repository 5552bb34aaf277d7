// The social-space open platform as the client meets it, on the loopback server behind
// the host override (the open-platform host, and the portal host so that a redirect the
// client should not load would show up here instead of leaving the machine).
//
// "/oauth2.0/authorize" serves a login form; its submission redirects to
// "http://<portal>/#access_token=…&expires_in=…" (the lifetime and token by the chosen
// variant). "/oauth2.0/me" answers `callback( {"client_id":"…","openid":"…"} );` or the
// bare JSON. Graph paths answer {"ret":0,"msg":"ok"} unless replies are queued. Every
// call to "me" and the graph is checked for "format" = "json", "oauth_consumer_key" and
// "access_token" (and "openid" on graph calls), from the query, the form body or the
// multipart text parts; a call that fails the check gets {"error_code":100016}.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakes/LoopbackServer.h"

namespace kit_test {

struct SocialSpaceAccount {
  std::string appId = "100234567";
  std::string host = "graph.social.test";
  std::string portal = "www.portal.test";
  std::string token = "SOCIAL%TOKEN";
  std::string openid = "OPENID-S";
};

struct SocialSpaceCall {
  RecordedRequest request;
  std::string path;
  std::map<std::string, std::string> params;  // query, form or multipart text parts
  std::string authFailure;                    // empty when the check passed
};

class FakeSocialSpace {
 public:
  using Account = SocialSpaceAccount;
  enum class Lifetime { Seconds, Zero, Absent };

  explicit FakeSocialSpace(Account account = {});

  const Account& account() const { return account_; }
  LoopbackServer& server() { return server_; }

  // How the login redirect looks.
  void setLifetime(Lifetime lifetime);
  void setEmptyToken(bool empty);
  // "me" answers without the "callback( … );" wrapping.
  void setPlainMe(bool plain);
  // One-shot replies for the next checked calls (graph or "me"), used in order.
  void enqueueReply(Reply reply);

  std::vector<SocialSpaceCall> calls() const;
  // Requests that reached the portal host (none should).
  size_t portalRequests() const;

 private:
  std::optional<Reply> handle(const RecordedRequest& request);
  SocialSpaceCall check(const RecordedRequest& request) const;

  Account account_;
  mutable std::mutex mutex_;
  Lifetime lifetime_ = Lifetime::Seconds;
  bool emptyToken_ = false;
  bool plainMe_ = false;
  std::vector<Reply> queued_;
  std::vector<SocialSpaceCall> calls_;
  size_t portalRequests_ = 0;
  // Last, so it stops first: its thread answers from the state above until then.
  LoopbackServer server_;
};

}  // namespace kit_test
