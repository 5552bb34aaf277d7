/*
 * Converts the registration record to and from the keyed-archive field dictionary and prints it.
 * When decoding stops at a bad field, the fields already read are kept.
 */
#include "app/harlune/YomiPluginMetadata.h"

#include <limits>

#include "app/harlune/YomiArchiveFields.h"

namespace {
kit::Value textValue(const std::optional<std::string>& t) { return t ? kit::Value(*t) : kit::Value(); }
// An absent field prints as "(null)", so it can be told apart from an empty one.
std::string shown(const std::optional<std::string>& t) { return t ? *t : "(null)"; }
}  // namespace

kit::Value::Dictionary YomiPluginMetadata::encode() const {
  kit::Value::Dictionary d;
  d["ApiVersion"] = kit::Value(int64_t(ApiVersion));
  // Absent text fields are stored as null values, while iconFiles below gets no key at all when
  // absent.
  d["scheme"] = textValue(scheme);
  d["displayName"] = textValue(displayName);
  d["bundleIdentifier"] = textValue(bundleIdentifier);
  d["version"] = textValue(version);
  if (iconFiles) {
    kit::Value::Dictionary icons;
    for (auto& [name, bytes] : *iconFiles) icons[name] = kit::Value(bytes);
    d["iconFiles"] = kit::Value(std::move(icons));
  }
  return d;
}

std::shared_ptr<YomiPluginMetadata> YomiPluginMetadata::decode(const kit::Value::Dictionary& fields) {
  YomiArchiveFields f(fields);
  auto record = std::make_shared<YomiPluginMetadata>();
  int64_t apiVersion = f.integer("ApiVersion");
  bool fits = apiVersion >= std::numeric_limits<int32_t>::min() &&
              apiVersion <= std::numeric_limits<int32_t>::max();
  // A value outside 32 bits, such as 4294967296, becomes 0. The next check treats that like a
  // version below 1 and returns with every other field left absent.
  record->ApiVersion = fits ? int32_t(apiVersion) : 0;
  if (record->ApiVersion < 1) return record;
  record->scheme = f.text("scheme");
  record->displayName = f.text("displayName");
  record->bundleIdentifier = f.text("bundleIdentifier");
  record->version = f.text("version");
  if (auto* icons = f["iconFiles"].dictionary()) {
    IconFiles map;
    for (auto& [name, bytes] : *icons) {
      // A single non-data entry drops all icons, but the text fields already read stay on the
      // record.
      if (!bytes.isData()) return record;  // a list with foreign entries is no icon list
      map[name] = *bytes.data();
    }
    record->iconFiles = std::move(map);
  }
  return record;
}

std::string YomiPluginMetadata::description() const {
  std::string s = "ApiVersion: " + std::to_string(ApiVersion) + "\n";
  s += "scheme: " + shown(scheme) + "\n";
  s += "displayName: " + shown(displayName) + "\n";
  s += "bundleIdentifier: " + shown(bundleIdentifier) + "\n";
  s += "version: " + shown(version) + "\n";
  s += "iconFiles:\n{\n";
  if (iconFiles)
    for (auto& [name, bytes] : *iconFiles)
      s += "iconname: " + name + "\niconsize: " + std::to_string(bytes.size()) + "\n";
  s += "}";
  return s;
}
