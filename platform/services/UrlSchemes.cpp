/*
 * Keeps a mutex-guarded map from lower-cased scheme to the owning app's identifier and handler,
 * reached through one function-local static instance. Registration, removal and lookup hold the
 * lock only for the map work. openURL parses the text, copies the matching handler out under the
 * lock, fills in a missing sender from this program's bundle identifier, and then calls the
 * handler unlocked.
 */
#include "platform/services/UrlSchemes.h"

#include <cctype>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace kit {

namespace {
std::string lower(std::string s) {
  // Casts to unsigned char first because std::tolower is undefined for negative char values other
  // than EOF.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

UrlSchemes& UrlSchemes::shared() {
  static UrlSchemes schemes;
  return schemes;
}

void UrlSchemes::registerScheme(const std::string& scheme, const std::string& appIdentifier,
                                Handler handler) {
  // An empty scheme or an empty std::function is dropped silently, so every stored entry holds a
  // callable handler.
  if (scheme.empty() || !handler) return;
  std::lock_guard lock(mutex_);
  entries_[lower(scheme)] = Entry{appIdentifier, std::move(handler)};
}

void UrlSchemes::unregisterScheme(const std::string& scheme) {
  std::lock_guard lock(mutex_);
  entries_.erase(lower(scheme));
}

void UrlSchemes::removeAll() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::string UrlSchemes::applicationForScheme(const std::string& scheme) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(lower(scheme));
  return it == entries_.end() ? std::string() : it->second.appIdentifier;
}

bool UrlSchemes::canOpenURL(std::string_view text) const {
  auto url = Url::parse(text);
  if (!url || url->scheme.empty()) return false;
  std::lock_guard lock(mutex_);
  return entries_.count(url->scheme) > 0;
}

bool UrlSchemes::openURL(std::string_view text, std::string sourceApplication) {
  auto url = Url::parse(text);
  if (!url || url->scheme.empty()) return false;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(url->scheme);
    if (it == entries_.end()) {
      KIT_LOG("no app opens %s URLs", url->scheme.c_str());
      return false;
    }
    handler = it->second.handler;  // called outside the lock: it may open URLs itself
  }
  // An explicit sender is passed through unchanged; only an empty one is replaced.
  if (sourceApplication.empty()) sourceApplication = Bundle::infoString("CFBundleIdentifier");
  return handler(OpenedURL{std::string(text), *url, std::move(sourceApplication)});
}

}  // namespace kit
