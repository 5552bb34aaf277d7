// Where the Facebook client keeps its token between runs: one keychain item (so the
// token is enciphered at rest), holding the token and its expiry.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Dates.h"

struct FacebookTokenCache {
  static constexpr const char* kService = "FacebookTokenCache";
  static constexpr const char* kAccount = "activeSession";

  struct Entry {
    std::string token;
    kit::Date expiration;
  };

  // False when the keychain could not store it.
  static bool save(const Entry& entry);
  // The cached token when there is one that has not expired.
  static std::optional<Entry> load();
  static void clear();
};
