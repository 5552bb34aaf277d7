// The keychain: secrets kept as generic password items, found by service and account.
// Every item lives in one file of the program home (<home>/keychain.plist, mode 0600,
// replaced atomically); each secret is enciphered at rest with AES-128 on the token
// cipher key of the Info dictionary ("TokenCipherKey", its first 16 bytes), the form the
// settings store uses for its tokens. Secrets never reach the log. Thread-safe.
#pragma once

#include <optional>
#include <string>

namespace kit {

class Keychain {
 public:
  static constexpr const char* kCipherKeyInfoKey = "TokenCipherKey";

  // Adds or replaces; false when nothing could be stored (no key, or the file).
  static bool setPassword(const std::string& service, const std::string& account,
                          const std::string& secret);
  // Nothing when there is no such item or it cannot be read.
  static std::optional<std::string> password(const std::string& service, const std::string& account);
  // True when the item is gone afterwards.
  static bool deletePassword(const std::string& service, const std::string& account);

  static std::string filePath();
};

}  // namespace kit
