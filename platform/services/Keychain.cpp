#include "platform/services/Keychain.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"
#include "platform/services/SecretService.h"

namespace kit {

namespace {

constexpr size_t kKeyBytes = 32;
// An item of the file: "service", "account" and one of "sealed" (the current form) or
// "secret" (the form of earlier versions).
constexpr const char* kSealed = "sealed";
constexpr const char* kLegacySecret = "secret";

std::mutex& keychainMutex() {
  static std::mutex m;
  return m;
}

std::atomic<bool>& failsForTesting() {
  static std::atomic<bool> fails{false};
  return fails;
}

// The key items of earlier versions were enciphered with: the first 16 bytes of the
// bundle's key text, zero-padded.
std::optional<Data> legacyKey() {
  std::string text = Bundle::infoString(Keychain::kCipherKeyInfoKey);
  if (text.empty()) return std::nullopt;
  Data key(16, 0);
  std::memcpy(key.data(), text.data(), std::min<size_t>(16, text.size()));
  return key;
}

// This user's key of the file, made on first use. Nothing when it cannot be read or
// made: a key file of the wrong size is never replaced (the items it seals would be lost).
std::optional<Data> fileKey(bool create) {
  const std::string path = Keychain::keyPath();
  if (auto key = readFile(path, 4096)) {
    if (key->size() == kKeyBytes) return key;
    KIT_LOGE("keychain: the key file %s is damaged", path.c_str());
    return std::nullopt;
  }
  if (!create || fileExists(path)) return std::nullopt;
  Data key = Crypto::randomBytes(kKeyBytes);
  // Written aside, then linked into place: a second program making its own key at the
  // same moment never replaces the one already sealing items.
  const std::string aside = path + ".new" + std::to_string(::getpid());
  bool made = key.size() == kKeyBytes && writeFileAtomic(aside, key, 0600);
  bool linked = made && ::link(aside.c_str(), path.c_str()) == 0;
  if (made) ::unlink(aside.c_str());
  if (linked) return key;
  if (made) {
    auto other = readFile(path, 4096);
    if (other && other->size() == kKeyBytes) return other;
  }
  KIT_LOGE("keychain: no key could be made at %s", path.c_str());
  return std::nullopt;
}

// What the seal is bound to: an item's sealed secret cannot be moved to another item.
std::string context(const std::string& service, const std::string& account) {
  return "keychain\n" + service + "\n" + account;
}

Value::Array load() {
  auto v = Plist::readFile(Keychain::filePath());
  if (v && v->array()) return *v->array();
  return {};
}

bool store(const Value::Array& items) {
  if (failsForTesting()) return false;
  auto bytes = Plist::writeBinary(Value(items));
  return bytes && writeFileAtomic(Keychain::filePath(), *bytes, 0600);
}

bool matches(const Value& item, const std::string& service, const std::string& account) {
  return item["service"] == Value(service) && item["account"] == Value(account);
}

// Replaces the file's item (or only removes it, without a secret). Holds the mutex.
bool putInFile(const std::string& service, const std::string& account, const std::string* secret) {
  Value::Array items = load();
  size_t removed = std::erase_if(items, [&](const Value& i) { return matches(i, service, account); });
  if (secret) {
    auto key = fileKey(true);
    if (!key) return false;
    auto sealed = Crypto::seal(Crypto::bytes(*secret), *key, context(service, account));
    if (!sealed) return false;
    items.push_back(Value(Value::Dictionary{{"service", Value(service)},
                                            {"account", Value(account)},
                                            {kSealed, Value(Crypto::base64Encode(*sealed))}}));
  } else if (removed == 0) {
    return true;
  }
  return store(items);
}

// The secret of a file item in either form; nothing when it cannot be opened.
std::optional<std::string> openItem(const Value& item, const std::string& service, const std::string& account) {
  if (item[kSealed].isString()) {
    auto raw = Crypto::base64Decode(item[kSealed].toString());
    auto key = fileKey(false);
    if (!raw || !key) return std::nullopt;
    auto plain = Crypto::open(*raw, *key, context(service, account));
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
  }
  auto raw = Crypto::base64Decode(item[kLegacySecret].toString());
  auto key = legacyKey();
  if (!raw || !key) return std::nullopt;
  auto plain = Crypto::aes128EcbDecrypt(*raw, *key);
  if (!plain) return std::nullopt;
  return std::string(plain->begin(), plain->end());
}

}  // namespace

std::string Keychain::filePath() { return joinPath(Paths::home(), "keychain.plist"); }
std::string Keychain::keyPath() { return joinPath(Paths::home(), "keychain.key"); }

void Keychain::setFailsForTesting(bool fails) { failsForTesting() = fails; }

bool Keychain::usesSecretService() {
  const char* choice = std::getenv("QV_KEYCHAIN");
  if (choice && std::strcmp(choice, "file") == 0) return false;
  return SecretService::available();
}

bool Keychain::setPassword(const std::string& service, const std::string& account,
                           const std::string& secret) {
  std::lock_guard lock(keychainMutex());
  bool stored;
  if (failsForTesting()) {
    stored = false;
  } else if (usesSecretService()) {
    // A copy left in the file by an earlier run would come back after a later delete.
    stored = SecretService::store(service, account, secret) && putInFile(service, account, nullptr);
  } else {
    stored = putInFile(service, account, &secret);
  }
  if (!stored) KIT_LOGE("keychain: the item of %s was not stored", service.c_str());
  return stored;
}

std::optional<std::string> Keychain::password(const std::string& service, const std::string& account) {
  std::lock_guard lock(keychainMutex());
  const bool secretService = usesSecretService();
  if (secretService) {
    bool failed = false;
    if (auto secret = SecretService::lookup(service, account, &failed)) return secret;
    if (failed) return std::nullopt;
  }
  for (const auto& item : load()) {
    if (!matches(item, service, account)) continue;
    auto secret = openItem(item, service, account);
    if (!secret) return std::nullopt;
    // An item of an earlier version, or one kept in the file before a Secret Service
    // was there, moves to where items belong now; it stays where it is if that fails.
    bool current = !secretService && item[kSealed].isString();
    if (!current) {
      bool moved = secretService ? SecretService::store(service, account, *secret) &&
                                       putInFile(service, account, nullptr)
                                 : putInFile(service, account, &*secret);
      if (!moved) KIT_LOGE("keychain: the item of %s was not moved to the current store", service.c_str());
    }
    return secret;
  }
  return std::nullopt;
}

bool Keychain::deletePassword(const std::string& service, const std::string& account) {
  std::lock_guard lock(keychainMutex());
  bool gone = putInFile(service, account, nullptr);
  if (usesSecretService()) gone = SecretService::remove(service, account) && gone;
  return gone;
}

}  // namespace kit
