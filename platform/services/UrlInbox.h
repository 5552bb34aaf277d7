// The program's side of incoming URLs: every URL that another app (through the scheme
// registry), the command line or the local socket hands to the program arrives here and
// reaches the program's handler on the main loop, in the order it came. URLs that come
// before the program has set its handler wait for it (a URL given at start-up).
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/services/UrlSchemes.h"

namespace kit {

class UrlInbox {
 public:
  using Handler = UrlSchemes::Handler;

  static UrlInbox& shared();

  // The program's receiver; waiting URLs are handed to it next on the main loop.
  void setHandler(Handler handler);
  // Hands a URL to the program (from any thread): it reaches the handler on the main
  // loop. False, and nothing delivered, when the text is not a URL with a scheme.
  bool deliver(std::string_view text, const std::string& sourceApplication);
  // Makes the scheme registry route `scheme` to this inbox, as this program's scheme.
  void claimScheme(const std::string& scheme);
  // URLs waiting for a handler.
  size_t pendingCount() const;
  // Drops the handler and the waiting URLs (tests).
  void reset();

 private:
  void flush();

  mutable std::mutex mutex_;
  Handler handler_;
  std::deque<OpenedURL> pending_;
};

}  // namespace kit
