/*
 * Builds this app's entry for a shared register board and writes it there under the app id.
 * buildAppDictionary gathers icon bytes, identifier and name from the bundle's Info dictionary,
 * finding the icon file through getIconString and iconName. registerApp stores the result on the
 * persistent board named by getRegisterPasteboardName.
 */
#include "app/harlune/KVApiRegister.h"

#include "app/harlune/PallowinApiUtil.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"

namespace {

constexpr const char* kItemType = PallowinApiUtil::kItemType;

// The icon's file name as the Info dictionary gives it; empty when it names none.
std::string iconName(const kit::Value& info) {
  bool twoX = PallowinApiUtil::is2xScreen();
  const kit::Value& files = info["CFBundleIconFiles"];
  if (auto list = files.array()) {
    for (auto& entry : *list) {
      const std::string* name = entry.string();
      if (name && (name->find("@2x") != std::string::npos) == twoX) return *name;
    }
    // Nothing fits the screen: the last name of the list.
    if (!list->empty() && list->back().string()) return *list->back().string();
    return {};
  }
  // Without an icon list, the single-name key is read as a string.
  return info["CFBundleIconFile"].toString();
}

}  // namespace

std::string KVApiRegister::getRegisterPasteboardName() { return "pallowin_register"; }

std::optional<kit::Value::Dictionary> KVApiRegister::getRegisterDictionary(
    const std::shared_ptr<kit::Pasteboard>& pasteboard) {
  if (!pasteboard) return std::nullopt;
  auto plist = PallowinApiUtil::propertyListFromData(pasteboard->dataForType(kItemType));
  if (!plist || !plist->isDictionary()) return std::nullopt;
  return *plist->dictionary();
}

std::optional<std::string> KVApiRegister::getIconString() {
  const kit::Value& info = kit::Bundle::info();
  if (!info.isDictionary() || info.size() == 0) return std::nullopt;
  std::string name = iconName(info);
  // With no name from the Info dictionary, the default file names are used.
  if (name.empty()) name = PallowinApiUtil::is2xScreen() ? "Icon@2x.png" : "Icon.png";
  return kit::Paths::resources() + "/" + name;
}

kit::Value::Dictionary KVApiRegister::buildAppDictionary(const std::string& appId) {
  kit::Value::Dictionary entry;
  if (auto path = getIconString()) {
    auto bytes = kit::readFile(*path);
    // An unreadable icon falls back to Icon.png in the resources; with neither readable, the entry
    // has no "appIcon".
    if (!bytes) bytes = kit::readFile(kit::Paths::resources() + "/Icon.png");
    if (bytes) entry["appIcon"] = kit::Value(*bytes);
  }
  kit::Value identifier = kit::Bundle::infoValue("CFBundleIdentifier");
  kit::Value display = kit::Bundle::infoValue("CFBundleDisplayName");
  kit::Value name = kit::Bundle::infoValue("CFBundleName");
  if (identifier.isString()) entry["appIdentifier"] = identifier;
  // A non-empty display name wins over the bundle name.
  if (display.isString() && !display.string()->empty()) entry["appName"] = display;
  else if (name.isString()) entry["appName"] = name;
  entry["appID"] = kit::Value(appId);
  return entry;
}

bool KVApiRegister::registerApp(const std::string& appId) {
  if (appId.empty()) return false;
  auto board = PallowinApiUtil::openPersistentPasteboard(getRegisterPasteboardName());
  return PallowinApiUtil::setDictionaryEntry(board, appId, kit::Value(buildAppDictionary(appId)));
}
