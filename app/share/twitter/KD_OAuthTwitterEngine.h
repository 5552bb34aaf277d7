// The token exchange of the Twitter login (OAuth 1.0a, PIN flow): a request token from
// the service, the address of its authorise page, and, once the user has the PIN, the
// access token. The access token is kept in the share settings and saved as the
// system's Twitter account, so that tweets can be sent afterwards; the save delegate
// hears on the main thread whether that worked. The token requests are synchronous.
// The host and the consumer key and secret are Info settings.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/base/SettingKeys.h"
#include "app/share/twitter/TwitterRestClient.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/OAuth1.h"

// Told on the main thread how saving the system account ended.
class KD_OAuthTwitterSaveToSysDelegate {
 public:
  virtual ~KD_OAuthTwitterSaveToSysDelegate() = default;
  virtual void storeTwitterSuccess() = 0;
  virtual void storeTwitterFailed() = 0;
};

class KD_OAuthTwitterEngine : public TwitterRestClient,
                              public std::enable_shared_from_this<KD_OAuthTwitterEngine> {
 public:
  // Info keys of the deployment settings.
  static constexpr const char* kHostKey = "TwitterHost";
  static constexpr const char* kConsumerKeyKey = "TwitterConsumerKey";
  static constexpr const char* kConsumerSecretKey = "TwitterConsumerSecret";
  // Share keys of the access token.
  static constexpr const char* kAccessTokenKey = setting::kTwitterAccessToken.name;
  static constexpr const char* kSecretTokenKey = setting::kTwitterSecretToken.name;
  static constexpr double kAuthorizeTimeout = 15;
  // The callback of a request token for a PIN login.
  static constexpr const char* kOutOfBand = "oob";

  // The client with its three addresses on the configured host and the consumer key and
  // secret from the settings.
  static std::shared_ptr<KD_OAuthTwitterEngine> initOAuthWithDelegate(TwitterRestClientDelegate* delegate);
  explicit KD_OAuthTwitterEngine(TwitterRestClientDelegate* delegate);

  // Whether the consumer exists (it is made by the first token request).
  bool OAuthSetup() const { return consumer_.has_value(); }
  // A signed POST with the consumer alone; a good reply becomes the request token.
  void requestRequestToken();
  // A GET of the authorise page for the request token, with a 15 s time-out; nothing when
  // the request token has a secret but no key.
  std::optional<kit::HttpRequest> authorizeURLRequest() const;
  // The PIN the user got becomes the verifier of both tokens.
  void setPin(const std::string& pin);
  // A signed POST with the consumer and the request token carrying the PIN; a good reply
  // becomes the access token, which is stored and saved as the system account.
  void requestAccessToken();

  // Stores the access token and secret in the share settings, then saves the account.
  void twiiterLoginWithKeyAndSecret(const std::string& key, const std::string& secret);
  // Saves a Twitter account holding the token in the system account store.
  void twitterLoginSysWithKeyAndSecret(const std::string& key, const std::string& secret);

  // What the signer reports of the token requests.
  void setRequestTokenWithData(const kit::Data& data);
  void setAccessTokenWithData(const kit::Data& data);
  void outhTicketFailedData(const kit::Data& data);

  const std::string& consumerKey() const { return consumerKey_; }
  const std::string& consumerSecret() const { return consumerSecret_; }
  const std::string& requestTokenURL() const { return requestTokenURL_; }
  const std::string& accessTokenURL() const { return accessTokenURL_; }
  const std::string& authorizeURL() const { return authorizeURL_; }
  const std::optional<kit::OAuth1::Token>& requestToken() const { return requestToken_; }
  const std::optional<kit::OAuth1::Token>& accessToken() const { return accessToken_; }
  const std::string& pin() const { return pin_; }

  // Not owned; the page that owns the engine clears it when it goes.
  KD_OAuthTwitterSaveToSysDelegate* saveDelegate() const { return saveDelegate_; }
  void setSaveDelegate(KD_OAuthTwitterSaveToSysDelegate* delegate) { saveDelegate_ = delegate; }

 private:
  struct Consumer {
    std::string key, secret;
  };
  // Sends a signed POST to `url`, with the callback parameter when one is given.
  kit::HttpResult signedPost(const std::string& url, const kit::OAuth1::Credentials& credentials,
                             const std::string& verifier, const std::string& callback);
  void storeResult(bool saved);

  std::string consumerKey_, consumerSecret_;
  std::string requestTokenURL_, accessTokenURL_, authorizeURL_;
  std::optional<Consumer> consumer_;
  std::optional<kit::OAuth1::Token> requestToken_, accessToken_;
  std::string pin_;
  KD_OAuthTwitterSaveToSysDelegate* saveDelegate_ = nullptr;
};
