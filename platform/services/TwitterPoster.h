// Posting a status with pictures to Twitter with an account of the account store, as the
// platform's tweet sheet does: each picture goes up first (1.1/media/upload.json,
// multipart, the part "media"), then the status with the pictures' media ids
// (1.1/statuses/update.json, a form body). Every request is signed with OAuth 1.0a
// (HMAC-SHA1, the signature in the Authorization header) by the program's consumer key
// and the account's token. The service's host and the consumer key and secret come from
// the bundle's Info; tokens and secrets are never logged.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Value.h"
#include "platform/services/AccountStore.h"

namespace kit {

class TwitterPoster : public std::enable_shared_from_this<TwitterPoster> {
 public:
  // Info keys of the service's host and of the program's consumer key and secret.
  static constexpr const char* kHostInfoKey = "TwitterHost";
  static constexpr const char* kConsumerKeyInfoKey = "TwitterConsumerKey";
  static constexpr const char* kConsumerSecretInfoKey = "TwitterConsumerSecret";

  struct Outcome {
    bool posted = false;
    std::string statusId;  // the new tweet's id
    int errorCode = 0;     // a transport failure's URL error code, else 0
    int httpStatus = 0;    // the status of a refused request
    int serviceCode = 0;   // Twitter's own error code, when it gave one
    std::string message;   // Twitter's message, when it gave one
    bool pictureRefused = false;  // a picture's upload was answered without its media id
    bool keysMissing = false;     // the account's credential is not in the keychain
  };
  using Completion = std::function<void(const Outcome&)>;

  // The first Twitter account of the account store.
  static std::optional<SystemAccount> savedAccount();

  // Starts posting `text` with `jpegs` (each a JPEG file) as `account`; `completion`
  // runs once on the main loop, unless cancel() came first. An account without a
  // credential in the keychain fails at once (on the next turn of the main loop).
  static std::shared_ptr<TwitterPoster> post(const SystemAccount& account, const std::string& text,
                                             std::vector<Data> jpegs, Completion completion);
  // Stops the request in flight; no completion follows.
  void cancel();

  TwitterPoster(AccountCredential credential, std::string text, std::vector<Data> jpegs, Completion completion);

 private:
  void next();
  void uploadMedia(const Data& jpeg);
  void updateStatus();
  // Signs `request` (its form body's parameters included when `formParams` are given).
  void sign(HttpRequest& request, const std::vector<std::pair<std::string, std::string>>& formParams) const;
  // Sends `request`; a 2xx reply goes to `onSuccess` with its JSON (null when it has none),
  // anything else to fail().
  void send(HttpRequest request, std::function<void(const Value&, const HttpResult&)> onSuccess);
  // Reads Twitter's error body into the outcome and ends.
  void fail(const HttpResult& result);
  void end(Outcome outcome);

  AccountCredential credential_;
  std::string text_;
  std::vector<Data> jpegs_;
  std::vector<std::string> mediaIds_;
  Completion completion_;
  std::shared_ptr<HttpTask> task_;
  bool cancelled_ = false;
};

}  // namespace kit
