// Facebook as the program's client speaks to it, on the loopback server behind the host
// override (the dialog host and the graph host). The wire format is the client's own:
//
// Login: GET "/dialog/oauth?client_id=<app id>&redirect_uri=<success>&type=user_agent
// &display=touch&scope=user_likes,publish_actions" (values percent-encoded) serves a
// login form; its submission (POST "/dialog/oauth/login") redirects (302) to
// "<success>#access_token=…&expires_in=…", or to "<success>?error=access_denied". The
// success address, "https://<dialog host>/login/success", is read by the client and
// never loaded (requests for it are counted).
//
// Post: POST "/me/photos" on the graph host, multipart/form-data with the fields
// "access_token" and "message" and the file part "picture" (a JPEG). It answers 200
// {"id":"…","post_id":"…"} when the token is the account's, else (or when asked to)
// 400 with an OAuth error.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fakes/LoopbackServer.h"

namespace kit_test {

struct FacebookAccount {
  std::string appId = "402118846574213";
  std::string dialogHost = "m.facebook.test";
  std::string graphHost = "graph.facebook.test";
  std::string token = "EAAB fb+tok/9";
  std::string lifetime = "5183999";
};

struct FacebookPhotoPost {
  RecordedRequest request;
  std::map<std::string, std::string> fields;  // text parts
  kit::Data picture;
  std::string pictureType;  // the part's Content-Type
  std::string failure;      // empty when the post passed the check
};

class FakeFacebook {
 public:
  using Account = FacebookAccount;
  enum class Grant { Token, Denied };

  explicit FakeFacebook(Account account = {});

  const Account& account() const { return account_; }
  LoopbackServer& server() { return server_; }
  std::string successAddress() const { return "https://" + account_.dialogHost + "/login/success"; }

  void setGrant(Grant grant);
  // The next posts are refused with an OAuth error.
  void setRefusePosts(bool refuse);

  std::vector<FacebookPhotoPost> posts() const;
  size_t successPageRequests() const;

 private:
  std::optional<Reply> handle(const RecordedRequest& request);
  FacebookPhotoPost check(const RecordedRequest& request) const;

  Account account_;
  mutable std::mutex mutex_;
  Grant grant_ = Grant::Token;
  bool refuse_ = false;
  std::vector<FacebookPhotoPost> posts_;
  size_t successPageRequests_ = 0;
  // Last, so it stops first: its thread answers from the state above until then.
  LoopbackServer server_;
};

}  // namespace kit_test
