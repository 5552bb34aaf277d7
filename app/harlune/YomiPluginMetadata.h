// The record by which an app registers with the messenger: one per bundle identifier
// on the shared registration list.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"

class YomiPluginMetadata : public kit::Archivable {
 public:
  static constexpr const char* kClassName = "YomiPluginMetadata";
  using IconFiles = std::map<std::string, kit::Data>;


  int32_t ApiVersion = 1;
  std::optional<std::string> scheme;            // the app's scheme id
  std::optional<std::string> displayName;
  std::optional<std::string> bundleIdentifier;  // identifies the app in the list
  std::optional<std::string> version;
  std::optional<IconFiles> iconFiles;           // icon file name -> icon bytes

  // "ApiVersion: 1\nscheme: ...\n" and so on, then each icon's name and byte count
  // between braces.
  std::string description() const;

  std::string className() const override { return kClassName; }
  kit::Value::Dictionary encode() const override;
  // The other fields are read only when "ApiVersion" is 1 or more.
  static std::shared_ptr<YomiPluginMetadata> decode(const kit::Value::Dictionary& fields);
};
