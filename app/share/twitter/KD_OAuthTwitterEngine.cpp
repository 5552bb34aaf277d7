/*
 * Carries out the PIN login's token exchange and stores its outcome. requestRequestToken keeps a
 * request token, authorizeURLRequest builds the page request from it, setPin attaches the user's
 * PIN as verifier, and requestAccessToken trades token and PIN for the access token. Both token
 * POSTs go through signedPost and block until the reply. Failures go to the REST delegate. An
 * access token is written to the settings and then saved to the system account store, whose answer
 * reaches the save delegate after two hops to the main queue.
 */
#include "app/share/twitter/KD_OAuthTwitterEngine.h"

#include <cstdio>

#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/services/AccountStore.h"

namespace {

// Copies the reply bytes into a string as they are, with no decoding.
std::string text(const kit::Data& data) { return std::string(data.begin(), data.end()); }

// 32 hex digits: unique per request, as the service requires.
std::string makeNonce() {
  // Each %08x field gives exactly 8 hex digits for a 32-bit value, so 4 × 8 = 32 characters plus
  // the terminator fill the 33 bytes.
  char buffer[33];
  std::snprintf(buffer, sizeof buffer, "%08x%08x%08x%08x", kit::Random::uint32(), kit::Random::uint32(),
                kit::Random::uint32(), kit::Random::uint32());
  return buffer;
}

}  // namespace

std::shared_ptr<KD_OAuthTwitterEngine> KD_OAuthTwitterEngine::initOAuthWithDelegate(
    TwitterRestClientDelegate* delegate) {
  return std::make_shared<KD_OAuthTwitterEngine>(delegate);
}

KD_OAuthTwitterEngine::KD_OAuthTwitterEngine(TwitterRestClientDelegate* delegate)
    : TwitterRestClient(delegate),
      consumerKey_(kit::Bundle::infoString(kConsumerKeyKey)),
      consumerSecret_(kit::Bundle::infoString(kConsumerSecretKey)) {
  std::string base = "https://" + kit::Bundle::infoString(kHostKey) + "/";
  requestTokenURL_ = base + "oauth/request_token";
  accessTokenURL_ = base + "oauth/access_token";
  authorizeURL_ = base + "oauth/authorize";
}

kit::HttpResult KD_OAuthTwitterEngine::signedPost(const std::string& url,
                                                  const kit::OAuth1::Credentials& credentials,
                                                  const std::string& verifier, const std::string& callback) {
  kit::HttpRequest request(url, "POST");
  auto parsed = kit::Url::parse(url);
  if (parsed) {
    std::string timestamp = std::to_string(static_cast<long long>(kit::Clock::date()));
    // The callback is a protocol parameter: signed with the others and sent in the header.
    kit::OAuth1::Params extra;
    if (!callback.empty()) extra.emplace_back("oauth_callback", callback);
    auto protocol = kit::OAuth1::sign("POST", *parsed, extra, credentials, makeNonce(), timestamp, "1.0", verifier);
    // The callback is put back in front of the signed protocol parameters, so the header carries
    // it with them.
    protocol.insert(protocol.begin(), extra.begin(), extra.end());
    request.setHeader("Authorization", kit::OAuth1::authorizationHeader(protocol));
  }
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  return kit::HttpClient::sendSynchronous(std::move(request));
}

void KD_OAuthTwitterEngine::requestRequestToken() {
  // The consumer is made on the first token request and reused afterwards. No token exists yet, so
  // the token key and secret are empty.
  if (!consumer_) consumer_ = Consumer{consumerKey_, consumerSecret_};
  // A PIN login has no address to come back to: the callback is "oob" (out of band).
  auto result = signedPost(requestTokenURL_, {consumer_->key, consumer_->secret, "", ""}, "", kOutOfBand);
  if (!result.succeeded()) {
    KIT_LOGE("twitter: the request token was refused (status %d, error %d)", result.response.status,
             result.errorCode());
    // Any earlier request token stays in place. The reply body goes to the REST delegate.
    outhTicketFailedData(result.body);
    return;
  }
  // A successful but empty reply leaves the request token unset.
  if (!result.body.empty()) setRequestTokenWithData(result.body);
}

std::optional<kit::HttpRequest> KD_OAuthTwitterEngine::authorizeURLRequest() const {
  std::string key = requestToken_ ? requestToken_->key : std::string();
  if (key.empty() && requestToken_ && !requestToken_->secret.empty()) return std::nullopt;
  kit::HttpRequest request(authorizeURL_ + "?oauth_token=" + kit::percentEncode(key));
  request.timeout = kAuthorizeTimeout;
  return request;
}

void KD_OAuthTwitterEngine::setPin(const std::string& pin) {
  // Because the PIN is set on pin_ and on both stored tokens, it does not matter whether it comes
  // before or after the token replies. A request token parsed later picks up pin_ in
  // setRequestTokenWithData.
  pin_ = pin;
  if (requestToken_) requestToken_->verifier = pin;
  if (accessToken_) accessToken_->verifier = pin;
}

void KD_OAuthTwitterEngine::requestAccessToken() {
  if (!consumer_) consumer_ = Consumer{consumerKey_, consumerSecret_};
  // Without a request token, the POST is signed with an empty token key, secret and verifier.
  kit::OAuth1::Token token = requestToken_.value_or(kit::OAuth1::Token{});
  auto result = signedPost(accessTokenURL_, {consumer_->key, consumer_->secret, token.key, token.secret},
                           token.verifier, "");
  if (!result.succeeded()) {
    KIT_LOGE("twitter: the access token was refused (status %d, error %d)", result.response.status,
             result.errorCode());
    outhTicketFailedData(result.body);
    return;
  }
  if (!result.body.empty()) setAccessTokenWithData(result.body);
}

void KD_OAuthTwitterEngine::setRequestTokenWithData(const kit::Data& data) {
  auto token = kit::OAuth1::Token::fromReplyBody(text(data));
  if (!pin_.empty()) token.verifier = pin_;
  requestToken_ = std::move(token);
}

void KD_OAuthTwitterEngine::setAccessTokenWithData(const kit::Data& data) {
  std::string body = text(data);
  // For example, a reply of oauth_token=a&oauth_token_secret=b with PIN 1234567 is parsed as if it
  // ended in &oauth_verifier=1234567, so the access token carries the PIN. A reply that already
  // names oauth_verifier is left as it is.
  if (!pin_.empty() && body.find("oauth_verifier") == std::string::npos)
    body += "&oauth_verifier=" + kit::percentEncode(pin_);
  accessToken_ = kit::OAuth1::Token::fromReplyBody(body);
  twiiterLoginWithKeyAndSecret(accessToken_->key, accessToken_->secret);
}

void KD_OAuthTwitterEngine::outhTicketFailedData(const kit::Data& data) {
  // The REST delegate is not owned and may be unset; then the failure goes unreported.
  if (auto* d = delegate()) d->requestFailed(*this, data);
}

void KD_OAuthTwitterEngine::twiiterLoginWithKeyAndSecret(const std::string& key, const std::string& secret) {
  // The settings are written before the system save starts, so they keep the token even when that
  // save fails.
  QVSettingManager::set(setting::kTwitterAccessToken, key);
  QVSettingManager::set(setting::kTwitterSecretToken, secret);
  twitterLoginSysWithKeyAndSecret(key, secret);
}

void KD_OAuthTwitterEngine::twitterLoginSysWithKeyAndSecret(const std::string& key, const std::string& secret) {
  // The callbacks hold the engine weakly. Once it is released, the pending save is skipped or its
  // result is dropped.
  std::weak_ptr<KD_OAuthTwitterEngine> weak = weak_from_this();
  kit::AccountCredential credential{key, secret};
  kit::AccountStore::requestAccessToAccountsWithType(
      kit::AccountStore::kTypeTwitter, [weak, credential](bool) {
        // Whatever the answer, the account is saved; the save runs on the main thread
        // (where the keychain's cipher lives) and its answer comes back there.
        kit::MainQueue::async([weak, credential] {
          if (weak.expired()) return;
          kit::SystemAccount account{"", kit::AccountStore::kTypeTwitter, ""};
          kit::AccountStore::saveAccountWithCredential(account, credential, [weak](bool saved, int code) {
            // An account that already exists counts as saved, so logging in again still reports
            // success.
            bool ok = saved || code == kit::AccountStore::kErrorAccountAlreadyExists;
            kit::MainQueue::async([weak, ok] {
              if (auto engine = weak.lock()) engine->storeResult(ok);
            });
          });
        });
      });
}

void KD_OAuthTwitterEngine::storeResult(bool saved) {
  if (!saved) KIT_LOGE("twitter: the system account was not saved");
  // Every call comes through MainQueue::async, so the save delegate is told on the main thread.
  // Without a save delegate, a failure is only logged.
  if (!saveDelegate_) return;
  if (saved) saveDelegate_->storeTwitterSuccess();
  else saveDelegate_->storeTwitterFailed();
}
