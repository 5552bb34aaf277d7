#include "platform/services/Keychain.h"

#include <cstring>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace kit {

namespace {

std::mutex& keychainMutex() {
  static std::mutex m;
  return m;
}

// The first 16 bytes of the key text, zero-padded.
std::optional<Data> cipherKey() {
  std::string text = Bundle::infoString(Keychain::kCipherKeyInfoKey);
  if (text.empty()) return std::nullopt;
  Data key(16, 0);
  std::memcpy(key.data(), text.data(), std::min<size_t>(16, text.size()));
  return key;
}

Value::Array load() {
  auto v = Plist::readFile(Keychain::filePath());
  if (v && v->array()) return *v->array();
  return {};
}

bool store(const Value::Array& items) {
  auto bytes = Plist::writeBinary(Value(items));
  return bytes && writeFileAtomic(Keychain::filePath(), *bytes, 0600);
}

bool matches(const Value& item, const std::string& service, const std::string& account) {
  return item["service"] == Value(service) && item["account"] == Value(account);
}

}  // namespace

std::string Keychain::filePath() { return joinPath(Paths::home(), "keychain.plist"); }

bool Keychain::setPassword(const std::string& service, const std::string& account,
                           const std::string& secret) {
  auto key = cipherKey();
  if (!key) {
    KIT_LOGE("keychain: no cipher key configured, the item is not stored");
    return false;
  }
  auto cipher = Crypto::aes128EcbEncrypt(Crypto::bytes(secret), *key);
  if (!cipher) return false;
  std::lock_guard lock(keychainMutex());
  Value::Array items = load();
  std::erase_if(items, [&](const Value& i) { return matches(i, service, account); });
  items.push_back(Value(Value::Dictionary{{"service", Value(service)},
                                          {"account", Value(account)},
                                          {"secret", Value(Crypto::base64Encode(*cipher))}}));
  if (!store(items)) {
    KIT_LOGE("keychain: the item of %s was not stored", service.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> Keychain::password(const std::string& service, const std::string& account) {
  auto key = cipherKey();
  if (!key) return std::nullopt;
  std::lock_guard lock(keychainMutex());
  for (const auto& item : load()) {
    if (!matches(item, service, account)) continue;
    auto raw = Crypto::base64Decode(item["secret"].toString());
    if (!raw) return std::nullopt;
    auto plain = Crypto::aes128EcbDecrypt(*raw, *key);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
  }
  return std::nullopt;
}

bool Keychain::deletePassword(const std::string& service, const std::string& account) {
  std::lock_guard lock(keychainMutex());
  Value::Array items = load();
  size_t removed = std::erase_if(items, [&](const Value& i) { return matches(i, service, account); });
  return removed == 0 || store(items);
}

}  // namespace kit
