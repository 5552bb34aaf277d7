// The chat library's spare record of a registered app, keyed-archivable under the class
// name "AppRegisterInfo". Nothing in the program makes one; it is read only through
// the archive allow-list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"

class AppRegisterInfo : public kit::Archivable {
 public:
  // Adds the class to the archive allow-list (once; later calls do nothing).
  static void registerArchiveClass();
  // The record from archived fields; fields of the wrong kind stay zero.
  static std::shared_ptr<AppRegisterInfo> fromFields(const kit::Value::Dictionary& fields);

  std::string className() const override { return "AppRegisterInfo"; }
  kit::Value::Dictionary encode() const override;
  // "{ name:<appName> appid:<appID>}"
  std::string description() const;

  uint32_t appInfoVer = 0;
  bool needUpdateInfo = false;
  bool needUpdateIcon = false;
  bool needUpdateWatermark = false;
  bool appAddedByUser = false;
  std::optional<std::string> appName;
  std::optional<std::string> appID;
  std::optional<std::string> appIdentifier;
  std::optional<std::string> appDescription;
  std::optional<std::string> appInstallUrl;
  std::optional<std::string> appIconUrl;
  std::optional<std::string> appWatermarkUrl;
  uint32_t lastUpdateInfoTime = 0;
  uint32_t lastUpdateWatermarkTime = 0;
  uint32_t lastUpdateIconTime = 0;
};
