// URL schemes between programs: which app handles which scheme, the test whether a URL
// can be opened and the request to open it. The apps that handle schemes are registered
// handlers; a URL whose scheme nobody handles cannot be opened. Schemes compare without
// regard to case.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/Url.h"

namespace kit {

// A URL handed to a program, with the identifier of the app that sent it when the
// platform knows it (empty otherwise).
struct OpenedURL {
  std::string text;  // as given
  Url url;           // its parts
  std::string sourceApplication;
};

class UrlSchemes {
 public:
  // Takes one URL; answers whether it was taken.
  using Handler = std::function<bool(const OpenedURL&)>;

  static UrlSchemes& shared();

  // `appIdentifier` names the app that owns `scheme`; a later registration of the same
  // scheme replaces the earlier one.
  void registerScheme(const std::string& scheme, const std::string& appIdentifier,
                      Handler handler);
  void unregisterScheme(const std::string& scheme);
  void removeAll();
  // The identifier of the app that handles `scheme`; empty when none does.
  std::string applicationForScheme(const std::string& scheme) const;

  // True when `text` is a URL whose scheme some app handles.
  bool canOpenURL(std::string_view text) const;
  // Hands the URL to the app of its scheme, naming `sourceApplication` as the sender
  // (this program's bundle identifier when empty). The handler runs on the caller's
  // thread. False when the text is not a URL with a scheme, nobody handles the scheme
  // or the handler does not take it.
  bool openURL(std::string_view text, std::string sourceApplication = {});

 private:
  struct Entry {
    std::string appIdentifier;
    Handler handler;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // by lower-case scheme
};

}  // namespace kit
