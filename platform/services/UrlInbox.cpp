/*
 * Queues incoming URLs from any thread under one mutex and drains them on the main run loop.
 * deliver() and setHandler() each post flush(), which takes one URL at a time under the lock and
 * calls the handler outside it, stopping once there is no handler or nothing waits, so URLs that
 * arrive first stay queued until setHandler.
 */
#include "platform/services/UrlInbox.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"

namespace kit {

UrlInbox& UrlInbox::shared() {
  static UrlInbox inbox;
  return inbox;
}

void UrlInbox::setHandler(Handler handler) {
  {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  // Posting flush here hands over the URLs that came before any handler was set.
  RunLoop::main().post([this] { flush(); });
}

bool UrlInbox::deliver(std::string_view text, const std::string& sourceApplication) {
  auto url = Url::parse(text);
  if (!url || url->scheme.empty()) return false;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(OpenedURL{std::string(text), *url, sourceApplication});
  }
  RunLoop::main().post([this] { flush(); });
  return true;
}

void UrlInbox::flush() {
  for (;;) {
    Handler handler;
    OpenedURL next;
    {
      std::lock_guard lock(mutex_);
      if (!handler_ || pending_.empty()) return;
      handler = handler_;
      next = std::move(pending_.front());
      pending_.pop_front();
    }
    handler(next);  // outside the lock: the handler may hand on URLs itself
  }
}

void UrlInbox::claimScheme(const std::string& scheme) {
  // Registry URLs go through deliver() again, so they get the same scheme check and the same
  // queue.
  UrlSchemes::shared().registerScheme(
      scheme, Bundle::infoString("CFBundleIdentifier"),
      [this](const OpenedURL& u) { return deliver(u.text, u.sourceApplication); });
}

size_t UrlInbox::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void UrlInbox::reset() {
  std::lock_guard lock(mutex_);
  handler_ = nullptr;
  pending_.clear();
}

}  // namespace kit
