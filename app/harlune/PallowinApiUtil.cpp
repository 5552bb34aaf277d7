/*
 * Holds the chat protocol's class-level helpers, with one cached screen-scale answer as their only
 * state. Board records are property lists: setDictionaryEntry decodes the stored item with
 * propertyListFromData, adds one key and re-encodes with dataFromPropertyList, all inside the
 * board's updateData callback. The URL helpers build and test the schemes that open apps.
 * getSDKVersion reads the chat app's information board, and when that gives nothing it falls back
 * to whether the chat app's scheme opens.
 */
#include "app/harlune/PallowinApiUtil.h"

#include <atomic>
#include <cctype>

#include "platform/foundation/Plist.h"
#include "platform/services/UrlSchemes.h"
#include "platform/ui/Screen.h"

namespace {

// One atomic int holds both "unknown" (-1) and the answer (0 or 1). If several first calls race,
// each one computes the scale and stores a value.
std::atomic<int> gIs2x{-1};  // -1 not yet known

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool PallowinApiUtil::is2xScreen() {
  int known = gIs2x.load();
  if (known < 0) {
    known = kit::Screen::main().scale() == 2.0 ? 1 : 0;
    gIs2x.store(known);
  }
  return known == 1;
}

void PallowinApiUtil::resetScreenScaleForTesting() { gIs2x.store(-1); }

std::optional<kit::Value> PallowinApiUtil::propertyListFromData(
    const std::optional<kit::Data>& data) {
  // An empty item counts as absent, so a board with nothing stored gives no property list and no
  // decode is tried.
  if (!data || data->empty() || data->size() > kMaxPropertyListBytes) return std::nullopt;
  return kit::Plist::read(*data);
}

std::optional<kit::Data> PallowinApiUtil::dataFromPropertyList(const kit::Value& plist) {
  if (plist.isNull()) return std::nullopt;
  return kit::Plist::writeBinary(plist);
}

std::shared_ptr<kit::Pasteboard> PallowinApiUtil::openPersistentPasteboard(
    const std::string& name) {
  auto board = kit::Pasteboard::withName(name, true);
  // A board that is already persistent is returned as it is; the board is dropped only when
  // switching it to persistent fails.
  if (board && !board->isPersistent() && !board->setPersistent(true)) return nullptr;
  return board;
}

bool PallowinApiUtil::setDictionaryEntry(const std::shared_ptr<kit::Pasteboard>& board,
                                         const std::string& key, const kit::Value& value) {
  if (!board) return false;
  bool encoded = false;
  bool stored = board->updateData(kItemType, [&](const std::optional<kit::Data>& current) {
    auto plist = propertyListFromData(current);
    kit::Value::Dictionary all;
    // A stored value that is not a dictionary, and data that cannot be read, are both replaced by
    // a new dictionary that holds only this key.
    if (plist && plist->isDictionary()) all = *plist->dictionary();
    all[key] = value;
    auto bytes = dataFromPropertyList(kit::Value(std::move(all)));
    encoded = bytes.has_value();
    // Returning the current data leaves the item unchanged when encoding fails; encoded then makes
    // the call answer false even if the store succeeded.
    return bytes ? bytes : current;
  });
  return stored && encoded;
}

std::string PallowinApiUtil::getPallowinUrl(const std::string& appId) {
  return appId.empty() ? std::string() : "tovanu://app/" + appId + "/";
}

std::string PallowinApiUtil::getAppUrl(const std::string& appId) {
  return appId.empty() ? std::string() : appId + "://";
}

bool PallowinApiUtil::urlBeginsWith(const kit::Url& url, const std::string& appId,
                                    const std::string& rest) {
  if (appId.empty()) return false;
  // The parsed URL keeps its scheme in lower case.
  std::string prefix = lower(appId) + "://" + rest;
  return url.toString().compare(0, prefix.size(), prefix) == 0;
}

bool PallowinApiUtil::isAppOpenUrl(const kit::Url& url, const std::string& appId) {
  return urlBeginsWith(url, appId, "");
}

bool PallowinApiUtil::isAppInstalled(const std::string& appId) {
  return kit::UrlSchemes::shared().canOpenURL(getAppUrl(appId));
}

bool PallowinApiUtil::launchApp(const std::string& appId) {
  return kit::UrlSchemes::shared().openURL(getAppUrl(appId));
}

bool PallowinApiUtil::isTJAppSupportApi() {
  return kit::UrlSchemes::shared().canOpenURL("pallowin://");
}

std::optional<std::string> PallowinApiUtil::_internal_getSDKVersion() {
  // Written by the chat app; only read, never made here.
  auto board = kit::Pasteboard::withNameIfExists("pallowin_sdk_infomation");
  if (!board) return std::nullopt;
  auto plist = propertyListFromData(board->dataForType(kItemType));
  if (!plist || !plist->isDictionary()) return std::nullopt;
  if (auto version = (*plist)["version"].string()) return *version;
  return std::nullopt;
}

std::string PallowinApiUtil::getSDKVersion() {
  if (auto version = _internal_getSDKVersion()) return *version;
  return isTJAppSupportApi() ? "1.0" : "";
}
