// The Sina Weibo web interface as the client meets it, on the loopback server behind the
// host override. The wire form the client and this double agree on:
//
//   GET  /oauth2/authorize      client_id, response_type "code", redirect_uri, display
//                               "mobile" in the query; answers a login form (ids "u", "p",
//                               "go") and a session cookie. Submitting the form (POST to
//                               the same path) redirects to "<redirect_uri>?code=<code>",
//                               to the same with further parameters after the code, or, on
//                               refusal, to an address whose last parameter is
//                               "error_code=21330".
//   POST /oauth2/access_token   form body: client_id, client_secret, grant_type
//                               "authorization_code", redirect_uri and the code as issued;
//                               answers {"access_token","remind_in","expires_in","uid"}.
//   /2/<method>                 every call carries "access_token": in the query (GET,
//                               post-data type 0), in the form body (type 1, with the form
//                               Content-Type) or as a multipart field (type 2, the picture
//                               as the file part "pic", image/jpeg).
//       statuses/upload.json    POST multipart: status, pic
//       statuses/update.json    POST form: status
//       friendships/create.json POST form: uid, screen_name
//       friendships/friends.json GET: uid, count, cursor; a page of `count` users from
//                               `cursor` as {"users":[{"id","idstr","screen_name","name"}…],
//                               "next_cursor","previous_cursor","total_number"}.
//
// A call that breaks the form gets the service's error reply {"error","error_code",
// "request"} (21332 for a wrong token, 10008 for a wrong parameter or transport).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/LoopbackServer.h"

namespace kit_test {

struct SinaCall {
  RecordedRequest request;
  std::string path;  // "oauth2/access_token", or the method below "/2/"
  std::map<std::string, std::string> params;  // query, form or multipart text fields, decoded
  std::optional<kit::Data> picture;           // the multipart "pic" part
  std::string pictureHeaders;
  std::string failure;  // empty when the call kept the wire form
};

struct SinaAccount {
  std::string appKey = "2813904417";
  std::string appSecret = "7c1e0f3a9b5d42e8a6f01b2c3d4e5f60";
  std::string host = "api.sina.test";
  std::string redirectUri = "http://";
  std::string code = "C123";
  std::string token = "2.00tokSina";
  std::string uid = "1404376560";
  long long expiresIn = 157679999;
};

class FakeSina {
 public:
  using Account = SinaAccount;
  enum class LoginResult { Code, CodeWithMore, Refuse };

  explicit FakeSina(Account account = {});

  const Account& account() const { return account_; }
  LoopbackServer& server() { return server_; }

  void setLoginResult(LoginResult result);
  // The token reply leaves out "uid".
  void setTokenWithoutUid(bool without);
  // The user's friends as (id, screen name), served in pages.
  void setFriends(std::vector<std::pair<std::string, std::string>> friends);
  // The friend page at this cursor answers the service error 21327 (nothing: none).
  void setFailingCursor(std::optional<long> cursor);
  // One-shot replies for the next calls below "/2/" that keep the wire form.
  void enqueueApiReply(Reply reply);

  // Token exchanges and API calls, in arrival order.
  std::vector<SinaCall> calls() const;
  size_t authorizePageLoads() const;

  static std::string errorReply(int code, const std::string& error, const std::string& request);

 private:
  std::optional<Reply> handle(const RecordedRequest& request);
  Reply authorizePage(const RecordedRequest& request);
  Reply submitLogin();
  Reply token(SinaCall& call);
  Reply api(SinaCall& call);
  SinaCall read(const RecordedRequest& request) const;

  Account account_;
  mutable std::mutex mutex_;
  LoginResult loginResult_ = LoginResult::Code;
  std::string issuedCode_;
  bool tokenWithoutUid_ = false;
  std::vector<std::pair<std::string, std::string>> friends_;
  std::optional<long> failingCursor_;
  std::vector<Reply> queued_;
  std::vector<SinaCall> calls_;
  size_t authorizeLoads_ = 0;
  // Last, so it stops first: its thread answers from the state above until then.
  LoopbackServer server_;
};

}  // namespace kit_test
