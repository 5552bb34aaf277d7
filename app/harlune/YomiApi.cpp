/*
 * Implements the messenger protocol's entry points on top of YomiApiDatastore, YomiApiMessageUtil
 * and YomiOpenApiUtility. Registration gathers the app's identifier, version, display name and up
 * to two icon files from the bundle into a YomiPluginMetadata record, and stores it together with
 * the scheme id. sendMessage checks in order that the messenger and its API scheme open, that a
 * scheme is registered, and that the message's type and object are sendable. It then encodes the
 * message as a URL and opens it. Incoming URLs are filtered by sender before they are decoded back
 * into a message.
 */
#include "app/harlune/YomiApi.h"

#include <typeinfo>

#include "app/harlune/YomiApiDatastore.h"
#include "app/harlune/YomiApiLog.h"
#include "app/harlune/YomiApiMessageUtil.h"
#include "app/harlune/YomiOpenApiUtility.h"
#include "app/harlune/YomiPluginMetadata.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/services/UrlSchemes.h"

namespace {
constexpr size_t kMaxIcons = 2;

// An entry of the localised Info dictionary (the "InfoPlist" strings table), or of the
// plain one when the localised table has none.
std::optional<std::string> infoText(const std::string& key) {
  std::string localized = kit::Bundle::localizedString(key, "InfoPlist");
  // The strings lookup returns the key itself when the table lacks it, so an equal result means
  // there is no localised entry.
  if (localized != key) return localized;
  kit::Value plain = kit::Bundle::infoValue(key);
  if (plain.isString()) return *plain.string();
  return std::nullopt;
}

// The first non-empty icon list of the Info dictionary: the list keys, then the
// single-name keys, localised first. The localised table holds texts only, so it can
// give the single names but never a list.
std::vector<std::string> iconNames() {
  for (const char* key : {"CFBundleIconFile", "Icon file"}) {
    std::string name = kit::Bundle::localizedString(key, "InfoPlist");
    // A localised single icon name wins over any list in the plain Info dictionary.
    if (name != key && !name.empty()) return {name};
  }
  for (const char* key : {"CFBundleIconFiles", "Icon files"}) {
    std::vector<std::string> names;
    kit::Value value = kit::Bundle::infoValue(key);
    if (auto* list = value.array())
      for (auto& e : *list) names.push_back(e.toString());
    if (!names.empty()) return names;
  }
  for (const char* key : {"CFBundleIconFile", "Icon file"})
    if (std::string name = kit::Bundle::infoString(key); !name.empty()) return {name};
  return {};
}

std::optional<kit::Data> resourceBytes(const std::string& name, const std::string& type) {
  std::string path = kit::Paths::resource(name + "." + type);
  if (path.empty()) return std::nullopt;
  auto bytes = kit::readFile(path);
  if (!bytes || bytes->empty()) return std::nullopt;
  return bytes;
}

YomiPluginMetadata::IconFiles collectIcons() {
  YomiPluginMetadata::IconFiles icons;
  for (auto& name : iconNames()) {
    // Names that are skipped, or whose files are missing, do not count toward the limit of two.
    if (icons.size() >= kMaxIcons) break;
    if (name.empty()) continue;
    size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    size_t next = name.find('.', dot + 1);
    std::string base = name.substr(0, dot);
    std::string type = name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    if (auto bytes = resourceBytes(base, type)) icons[name] = std::move(*bytes);
  }
  // The bundle's icon.png is tried only when no listed icon loaded.
  if (icons.empty())
    if (auto bytes = resourceBytes("icon", "png")) icons["icon.png"] = std::move(*bytes);
  return icons;
}

bool canOpen(const char* text) { return YomiOpenApiUtility::canOpenURL(kit::Url::parse(text)); }
}  // namespace

void YomiApi::registerPluginWithId(const std::string& schemeId) {
  auto record = std::make_shared<YomiPluginMetadata>();
  record->scheme = schemeId;
  record->bundleIdentifier = kit::Bundle::infoString("CFBundleIdentifier");
  record->version = infoText("CFBundleVersion");
  record->displayName = infoText("CFBundleDisplayName");
  record->iconFiles = collectIcons();
  YomiApiDatastore::instance().registerWithMetadata(record);
  YomiApiDatastore::instance().setScheme(schemeId);
}

bool YomiApi::isYomiInstalled() { return canOpen("myomi://"); }

bool YomiApi::isYomiSupportApi() { return canOpen("myomiapi://"); }

int YomiApi::sendMessage(const std::shared_ptr<YomiApiMessage>& message) {
  if (!isYomiInstalled()) return YomiApiSendNotInstalled;
  if (!isYomiSupportApi()) return YomiApiSendNotSupported;
  // Installation and API support are checked before registration, so an unregistered app without
  // the messenger gets 1, not 6.
  if (!YomiApiDatastore::instance().scheme()) return YomiApiSendNotRegistered;
  // A null message gets type 0, so it fails the type test and is never dereferenced below.
  uint32_t type = message ? message->type : 0;
  if (type != YomiApiMessageTypeShare && type != YomiApiMessageTypeResponse &&
      type != YomiApiMessageTypeSend) {
    YOMI_API_LOG("parame error: illegal message type");
    return YomiApiSendBadType;
  }
  if (!message->object) {
    YOMI_API_LOG("param error: nil object");
    return YomiApiSendNoObject;
  }
  const YomiApiObject& o = *message->object;
  const std::type_info& cls = typeid(o);
  // Text, extend and image objects must match their class exactly, so subclasses of those are
  // refused, while any subclass of the URL or common content object passes.
  bool sendable = cls == typeid(YomiApiTextObject) || cls == typeid(YomiApiExtendObject) ||
                  cls == typeid(YomiApiImageObject) ||
                  dynamic_cast<const YomiApiURLObject*>(&o) != nullptr ||
                  dynamic_cast<const YomiApiCommonContentObject*>(&o) != nullptr;
  if (!sendable) {
    YOMI_API_LOG("param error: illegal object type");
    return YomiApiSendBadObject;
  }
  auto url = YomiApiMessageUtil::URLWithMessage(message);
  if (!url) {
    YOMI_API_LOG("param error: illegal object param");
    return YomiApiSendBadObject;
  }
  // An openURL answer of 0 counts as opened; any other value becomes -1.
  return YomiOpenApiUtility::openURL(url) == 0 ? YomiApiSendOK : YomiApiSendNotOpened;
}

std::shared_ptr<YomiApiMessage> YomiApi::handleOpenURL(const std::optional<kit::Url>& url) {
  return handleOpenURLSourceApplicationAnnotation(url, std::string(), kit::Value());
}

std::shared_ptr<YomiApiMessage> YomiApi::handleOpenURLSourceApplicationAnnotation(
    const std::optional<kit::Url>& url, const std::string& sourceApplication,
    const kit::Value& annotation) {
  // The annotation plays no part in either the check or the decoding.
  if (!sourceApplication.empty() && sourceApplication != yomiAppIdentifier()) {
    YOMI_API_LOG("refused a url sent by %s", sourceApplication.c_str());
    return nullptr;
  }
  return YomiApiMessageUtil::messageWithURL(url);
}

std::shared_ptr<YomiApiMessage> YomiApi::handleOpenURL(const kit::OpenedURL& opened) {
  return handleOpenURLSourceApplicationAnnotation(opened.url, opened.sourceApplication, kit::Value());
}

std::optional<std::vector<std::shared_ptr<YomiApiAdItem>>> YomiApi::getAdItemArray() {
  return YomiApiDatastore::instance().getAdItemArray();
}

std::string YomiApi::getYomiInstallURL() { return kit::Bundle::infoString("YomiInstallURL"); }

bool YomiApi::openYomiApp() {
  // Without a registered scheme, the URL ends in "sourceScheme=" with nothing after it.
  std::string text = "myomi://sourceScheme=" + YomiApiDatastore::instance().scheme().value_or("");
  return YomiOpenApiUtility::openURL(kit::Url::parse(text)) == 0;
}

std::string YomiApi::yomiAppIdentifier() {
  return kit::Bundle::infoString("YomiAppIdentifier", "com.harlune.myomi");
}
