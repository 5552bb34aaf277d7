// Twitter as a client meets it, on the loopback server behind the host override (the
// client speaks https to the host; the double rebuilds that address for the signature).
// The OAuth 1.0a PIN flow:
//   POST oauth/request_token  signed with the consumer alone, oauth_callback "oob"
//        (RFC 5849 2.1 requires a callback) -> a request token
//   GET  oauth/authorize?oauth_token=…  a form with "allow" and "deny" buttons; "allow"
//        posts back and gets the PIN page: <div id="oauth_pin"><code>PIN</code></div>,
//        or with pinInCode off <div id="oauth-pin">PIN</div>
//   POST oauth/access_token   signed with the consumer and the request token, carrying
//        the PIN as oauth_verifier -> the access token
// Posting a photo with the access token:
//   POST 1.1/media/upload.json     multipart/form-data, the picture as the part "media"
//        -> {"media_id":…,"media_id_string":"…",…}
//   POST 1.1/statuses/update.json  form body "status" and "media_ids" (an id uploaded
//        before) -> the tweet {"id_str":"…","text":"…",…}
// Every call is checked by the double's own RFC 5849 reading (OAuthCheck.h): the
// HMAC-SHA1 signature recomputed from the Authorization header, the query and a form
// body; the consumer key; a nonce never seen before; the token and the verifier. A
// refused call gets 401 and Twitter's error body.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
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

// A call of the posting API.
struct TwitterPostCall {
  RecordedRequest request;
  std::string endpoint;  // "media/upload" or "statuses/update"
  std::string failure;   // empty when the call passed the check
  kit::Data media;       // media/upload: the "media" part
  std::string status, mediaIds;  // statuses/update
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
  std::vector<TwitterPostCall> postCalls() const;
  // The posting API answers every call that passes the check with this instead.
  void setPostReply(std::optional<Reply> reply);
  // Twitter's answer to a token it does not know.
  static Reply invalidTokenReply();

 private:
  std::optional<Reply> handle(const RecordedRequest& request);
  Reply tokenRequest(const RecordedRequest& request, const std::string& endpoint);
  Reply postRequest(const RecordedRequest& request, const std::string& endpoint);
  // Why the call is refused ("" when it passes); `oauth` gets the header's parameters.
  std::string check(const RecordedRequest& request, const std::string& endpoint,
                    kit::HttpHeaders& oauth);

  Account account_;
  mutable std::mutex mutex_;
  std::set<std::string> nonces_;
  std::vector<TwitterTokenCall> calls_;
  std::vector<TwitterPostCall> posts_;
  std::set<std::string> mediaIds_;
  uint64_t nextMediaId_ = 710511363345354753ull;
  std::optional<Reply> postReply_;
  bool pinInCode_ = true;
  std::string shownPin_;
  // Last, so it stops first: its thread answers from the state above until then.
  LoopbackServer server_;
};

}  // namespace kit_test
