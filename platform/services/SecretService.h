// The desktop's Secret Service (GNOME Keyring, KWallet) through libsecret: generic
// password items found by service and account, kept under this program's schema.
// Nothing here starts a session bus: without a reachable bus, or without a Secret
// Service on it, available() is false and every call answers failure at once.
#pragma once

#include <optional>
#include <string>

namespace kit {

class SecretService {
 public:
  // The schema name the items are kept under.
  static constexpr const char* kSchema = "com.quorvane.qvcamera.Keychain";

  // True when the session bus of this environment answers and a Secret Service runs or
  // can be started on it. Probed once per bus address.
  static bool available();

  // Adds or replaces the item.
  static bool store(const std::string& service, const std::string& account, const std::string& secret);
  // The item's secret; nothing when there is none. `failed` (when given) tells a service
  // that could not be asked from an item that is not there.
  static std::optional<std::string> lookup(const std::string& service, const std::string& account,
                                           bool* failed = nullptr);
  // True when the item is gone afterwards.
  static bool remove(const std::string& service, const std::string& account);
};

}  // namespace kit
