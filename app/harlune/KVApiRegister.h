// This app's entry on the chat app's register board: by it the chat app learns this
// app's name, icon and bundle identifier. Class operations only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/services/Pasteboard.h"

class KVApiRegister {
 public:
  // "pallowin_register"
  static std::string getRegisterPasteboardName();
  // The dictionary (app id -> entry) on the board, or nothing when the board holds none
  // or something else.
  static std::optional<kit::Value::Dictionary> getRegisterDictionary(
      const std::shared_ptr<kit::Pasteboard>& pasteboard);
  // Full path of the icon file to send; nothing when the bundle has no Info dictionary.
  static std::optional<std::string> getIconString();
  // A new register entry: "appIcon", "appIdentifier", "appName", "appID".
  static kit::Value::Dictionary buildAppDictionary(const std::string& appId);
  // Stores this app's entry under `appId`, keeping the other apps' entries. True when
  // the board was written; false for no id.
  static bool registerApp(const std::string& appId);
};
