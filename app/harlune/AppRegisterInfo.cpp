/*
 * Turns the registered-app record into an archive field dictionary and back. Three key tables pair
 * each archive key with a member pointer, and decoding and encoding both walk the same tables, so
 * a new field needs only one new table row. Decoding copies a value only when it has the expected
 * kind and leaves every other member at its default. Registration hands `fromFields` to the
 * archive registry as the factory for the class name.
 */
#include "app/harlune/AppRegisterInfo.h"

#include <mutex>

namespace {

using kit::Value;

// Archive keys of the text fields, in the order written.
struct TextKey {
  const char* key;
  std::optional<std::string> AppRegisterInfo::*field;
};
// Archive keys and member names differ in places: "description" fills `appDescription` and
// "appurl" fills `appInstallUrl`.
const TextKey kTextKeys[] = {
    {"appID", &AppRegisterInfo::appID},
    {"appIdentifier", &AppRegisterInfo::appIdentifier},
    {"appName", &AppRegisterInfo::appName},
    {"description", &AppRegisterInfo::appDescription},
    {"appurl", &AppRegisterInfo::appInstallUrl},
    {"appiconurl", &AppRegisterInfo::appIconUrl},
    {"appwatermarkurl", &AppRegisterInfo::appWatermarkUrl},
};
struct FlagKey {
  const char* key;
  bool AppRegisterInfo::*field;
};
const FlagKey kFlagKeys[] = {
    {"added", &AppRegisterInfo::appAddedByUser},
    {"needUpdateInfo", &AppRegisterInfo::needUpdateInfo},
    {"needUpdateIcon", &AppRegisterInfo::needUpdateIcon},
    {"needUpdateWaterMark", &AppRegisterInfo::needUpdateWatermark},
};
struct NumberKey {
  const char* key;
  uint32_t AppRegisterInfo::*field;
};
const NumberKey kNumberKeys[] = {
    {"appInfoVer", &AppRegisterInfo::appInfoVer},
    {"lastUpdateInfoTime", &AppRegisterInfo::lastUpdateInfoTime},
    {"lastUpdateWatermarkTime", &AppRegisterInfo::lastUpdateWatermarkTime},
    {"lastUpdateIconTime", &AppRegisterInfo::lastUpdateIconTime},
};

}  // namespace

void AppRegisterInfo::registerArchiveClass() {
  static std::once_flag once;
  // `call_once` registers the factory a single time, even when several threads call in at once.
  std::call_once(once, [] {
    kit::ArchiveRegistry::registerClass("AppRegisterInfo", [](const Value::Dictionary& fields) {
      return fromFields(fields);
    });
  });
}

std::shared_ptr<AppRegisterInfo> AppRegisterInfo::fromFields(const Value::Dictionary& fields) {
  auto info = std::make_shared<AppRegisterInfo>();
  auto get = [&](const char* key) -> const Value* {
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
  };
  // Text fields are taken only when the value is a string. Flags accept any number and are read
  // through `toBool`.
  for (auto& k : kTextKeys)
    if (auto v = get(k.key); v && v->string()) info.get()->*k.field = *v->string();
  for (auto& k : kFlagKeys)
    if (auto v = get(k.key); v && v->isNumber()) info.get()->*k.field = v->toBool();
  // Integer and real values are both accepted, read through `toInt` and then narrowed to 32 bits.
  for (auto& k : kNumberKeys)
    if (auto v = get(k.key); v && (v->isInt() || v->isReal())) info.get()->*k.field = uint32_t(v->toInt());
  return info;
}

Value::Dictionary AppRegisterInfo::encode() const {
  Value::Dictionary fields;
  // Flags and numbers are always written, but absent texts are left out. A record read without
  // flags or numbers therefore gains false and zero entries when written back.
  for (auto& k : kFlagKeys) fields[k.key] = Value(this->*k.field);
  for (auto& k : kTextKeys)
    if (auto& v = this->*k.field) fields[k.key] = Value(*v);
  for (auto& k : kNumberKeys) fields[k.key] = Value(int64_t(this->*k.field));
  return fields;
}

std::string AppRegisterInfo::description() const {
  // A missing name or id prints as "(null)".
  return "{ name:" + appName.value_or("(null)") + " appid:" + appID.value_or("(null)") + "}";
}
