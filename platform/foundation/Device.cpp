/*
 * Answers facts about the device from a property-list configuration that is loaded once, with
 * values set by tests taking precedence over it. All state lives in one function-local DeviceState
 * behind its mutex: lookup loads it on first use, then checks the overrides before the file's
 * values. The device id is cached in the same state, read from the home folder or made as a random
 * version-4 UUID and stored there. reset empties everything, so the next call loads again.
 */
#include "platform/foundation/Device.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace kit {
namespace {

struct DeviceState {
  std::mutex mutex;
  bool loaded = false;
  // Starts as an empty dictionary in load, so keys the file lacks look up as a plain Value and the
  // callers fall back to their defaults.
  Value config;     // from the file
  Value overrides;  // from tests
  std::string deviceId;
};
DeviceState& state() {
  static DeviceState s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Marks itself loaded before reading, so a missing or unreadable file is tried only once per load
// rather than on every lookup. A path named by the environment skips the existence check and
// always goes through the read and its check.
void load(DeviceState& s) {
  if (s.loaded) return;
  s.loaded = true;
  s.config = Value(Value::Dictionary{});
  std::string path = env("QV_DEVICE_CONFIG");
  if (path.empty()) {
    path = joinPath(Paths::home(), "device.plist");
    if (!fileExists(path)) return;
  }
  auto v = Plist::readFile(path);
  if (v && v->isDictionary())
    s.config = *v;
  else
    KIT_LOGE("device: configuration %s is unreadable, using defaults", path.c_str());
}

Value lookup(const std::string& key) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  load(s);
  // A key set by a test wins over the file even when the file has it.
  if (s.overrides.contains(key)) return s.overrides[key];
  return s.config[key];
}

std::string text(const std::string& key, const char* fallback) {
  Value v = lookup(key);
  // A value that is not text, or is empty text, gives the fallback: "machineName" set to ""
  // answers "iPhone5,2".
  return v.isString() && !v.string()->empty() ? *v.string() : std::string(fallback);
}

std::string newDeviceId() {
  std::random_device rd;
  Data bytes(16);
  for (auto& b : bytes) b = uint8_t(rd());
  // Sets the version nibble to 4 (0xA7 becomes 0x47) and, on the next line, the variant's top bits
  // to 10 (0xFF becomes 0xBF).
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // a version-4 UUID
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  std::string h = Crypto::hex(bytes);
  for (auto& c : h) c = char(std::toupper(static_cast<unsigned char>(c)));
  // The 32 hex digits are grouped 8-4-4-4-12 with dashes, 36 characters in all.
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" +
         h.substr(16, 4) + "-" + h.substr(20);
}

// Checks only the shape: 36 characters, dashes at 8, 13, 18 and 23, hex digits elsewhere in either
// case.
bool validId(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? id[i] != '-' : !std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
  }
  return true;
}

}  // namespace

std::string Device::machineName() { return text("machineName", "iPhone5,2"); }

std::string Device::systemVersion() { return text("systemVersion", "6.0"); }

std::string Device::deviceName() {
  char host[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminating zero even when the name is
  // cut short.
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0)
    std::snprintf(host, sizeof host, "localhost");
  return text("deviceName", host);
}

bool Device::supportsMultitasking() { return lookup("multitasking").toBool(false); }

std::string Device::deviceId() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.deviceId.empty()) return s.deviceId;
  std::string path = joinPath(Paths::home(), "device-id");
  if (auto stored = readTextFile(path)) {
    std::string id = *stored;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (validId(id)) return s.deviceId = id;
    KIT_LOGE("device: stored device id is malformed, making a new one");
  }
  std::string id = newDeviceId();
  // When the write fails, the new id is still cached and returned, so it holds for the rest of
  // this process.
  if (!writeFileAtomic(path, id + "\n", 0600))
    KIT_LOGE("device: cannot store the device id in %s", path.c_str());
  return s.deviceId = id;
}

std::vector<std::string> Device::preferredLanguages() {
  Value v = lookup("languages");
  std::vector<std::string> out;
  if (auto a = v.array())
    for (auto& e : *a)
      if (e.isString() && !e.string()->empty()) out.push_back(*e.string());
  if (out.empty()) {
    std::string lang = env("LANGUAGE");
    // LANGUAGE is a colon-separated list; only its first entry counts: "de:en" becomes "de".
    if (auto colon = lang.find(':'); colon != std::string::npos) lang.resize(colon);
    if (lang.empty()) lang = env("LC_ALL");
    if (lang.empty()) lang = env("LANG");
    out.push_back(languageFromLocale(lang));
  }
  return out;
}

std::string Device::languageFromLocale(const std::string& locale) {
  // Drops the codeset and modifier: "zh_TW.UTF-8" gives "zh_TW", so lang is "zh", region "TW", and
  // the answer is "zh-Hant".
  std::string l = locale.substr(0, locale.find_first_of(".@"));
  // The C locale (no locale set at all, or a container's C.UTF-8) means untranslated.
  if (l.empty() || l == "C" || l == "POSIX") return "en";
  std::string lang = l.substr(0, l.find_first_of("_-"));
  std::string region = l.size() > lang.size() ? l.substr(lang.size() + 1) : std::string();
  if (lang == "zh") {
    if (region == "TW" || region == "HK" || region == "MO" || region == "Hant") return "zh-Hant";
    return "zh-Hans";
  }
  return lang;
}

double Device::screenWidth() { return 320; }

// Any value but 480, a missing one included, gives 568.
double Device::screenHeight() { return lookup("screenHeight").toInt() == 480 ? 480 : 568; }

double Device::screenScale() { return 2; }

void Device::set(const std::string& key, Value value) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  load(s);
  s.overrides.set(key, std::move(value));
}

void Device::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The next lookup reads the configuration again, and the next deviceId call reads the id file
  // under whatever home is current.
  s.loaded = false;
  s.overrides = Value();
  s.config = Value();
  s.deviceId.clear();
}

}  // namespace kit
