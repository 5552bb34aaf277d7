/*
 * Persists one Facebook token and its expiry as a single keychain item, then reads it back. save()
 * writes the expiry and token into one text, load() splits that text and rejects it if malformed
 * or expired, and clear() deletes the item.
 */
#include "app/share/facebook/FacebookTokenCache.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Keychain.h"

// The item's text: the expiry in seconds since 1970, a space, the token.

bool FacebookTokenCache::save(const Entry& entry) {
  char seconds[64];
  // Three decimals keep fractions of a second; an expiry of 1000.5 s with token "abc" is stored as
  // "1000.500 abc".
  std::snprintf(seconds, sizeof seconds, "%.3f", entry.expiration.secondsSince1970);
  if (kit::Keychain::setPassword(kService, kAccount, std::string(seconds) + " " + entry.token)) return true;
  KIT_LOGE("facebook: the token could not be kept in the keychain");
  return false;
}

std::optional<FacebookTokenCache::Entry> FacebookTokenCache::load() {
  auto text = kit::Keychain::password(kService, kAccount);
  if (!text) return std::nullopt;
  size_t space = text->find(' ');
  // No space, or nothing after it, means no token.
  if (space == std::string::npos || space + 1 >= text->size()) return std::nullopt;
  // strtod stops at the space, so only the number before it is read.
  Entry entry{text->substr(space + 1), kit::Date{std::strtod(text->c_str(), nullptr)}};
  // An expired item is skipped but left in the keychain.
  if (entry.expiration.secondsSince1970 <= kit::Clock::date()) return std::nullopt;
  return entry;
}

void FacebookTokenCache::clear() { kit::Keychain::deletePassword(kService, kAccount); }
