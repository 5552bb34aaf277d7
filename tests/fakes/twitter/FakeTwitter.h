// The OAuth 1.0a PIN flow of Twitter as a client meets it, on the loopback server behind
// the host override (the client speaks https to the host; the double rebuilds that
// address for the signature):
//   POST oauth/request_token  signed with the consumer alone -> a request token
//   GET  oauth/authorize?oauth_token=…  a form with "allow" and "deny" buttons; "allow"
//        posts back and gets the PIN page: <div id="oauth_pin"><code>PIN</code></div>,
//        or with pinInCode off <div id="oauth-pin">PIN</div>
//   POST oauth/access_token   signed with the consumer and the request token, carrying
//        the PIN as oauth_verifier -> the access token
// Every token request is checked as RFC 5849 says: the HMAC-SHA1 signature recomputed
// from the Authorization header, the query and a form body; the consumer key; a nonce
// never seen before; the token and the verifier. A refused request gets 401 and a text.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/LoopbackServer.h"

namespace kit_test {

struct TwitterAccount {
  std::string host = "api.twitter.test";
  std::string consumerKey = "qvCamConsumerKey21chr";                         // 21
  std::string consumerSecret = "qvCamConsumerSecretOf42CharactersForTests0";  // 42
  std::string requestToken = "req-token-1";
  std::string requestSecret = "req-secret-1";
  std::string accessToken = "42-acc-token";
  std::string accessSecret = "acc-secret-42";
  std::string pin = "1234567";
  std::string screenName = "camfan";
};

struct TwitterTokenCall {
  RecordedRequest request;
  std::string endpoint;  // "request_token" or "access_token"
  kit::HttpHeaders oauth;  // the protocol parameters of the Authorization header
  std::string failure;     // empty when the call passed the check
};

class FakeTwitter {
 public:
  using Account = TwitterAccount;

  explicit FakeTwitter(Account account = {});

  const Account& account() const { return account_; }
  LoopbackServer& server() { return server_; }
  // The PIN page puts the digits inside a <code> element (default) or directly in the div.
  void setPinInCode(bool inCode);
  // The PIN page shows this text instead of the account's PIN.
  void setShownPin(std::string pin);
  std::vector<TwitterTokenCall> tokenCalls() const;

 private:
  std::optional<Reply> handle(const RecordedRequest& request);
  Reply tokenRequest(const RecordedRequest& request, const std::string& endpoint);
  std::string check(const RecordedRequest& request, const std::string& endpoint,
                    kit::HttpHeaders& oauth);

  Account account_;
  mutable std::mutex mutex_;
  std::set<std::string> nonces_;
  std::vector<TwitterTokenCall> calls_;
  bool pinInCode_ = true;
  std::string shownPin_;
  // Last, so it stops first: its thread answers from the state above until then.
  LoopbackServer server_;
};

}  // namespace kit_test
