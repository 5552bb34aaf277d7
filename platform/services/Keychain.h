// The keychain: secrets kept as generic password items, found by service and account.
// On a desktop with a Secret Service (GNOME Keyring, KWallet) the items live there.
// Without one (no session bus, or no service on it) they live in one file of the program
// home (<home>/keychain.plist, mode 0600, replaced atomically), each secret sealed with
// AES-256-GCM under a random key made for this user on first use and kept beside it in
// <home>/keychain.key (mode 0600); nothing shipped with the program can open them.
// QV_KEYCHAIN=file keeps the items in the file even where a Secret Service runs (tests,
// scripted runs).
//
// Items written by earlier versions, enciphered with AES-128 on the bundle's token
// cipher key (Info "TokenCipherKey"), are moved to the current store the first time they
// are read; that key serves for nothing else. Secrets never reach the log. Thread-safe.
#pragma once

#include <optional>
#include <string>

namespace kit {

class Keychain {
 public:
  // The Info key of the cipher key that items of earlier versions were enciphered with.
  static constexpr const char* kCipherKeyInfoKey = "TokenCipherKey";

  // Adds or replaces; false when nothing could be stored.
  static bool setPassword(const std::string& service, const std::string& account,
                          const std::string& secret);
  // Nothing when there is no such item or it cannot be read.
  static std::optional<std::string> password(const std::string& service, const std::string& account);
  // True when the item is gone afterwards.
  static bool deletePassword(const std::string& service, const std::string& account);

  // True when the items go to the desktop's Secret Service rather than the file.
  static bool usesSecretService();

  static std::string filePath();
  static std::string keyPath();

  // While on, every store fails as a full disk would (tests of the callers' failures).
  static void setFailsForTesting(bool fails);
};

}  // namespace kit
