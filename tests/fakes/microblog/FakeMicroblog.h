// The microblog open platform as the client meets it, on the loopback server behind the
// host override. It serves the OAuth 2 authorize page (a login form whose submission
// redirects to the app's redirect address with the token in the fragment, or with the
// refusal "code=101&checkType=error"), and the API paths below "/api/". Every API call is
// checked: OAuth 2 calls must carry the six authorisation parameters of the account,
// OAuth 1.0 calls a signature the double recomputes from what arrived. A call that fails
// the check gets the service's "ret 3, errcode 1" reply. Multipart bodies are split here
// (the client's have no closing delimiter).
//
// XML replies have one layout:
//   <root><ret>0</ret><errcode>0</errcode><msg>ok</msg><data>…</data></root>
// and a friend-list page's data is <hasnext>1</hasnext><info><name>id</name><nick>…</nick></info>…;
// an empty <data/> is null data.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/LoopbackServer.h"

namespace kit_test {

struct MicroblogCall {
  RecordedRequest request;
  std::string path;  // below "/api/"
  // Query, form body and multipart text fields, decoded (the signature left out).
  std::map<std::string, std::string> params;
  std::optional<kit::Data> picture;  // the multipart "pic" part
  std::vector<MultipartPart> parts;
  bool oauth1 = false;
  std::string authFailure;  // empty when the call passed the check
};

// The app and the one user the double knows.
struct MicroblogAccount {
  std::string appKey = "801234567";
  std::string appSecret = "0123456789abcdef0123456789abcdef";
  std::string redirectUri = "http://www.quorvane.test";
  std::string host = "open.microblog.test";
  std::string token = "tok-2a";
  std::string tokenSecret;  // OAuth 1.0 only
  std::string openid = "OPENID42";
  std::string openkey = "OPENKEY42";
  std::string expiresIn = "604800";
  std::string name = "camfan";
  std::string nick = "相机 fan";
};

class FakeMicroblog {
 public:
  using Account = MicroblogAccount;
  using ApiHandler = std::function<Reply(const MicroblogCall&)>;

  explicit FakeMicroblog(Account account = {});

  const Account& account() const { return account_; }
  LoopbackServer& server() { return server_; }

  // The reply of one API path (below "/api/") for calls that pass the check.
  void onApi(const std::string& path, ApiHandler handler);
  // One-shot replies for the next API calls that pass the check, used before the paths'.
  void enqueueApiReply(Reply reply);
  // The login form refuses instead of granting.
  void setRefuseLogin(bool refuse);
  // Every API call, checked, in arrival order.
  std::vector<MicroblogCall> calls() const;

  static std::string xmlReply(int ret, int errcode, const std::string& msg,
                              const std::string& data);
  static std::string friendPage(int ret, int hasnext,
                                const std::vector<std::pair<std::string, std::string>>& friends);

 private:
  std::optional<Reply> handle(const RecordedRequest& request);
  Reply authorizePage(const RecordedRequest& request);
  Reply login(const RecordedRequest& request);
  MicroblogCall check(const RecordedRequest& request) const;

  Account account_;
  mutable std::mutex mutex_;
  std::map<std::string, ApiHandler> handlers_;
  std::vector<MicroblogCall> calls_;
  std::vector<Reply> queued_;
  bool refuse_ = false;
  // Last, so it stops first: its thread answers from the state above until then.
  LoopbackServer server_;
};

}  // namespace kit_test
