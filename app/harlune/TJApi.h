// The chat library's public face: register this app's chat app id, test whether the
// chat app is there, send requests and responses to it, and read the URLs by which it
// opens this app. Class operations only; the registered app id and the conversation
// account of the last incoming command are the library's process-wide state.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/harlune/TJApiObject.h"
#include "platform/foundation/Url.h"

// Receives what the chat app sends; both callbacks optional.
class TJApiDelegate {
 public:
  virtual ~TJApiDelegate() = default;
  // GetMessageFromTJReq or ShowMessageFromTJReq.
  virtual void onReq(const std::shared_ptr<BaseReq>& req) {}
  // SendMessageToTJResp or SendAuthResp.
  virtual void onResp(const std::shared_ptr<BaseResp>& resp) {}
};

class TJApi {
 public:
  // Info.plist keys of the deployment's chat app settings.
  static constexpr const char* kInstallUrlKey = "TJAppInstallUrl";
  static constexpr const char* kChatAppIdentifierKey = "TJAppBundleIdentifier";
  static constexpr const char* kDefaultChatAppIdentifier = "com.harlune.pallowin";

  // Keeps the id and writes this app's register entry; false for no id (the id stays
  // registered also when the entry cannot be written).
  static bool registerApp(const std::string& appId);
  static bool isTJAppInstalled();
  static bool isTJAppSupportApi();
  static std::string getTJAppSupportMaxApiVersion();
  static std::string getTJAppInstallUrl();
  // Forgets the conversation account and opens the chat app.
  static bool openTJApp();
  static bool returnTJApp() { return openTJApp(); }

  // The query's parameters: pieces without "=" and values whose escapes do not decode
  // to UTF-8 text are skipped; a later key replaces an earlier one.
  static std::map<std::string, std::string> parseURLParams(const std::string& query);
  // True for a granted chat login callback (reported to the delegate); a refused one is
  // reported too but answers false.
  static bool handleAuthOpenUrl(const kit::Url& url, TJApiDelegate* delegate);
  // True when the URL was the chat app's and was handled. `sourceApplication` is the
  // sending app when the platform names it: a URL from any app but the chat app is then
  // refused and nothing is taken off the boards.
  static bool handleOpenURL(const kit::Url& url, TJApiDelegate* delegate,
                            const std::string& sourceApplication = {});
  // Store the request (response) and open the chat app; true when both happened.
  static bool sendReq(const std::shared_ptr<BaseReq>& req);
  static bool sendResp(const std::shared_ptr<BaseResp>& resp);

  // The chat app's identifier that incoming commands must come from.
  static std::string chatAppIdentifier();
  // The registered id (empty when none) and the remembered account.
  static std::string registeredAppId();
  static std::optional<std::string> conversationAccount();
  // Forgets the registration and the account (tests).
  static void resetForTesting();
};
