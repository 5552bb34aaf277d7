// Douban as the client meets it, on the loopback server behind the host override (the
// authorisation host, the API host, and the program's own site, so that the login's
// redirect lands here rather than leaving the machine).
//
// Login: GET "/service/auth2/auth" with client_id, redirect_uri and response_type=token
// serves a login form; its submission (POST "/service/auth2/login") redirects (302) to
// "<redirect>#access_token=…&expires_in=…", or to "<redirect>?error=access_denied". A
// user who authorised the program before is sent there by the GET itself.
//
// Post: POST "/shuo/statuses/" is checked byte for byte: "Authorization: Bearer <token>",
// "Content-Type: multipart/form-data; boundary=<N>" with N decimal, one Content-Length
// equal to the body's size, and the body exactly
//   --N CRLF  Content-Disposition: form-data; name="source" CRLF CRLF  <key> CRLF
//   --N CRLF  Content-Disposition: form-data; name="text" CRLF CRLF  <text> CRLF
//   --N CRLF  Content-Disposition: form-data; name="image"; filename="kelpo.jpg" CRLF
//             Content-Type: image/jpeg CRLF CRLF  <JPEG> CRLF  --N-- CRLF
// A post that fails the check gets 400 {"msg":"…","code":999}. Otherwise the answer is
// the chosen reply (a status object by default).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakes/LoopbackServer.h"

namespace kit_test {

struct DoubanAccount {
  std::string apiKey = "0a7c3e9b51d2f48e6b0c9a1d73e5f208";
  std::string authHost = "www.douban.test";
  std::string apiHost = "api.douban.test";
  std::string redirect = "http://site.qvcamera.test/douban";
  std::string token = "db tok+7/x";  // sent percent-encoded in the redirect
  std::string lifetime = "7776000";
};

struct ShuoCall {
  RecordedRequest request;
  std::string boundary;
  std::string source, text;
  kit::Data image;
  std::string failure;  // empty when the post passed the check
};

class FakeDouban {
 public:
  using Account = DoubanAccount;
  enum class Grant { Token, NoLifetime, ZeroLifetime, EmptyToken, Denied };
  enum class Answer { Status, TokenRefused, Empty, BothMarkers, NotUtf8, Unauthorized };

  explicit FakeDouban(Account account = {});

  const Account& account() const { return account_; }
  LoopbackServer& server() { return server_; }

  void setGrant(Grant grant);
  // The authorisation GET redirects at once, as for a user who authorised the program before.
  void setAlreadyAuthorised(bool authorised);
  void setAnswer(Answer answer);
  // The reply of an answer, as the double sends it.
  static Reply replyFor(Answer answer);

  std::vector<ShuoCall> calls() const;
  // Requests that reached the program's site (the redirect after a login).
  size_t siteRequests() const;

 private:
  std::optional<Reply> handle(const RecordedRequest& request);
  ShuoCall check(const RecordedRequest& request) const;
  // Where the login sends the browser, by the grant.
  std::string grantLocation() const;

  Account account_;
  mutable std::mutex mutex_;
  Grant grant_ = Grant::Token;
  bool alreadyAuthorised_ = false;
  Answer answer_ = Answer::Status;
  std::vector<ShuoCall> calls_;
  size_t siteRequests_ = 0;
  // Last, so it stops first: its thread answers from the state above until then.
  LoopbackServer server_;
};

}  // namespace kit_test
