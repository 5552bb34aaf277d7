/*
 * Keeps observer registrations in a mutex-guarded vector and dispatches posts to them. post copies
 * the matching entries under the lock and calls their handlers after releasing it, so a handler
 * may observe, remove or post again. Each entry shares an alive flag with those copies. Removal
 * clears the flag, which stops a handler removed mid-post, or before its queued main-loop call,
 * from running. Observation handles remove their entry by id through the default center when they
 * are moved over or destroyed.
 */
#include "platform/foundation/NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace kit {

struct NotificationCenter::Impl {
  // owner is null for entries made by observe, so removeObserver(owner), which ignores a null
  // owner, never removes them.
  struct Entry {
    uint64_t id;
    const void* owner;
    std::string name;
    const void* sender;
    bool onMain;
    // handler and alive are shared pointers, so the copies taken by post and by queued main-loop
    // tasks stay valid after the entry is erased.
    std::shared_ptr<Handler> handler;
    std::shared_ptr<std::atomic<bool>> alive;
  };
  std::mutex mutex;
  std::vector<Entry> entries;
  // Ids start at 1 because an Observation whose id is 0 counts as inactive.
  uint64_t nextId = 1;

  uint64_t add(const void* owner, const std::string& name, Handler h, const void* sender,
               bool onMain) {
    std::lock_guard lock(mutex);
    uint64_t id = nextId++;
    entries.push_back({id, owner, name, sender, onMain,
                       std::make_shared<Handler>(std::move(h)),
                       std::make_shared<std::atomic<bool>>(true)});
    return id;
  }
  template <class Pred>
  void removeIf(Pred pred) {
    std::lock_guard lock(mutex);
    for (auto it = entries.begin(); it != entries.end();) {
      if (pred(*it)) {
        *it->alive = false;
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
  }
};

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: globals that observe are torn down at exit in an order of their own
  // and still remove their observations then.
  static NotificationCenter* center = new NotificationCenter;
  return *center;
}

Observation NotificationCenter::observe(const std::string& name, Handler handler,
                                        const void* sender, bool onMain) {
  return Observation(impl_->add(nullptr, name, std::move(handler), sender, onMain));
}

void NotificationCenter::addObserver(const void* owner, const std::string& name,
                                     Handler handler, const void* sender, bool onMain) {
  impl_->add(owner, name, std::move(handler), sender, onMain);
}

void NotificationCenter::removeObserver(const void* owner) {
  if (!owner) return;
  impl_->removeIf([&](const Impl::Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  if (!owner) return;
  impl_->removeIf([&](const Impl::Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::removeId(uint64_t id) {
  impl_->removeIf([&](const Impl::Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const std::string& name, const void* object, Value userInfo) {
  post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& n) {
  std::vector<Impl::Entry> matching;
  {
    std::lock_guard lock(impl_->mutex);
    for (auto& e : impl_->entries)
      if ((e.name.empty() || e.name == n.name) && (!e.sender || e.sender == n.object))
        matching.push_back(e);
  }
  for (auto& e : matching) {
    if (!*e.alive) continue;  // removed by an earlier handler of this post
    // Off the main thread the handler is queued with a copy of the notification. The alive flag is
    // checked again when the task runs, because the observer may be removed in between.
    if (e.onMain && !RunLoop::main().isMainThread()) {
      auto handler = e.handler;
      auto alive = e.alive;
      RunLoop::main().post([handler, alive, n] {
        if (*alive) (*handler)(n);
      });
    } else {
      (*e.handler)(n);
    }
  }
}

void NotificationCenter::reset() {
  impl_->removeIf([](const Impl::Entry&) { return true; });
}

// The moved-from handle is zeroed so that its destructor removes nothing.
Observation::Observation(Observation&& o) noexcept : id_(o.id_) { o.id_ = 0; }

Observation& Observation::operator=(Observation&& o) noexcept {
  if (this != &o) {
    // The registration this handle held is dropped before it takes over the other one.
    remove();
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

Observation::~Observation() { remove(); }

void Observation::remove() {
  if (id_) NotificationCenter::defaultCenter().removeId(id_);
  id_ = 0;
}

}  // namespace kit
