// The program's side of the messenger protocol: registering with the messenger, testing
// that it is installed and takes shares, sending it a message and reading what it sends
// back. Nothing here talks to a network: every exchange is a URL opened in the other
// app plus the shared boards of YomiApiDatastore.
//
// Settings (Info dictionary): "YomiAppIdentifier", the messenger's app identifier
// (default "com.harlune.myomi"); "YomiInstallURL", its page in the app store.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/harlune/YomiApiAdItem.h"
#include "app/harlune/YomiApiMessage.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace kit {
struct OpenedURL;
}

// What sendMessage answers.
enum YomiApiSendResult : int {
  YomiApiSendNotOpened = -1,        // the platform did not open the share URL
  YomiApiSendOK = 0,                // the share URL was built and opened
  YomiApiSendNotInstalled = 1,      // nothing opens "myomi://"
  YomiApiSendNotSupported = 2,      // nothing opens "myomiapi://"
  YomiApiSendBadType = 3,           // the message type is not 2, 4 or 5
  YomiApiSendNoObject = 4,          // the message carries no object
  YomiApiSendBadObject = 5,         // the object cannot be sent or turned into a URL
  YomiApiSendNotRegistered = 6,     // no scheme id has been registered
};

class YomiApi {
 public:
  // Puts the program's registration record (scheme id, identifier, version, name, up to
  // two icons) on the shared registration list and keeps the scheme id for sends.
  static void registerPluginWithId(const std::string& schemeId);
  static bool isYomiInstalled();
  static bool isYomiSupportApi();
  static int sendMessage(const std::shared_ptr<YomiApiMessage>& message);

  // A result or request URL from the messenger as a message; nothing for anything else.
  static std::shared_ptr<YomiApiMessage> handleOpenURL(const std::optional<kit::Url>& url);
  // As handleOpenURL, but a URL that the platform says was sent by an app other than the
  // messenger is refused (an unnamed sender is accepted).
  static std::shared_ptr<YomiApiMessage> handleOpenURLSourceApplicationAnnotation(
      const std::optional<kit::Url>& url, const std::string& sourceApplication,
      const kit::Value& annotation);
  static std::shared_ptr<YomiApiMessage> handleOpenURL(const kit::OpenedURL& opened);

  static std::optional<std::vector<std::shared_ptr<YomiApiAdItem>>> getAdItemArray();
  static std::string getYomiInstallURL();
  // Opens "myomi://sourceScheme=<scheme id>"; true when the platform opened it.
  static bool openYomiApp();

  // The messenger's app identifier, as the platform names senders.
  static std::string yomiAppIdentifier();
};
