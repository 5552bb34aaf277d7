/*
 * Keeps the registered app id and the conversation account in one static State guarded by a mutex,
 * and routes all traffic with the chat app through it. An outgoing request or response becomes an
 * AppCommunicateData record stamped with the current account. The record is written for the
 * registered id, and then the chat app's URL is opened, which also forgets the account. An
 * incoming URL is tried first as a login callback and then as an open URL, whose record is read
 * back and passed to the delegate by command. registerApp must come first, because every send and
 * open needs a non-empty id.
 */
#include "app/harlune/TJApi.h"

#include <mutex>

#include "app/harlune/AppCommunicate.h"
#include "app/harlune/KVApiRegister.h"
#include "app/harlune/PallowinApiUtil.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/UrlSchemes.h"

namespace {

// Sends come from the share queue while URLs are handled on the main thread.
struct State {
  std::mutex mutex;
  std::string appId;
  std::optional<std::string> account;
};

State& state() {
  // A function-local static, so the state is built on first use and its construction is
  // thread-safe.
  static State s;
  return s;
}

std::optional<std::string> param(const std::map<std::string, std::string>& params,
                                 const char* key) {
  auto it = params.find(key);
  return it == params.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Writes the record of a request or response and opens the chat app.
bool sendRecord(AppCommunicateData& record) {
  std::string appId = TJApi::registeredAppId();
  // The chat app is not opened when the record could not be written.
  if (!AppCommunicate::setAppCommunicateDataForAppID(&record, appId)) return false;
  return TJApi::openTJApp();
}

}  // namespace

bool TJApi::registerApp(const std::string& appId) {
  if (appId.empty()) return false;
  {
    std::lock_guard lock(state().mutex);
    state().appId = appId;
  }
  return KVApiRegister::registerApp(appId);
}

std::string TJApi::registeredAppId() {
  std::lock_guard lock(state().mutex);
  return state().appId;
}

std::optional<std::string> TJApi::conversationAccount() {
  std::lock_guard lock(state().mutex);
  return state().account;
}

void TJApi::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().appId.clear();
  state().account.reset();
}

bool TJApi::isTJAppInstalled() {
  std::string appId = registeredAppId();
  // Needs both a registered id and an openable chat-app URL for that id; with no registration the
  // answer is false and the platform is not asked.
  return !appId.empty() &&
         kit::UrlSchemes::shared().canOpenURL(PallowinApiUtil::getPallowinUrl(appId));
}

bool TJApi::isTJAppSupportApi() { return PallowinApiUtil::isTJAppSupportApi(); }

std::string TJApi::getTJAppSupportMaxApiVersion() { return PallowinApiUtil::getSDKVersion(); }

std::string TJApi::getTJAppInstallUrl() { return kit::Bundle::infoString(kInstallUrlKey); }

std::string TJApi::chatAppIdentifier() {
  return kit::Bundle::infoString(kChatAppIdentifierKey, kDefaultChatAppIdentifier);
}

bool TJApi::openTJApp() {
  std::string appId;
  {
    std::lock_guard lock(state().mutex);
    // The account is cleared before the open, whether or not the open succeeds, so a later send
    // carries no stale account.
    state().account.reset();
    appId = state().appId;
  }
  if (appId.empty()) return false;
  return kit::UrlSchemes::shared().openURL(PallowinApiUtil::getPallowinUrl(appId));
}

std::map<std::string, std::string> TJApi::parseURLParams(const std::string& query) {
  std::map<std::string, std::string> params;
  size_t start = 0;
  // The <= lets the last piece be read, even an empty one after a trailing "&". For example,
  // "a=1&b" gives only a→1, because "b" has no "=".
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string::npos) amp = query.size();
    std::string_view piece(query.data() + start, amp - start);
    start = amp + 1;
    auto eq = piece.find('=');
    if (eq == std::string_view::npos) continue;
    // The value is all after the first "=", so Base64 padding in it survives.
    auto value = kit::percentDecodeUtf8(piece.substr(eq + 1));
    if (!value) continue;
    params[std::string(piece.substr(0, eq))] = std::move(*value);
  }
  return params;
}

bool TJApi::handleAuthOpenUrl(const kit::Url& url, TJApiDelegate* delegate) {
  std::string appId = registeredAppId();
  bool granted = PallowinApiUtil::urlBeginsWith(url, appId, "timeline/auth/allow");
  bool refused = !granted && PallowinApiUtil::urlBeginsWith(url, appId, "timeline/auth/deny");
  if (!granted && !refused) return false;
  auto params = parseURLParams(url.query.value_or(""));
  auto resp = std::make_shared<SendAuthResp>();
  resp->state = param(params, "state");
  if (granted) {
    resp->token = param(params, "access_token");
    resp->userName = param(params, "username");
    resp->errCode = 0;
    auto expires = param(params, "expires_in");
    // An absent, zero or non-numeric expires_in gives a date in the distant future; "3600" gives
    // now plus one hour.
    long long seconds = expires ? std::atoll(expires->c_str()) : 0;
    resp->expireDate = seconds != 0 ? kit::Date{kit::Clock::date() + double(seconds)}
                                    : kit::distantFuture();
  } else {
    resp->errCode = -4;
    resp->errStr = param(params, "reason");
  }
  if (delegate) delegate->onResp(resp);
  // A refused login answers false, so handleOpenURL goes on to test the URL as an app open URL.
  return granted;
}

bool TJApi::handleOpenURL(const kit::Url& url, TJApiDelegate* delegate,
                          const std::string& sourceApplication) {
  if (!delegate) return false;
  if (!sourceApplication.empty() && sourceApplication != chatAppIdentifier()) {
    KIT_LOGE("chat URL from another app refused: %s", sourceApplication.c_str());
    return false;
  }
  if (handleAuthOpenUrl(url, delegate)) return true;
  std::string appId = registeredAppId();
  if (!PallowinApiUtil::isAppOpenUrl(url, appId)) return false;
  auto record = AppCommunicate::appCommunicateDataForAppID(appId);
  if (!record) return false;
  {
    std::lock_guard lock(state().mutex);
    // The account is stored before dispatch, so a reply sent from inside the delegate callback
    // carries it.
    state().account = record->conversationAccount;
  }
  switch (record->command()) {
    case TJCommandMediaMessage:
    case TJCommandGetMessageReq: {
      auto req = record->DataToReq();
      if (!req) return false;
      delegate->onReq(req);
      return true;
    }
    case TJCommandSendMessageResp:
    case TJCommandSendMessageResp2:
    case TJCommandAuthResp: {
      auto resp = record->DataToResp();
      if (!resp) return false;
      delegate->onResp(resp);
      return true;
    }
    // Other commands count as handled, so the URL is not passed on, though the delegate hears
    // nothing.
    default:
      return true;
  }
}

bool TJApi::sendReq(const std::shared_ptr<BaseReq>& req) {
  if (!req) return false;
  AppCommunicateData record;
  record.conversationAccount = conversationAccount();
  if (!record.ReqToData(req)) return false;
  return sendRecord(record);
}

bool TJApi::sendResp(const std::shared_ptr<BaseResp>& resp) {
  if (!resp) return false;
  AppCommunicateData record;
  record.conversationAccount = conversationAccount();
  record.returnFromApp = true;
  // The response's errCode travels as the record's result, alongside the converted response
  // itself.
  record.result = resp->errCode;
  if (!record.RespToData(resp)) return false;
  return sendRecord(record);
}
