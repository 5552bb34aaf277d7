// Broadcast notices by name. Observers are held without ownership: an observation is a
// handle that removes itself when destroyed, so an observer that keeps its handles as
// members is removed with it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace kit {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, compared by identity
  Value userInfo;
};

class NotificationCenter;

// Move-only handle for one observer registration.
class Observation {
 public:
  Observation() = default;
  Observation(Observation&&) noexcept;
  Observation& operator=(Observation&&) noexcept;
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation();
  void remove();
  bool active() const { return id_ != 0; }

 private:
  friend class NotificationCenter;
  explicit Observation(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // Observes `name` (empty: every name) from `sender` (nullptr: any sender). With
  // onMain, the handler runs on the main loop; otherwise on the posting thread.
  [[nodiscard]] Observation observe(const std::string& name, Handler handler,
                                    const void* sender = nullptr, bool onMain = false);
  // Registrations keyed by an owner pointer, removed with removeObserver(owner).
  void addObserver(const void* owner, const std::string& name, Handler handler,
                   const void* sender = nullptr, bool onMain = false);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const std::string& name);

  void post(const std::string& name, const void* object = nullptr, Value userInfo = {});
  void post(const Notification& n);

  // Drops every registration (between tests).
  void reset();

 private:
  friend class Observation;
  void removeId(uint64_t id);
  NotificationCenter();
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace kit
