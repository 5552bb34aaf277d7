// Helpers of the chat app protocol: property-list coding of the records on the shared
// boards, the URLs that open the chat app or another app, and whether the chat app is
// there. Class operations only. An empty app id stands for no id.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/services/Pasteboard.h"

class PallowinApiUtil {
 public:
  // The item type of every chat board's one item.
  static constexpr const char* kItemType = "content";
  // Largest property list read from a shared board; a larger one counts as absent.
  static constexpr size_t kMaxPropertyListBytes = 16u << 20;

  // True when the main screen's scale is 2.0; worked out once and kept.
  static bool is2xScreen();
  // Forgets the kept answer (tests change the screen).
  static void resetScreenScaleForTesting();

  // The decoded property list (any format); nothing for no data, undecodable data or
  // data over the bound.
  static std::optional<kit::Value> propertyListFromData(const std::optional<kit::Data>& data);
  // Binary property-list data; nothing when the value cannot be written.
  static std::optional<kit::Data> dataFromPropertyList(const kit::Value& plist);

  // The named board, made when missing and set persistent; nullptr when it cannot be had.
  static std::shared_ptr<kit::Pasteboard> openPersistentPasteboard(const std::string& name);
  // Puts `value` under `key` in the dictionary on the board's "content" item (a new
  // dictionary when the item holds none), reading and writing in one locked step so
  // that the other app's entries written meanwhile stay. False when the board cannot be
  // written or the dictionary encoded (the item is then left as it was).
  static bool setDictionaryEntry(const std::shared_ptr<kit::Pasteboard>& board,
                                 const std::string& key, const kit::Value& value);

  // "tovanu://app/<app id>/"; empty for no id.
  static std::string getPallowinUrl(const std::string& appId);
  // "<app id>://"; empty for no id.
  static std::string getAppUrl(const std::string& appId);
  // True when the URL begins with the app id followed by "://" (the scheme compared
  // without regard to case, as schemes are); false for no id.
  static bool isAppOpenUrl(const kit::Url& url, const std::string& appId);
  // True when the URL begins with `appId` + `rest` in the same manner.
  static bool urlBeginsWith(const kit::Url& url, const std::string& appId,
                            const std::string& rest);

  static bool isAppInstalled(const std::string& appId);
  static bool launchApp(const std::string& appId);
  // Whether "pallowin://" can be opened.
  static bool isTJAppSupportApi();
  // "version" of the chat app's information board, or nothing.
  static std::optional<std::string> _internal_getSDKVersion();
  // The chat app's version; "1.0" when it opens but says none; empty when absent.
  static std::string getSDKVersion();
};
