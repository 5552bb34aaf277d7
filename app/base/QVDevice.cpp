/*
 * Reads device and bundle facts from the platform and turns them into small codes: the system
 * version family, the model family and the language. It also builds a one-line info text.
 */
#include "app/base/QVDevice.h"

#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

// strtof reads the leading number: "6.1.3" gives 6.1 and text without a number gives 0.
float QVDevice::systemVersion() { return std::strtof(kit::Device::systemVersion().c_str(), nullptr); }

int QVDevice::osVersion() {
  std::string v = kit::Device::systemVersion();
  // Matching is by prefix, so "4.0.2" gives 1, while "4.1" gives 0.
  if (startsWith(v, "4.0")) return 1;
  if (startsWith(v, "5.0")) return 2;
  if (startsWith(v, "6.0")) return 3;
  return 0;
}

int QVDevice::deviceType() {
  // Within each family exact names are checked before prefixes. "i386" gives 1, and an unknown
  // name in a known family or an unknown family gives 0.
  std::string m = machineNameInternal();
  if (m == "i386") return 1;
  if (startsWith(m, "iPod")) {
    if (m == "iPod1,1") return 2;
    if (m == "iPod2,1") return 5;
    if (m == "iPod3,1") return 8;
    if (m == "iPod4,1") return 10;
    return 0;
  }
  if (startsWith(m, "iPhone")) {
    if (m == "iPhone1,1") return 3;
    if (m == "iPhone1,2") return 6;
    if (startsWith(m, "iPhone2")) return 9;
    if (startsWith(m, "iPhone3")) return 11;
    if (startsWith(m, "iPhone4")) return 12;
    if (startsWith(m, "iPhone5")) return 13;
    return 0;
  }
  if (startsWith(m, "iPad")) {
    if (m == "iPad1,1") return 4;
    if (m == "iPad2,1") return 7;
    return 0;
  }
  return 0;
}

std::string QVDevice::machineNameInternal() { return kit::Device::machineName(); }

std::string QVDevice::getdeviceUID() { return kit::Device::deviceId(); }

// Only the first preferred language counts; an empty list falls to the last case. This numbering
// differs from GetLanguageID's: Chinese gives 2 here and "1" there, English 4 and "2".
int QVDevice::language() {
  std::string l = languageString();
  if (l == "zh-Hans" || l == "zh-Hant") return 2;
  if (l == "en") return 4;
  return 22;
}

std::string QVDevice::GetLanguageID() {
  std::string l = languageString();
  if (l == "en") return "2";
  if (l == "zh-Hans" || l == "zh-Hant") return "1";
  return "0";
}

std::string QVDevice::languageString() {
  auto langs = kit::Device::preferredLanguages();
  return langs.empty() ? std::string() : langs.front();
}

std::vector<std::string> QVDevice::supportLanguages() { return kit::Device::preferredLanguages(); }

// Does nothing with the view.
void QVDevice::translatesAutoresizingMaskIntoConstraints(kit::View*) {}

std::string QVDevice::appVersionText() {
  return "v" + kit::Bundle::infoString("CFBundleVersion") + " (build " +
         kit::Bundle::infoString("PublishCodeVersion") + ")";
}

std::string QVDevice::info() {
  return "system version: " + kit::Device::systemVersion() + "; device name: " +
         machineNameInternal() + "; device UID: " + getdeviceUID() +
         "; appversion: " + appVersionText();
}
