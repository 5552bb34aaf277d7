/*
 * Posts a status to Twitter as a chain of signed HTTP requests: one picture upload after another,
 * then the status update. post() builds the poster and calls next(), which picks the upload for
 * the first picture still without a media id, or the status update once every picture has one.
 * Each upload's reply appends its id and calls next() again, so uploads run strictly in order and
 * mediaIds_ lines up with jpegs_. Every request goes through send(), which holds the poster only
 * weakly, and every path finishes in end(), which runs the completion at most once and never after
 * cancel().
 */
#include "platform/services/TwitterPoster.h"

#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Multipart.h"
#include "platform/foundation/OAuth1.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

namespace kit {

namespace {

std::string serviceUrl(const std::string& path) {
  return "https://" + Bundle::infoString(TwitterPoster::kHostInfoKey) + "/" + path;
}

// 32 hex digits, new for every request.
std::string makeNonce() {
  // Each %08x of a 32-bit value is exactly 8 hex digits, so 4 groups fill 32 characters and the
  // 33rd holds the terminating zero.
  char buffer[33];
  std::snprintf(buffer, sizeof buffer, "%08x%08x%08x%08x", Random::uint32(), Random::uint32(), Random::uint32(),
                Random::uint32());
  return buffer;
}

}  // namespace

// Takes whichever account the store lists first; any others are ignored.
std::optional<SystemAccount> TwitterPoster::savedAccount() {
  auto accounts = AccountStore::accountsWithType(AccountStore::kTypeTwitter);
  if (accounts.empty()) return std::nullopt;
  return accounts.front();
}

std::shared_ptr<TwitterPoster> TwitterPoster::post(const SystemAccount& account, const std::string& text,
                                                   std::vector<Data> jpegs, Completion completion) {
  // The poster is made even without a credential, so the caller always gets an object it can
  // cancel; its empty credential is never used for signing, because next() is not called then.
  auto credential = AccountStore::credential(account);
  auto poster = std::make_shared<TwitterPoster>(credential.value_or(AccountCredential{}), text, std::move(jpegs),
                                                std::move(completion));
  if (!credential) {
    KIT_LOGE("twitter: the account has no credential in the keychain");
    std::weak_ptr<TwitterPoster> weak = poster;
    // The failure is posted to the main queue so the completion never runs inside post(); if the
    // caller has dropped the poster by then, the weak pointer fails and nothing runs.
    MainQueue::async([weak] {
      Outcome outcome;
      outcome.keysMissing = true;
      if (auto self = weak.lock()) self->end(outcome);
    });
    return poster;
  }
  // next() is called only after make_shared, because send() needs weak_from_this(), which is empty
  // until a shared_ptr owns the object.
  poster->next();
  return poster;
}

TwitterPoster::TwitterPoster(AccountCredential credential, std::string text, std::vector<Data> jpegs,
                             Completion completion)
    : credential_(std::move(credential)),
      text_(std::move(text)),
      jpegs_(std::move(jpegs)),
      completion_(std::move(completion)) {}

// Clearing completion_ as well as setting cancelled_ keeps a reply that is already on its way from
// reporting.
void TwitterPoster::cancel() {
  cancelled_ = true;
  completion_ = nullptr;
  if (task_) task_->cancel();
  task_.reset();
}

void TwitterPoster::next() {
  if (cancelled_) return;
  // The count of ids doubles as the index of the next picture: with two pictures and one id,
  // jpegs_[1] goes up; with two ids, the status follows.
  if (mediaIds_.size() < jpegs_.size()) uploadMedia(jpegs_[mediaIds_.size()]);
  else updateStatus();
}

// An unparsable URL leaves the request without an Authorization header. Form parameters are passed
// in because OAuth 1.0a signs a form-encoded body's fields; a fresh nonce and the current time
// make each signature different.
void TwitterPoster::sign(HttpRequest& request, const std::vector<std::pair<std::string, std::string>>& formParams) const {
  auto url = Url::parse(request.url);
  if (!url) return;
  OAuth1::Credentials credentials{Bundle::infoString(kConsumerKeyInfoKey), Bundle::infoString(kConsumerSecretInfoKey),
                                  credential_.token, credential_.secret};
  std::string timestamp = std::to_string(static_cast<long long>(Clock::date()));
  auto protocol = OAuth1::sign(request.method, *url, formParams, credentials, makeNonce(), timestamp, "1.0");
  request.setHeader("Authorization", OAuth1::authorizationHeader(protocol));
}

void TwitterPoster::uploadMedia(const Data& jpeg) {
  HttpRequest request(serviceUrl("1.1/media/upload.json"), "POST");
  // A multipart body is not part of the signature (RFC 5849, 3.4.1.3.1).
  MultipartFormData form;
  form.addFile("media", "photo.jpg", "image/jpeg", jpeg);
  request.body = form.finish();
  request.setHeader("Content-Type", form.contentType());
  sign(request, {});
  // Capturing this is sound only because send() calls onSuccess after locking the poster.
  send(std::move(request), [this](const Value& reply, const HttpResult& result) {
    std::string id = reply["media_id_string"].toString();
    // A 2xx reply without an id still ends the post, reporting that reply's status with
    // pictureRefused.
    if (id.empty()) {
      KIT_LOGE("twitter: the picture's upload answered no media id");
      Outcome outcome;
      outcome.httpStatus = result.response.status;
      outcome.pictureRefused = true;
      return end(outcome);
    }
    mediaIds_.push_back(id);
    next();
  });
}

void TwitterPoster::updateStatus() {
  std::vector<std::pair<std::string, std::string>> form{{"status", text_}};
  if (!mediaIds_.empty()) {
    std::string ids;
    // Ids are joined with commas, e.g. "111" and "222" become "111,222".
    for (const auto& id : mediaIds_) ids += (ids.empty() ? "" : ",") + id;
    form.emplace_back("media_ids", ids);
  }
  HttpRequest request(serviceUrl("1.1/statuses/update.json"), "POST");
  std::string body;
  // The body is encoded with the same OAuth1::encode the signature uses, so the signed fields and
  // the sent ones match.
  for (const auto& [name, value] : form) body += (body.empty() ? "" : "&") + OAuth1::encode(name) + "=" + OAuth1::encode(value);
  request.body = Data(body.begin(), body.end());
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  sign(request, form);
  send(std::move(request), [this](const Value& reply, const HttpResult&) {
    Outcome outcome;
    outcome.posted = true;
    outcome.statusId = reply["id_str"].toString();
    end(outcome);
  });
}

void TwitterPoster::send(HttpRequest request, std::function<void(const Value&, const HttpResult&)> onSuccess) {
  std::weak_ptr<TwitterPoster> weak = weak_from_this();
  // The task is kept in task_ only so cancel() can stop it.
  task_ = HttpClient::fetch(std::move(request), [weak, onSuccess = std::move(onSuccess)](const HttpResult& result) {
    auto self = weak.lock();
    // A reply that arrives after cancel() or after the poster is gone is dropped.
    if (!self || self->cancelled_) return;
    if (!result.succeeded()) return self->fail(result);
    onSuccess(valueFromJson(result.text()).value_or(Value()), result);
  });
}

void TwitterPoster::fail(const HttpResult& result) {
  Outcome outcome;
  outcome.errorCode = result.errorCode();
  // A transport error reports status 0; only the first entry of Twitter's "errors" array is read.
  outcome.httpStatus = result.error ? 0 : result.response.status;
  if (auto reply = valueFromJson(result.text())) {
    const Value::Array* errors = (*reply)["errors"].array();
    if (errors && !errors->empty()) {
      outcome.serviceCode = int(errors->front()["code"].toInt());
      outcome.message = errors->front()["message"].toString();
    }
  }
  KIT_LOGE("twitter: posting failed (status %d, error %d, service code %d)", outcome.httpStatus, outcome.errorCode,
           outcome.serviceCode);
  end(outcome);
}

void TwitterPoster::end(Outcome outcome) {
  task_.reset();
  // Moving the completion out before calling it leaves completion_ empty during the call, so any
  // later end() finds nothing to run.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion && !cancelled_) completion(outcome);
}

}  // namespace kit
