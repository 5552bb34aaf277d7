/*
 * Keeps one process-wide map from class name to factory behind a single mutex, and registering a
 * name again replaces its factory. make copies the factory out under the lock and calls it only
 * after releasing it, so a factory may use the registry itself without deadlocking on the
 * non-recursive mutex.
 */
#include "platform/foundation/Archivable.h"

#include <map>
#include <mutex>

namespace kit {
namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, ArchivableFactory> factories;
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void ArchiveRegistry::registerClass(const std::string& className, ArchivableFactory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories[className] = std::move(factory);
}

bool ArchiveRegistry::isRegistered(const std::string& className) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.factories.count(className) > 0;
}

std::shared_ptr<Archivable> ArchiveRegistry::make(const std::string& className,
                                                  const Value::Dictionary& fields) {
  ArchivableFactory f;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(className);
    if (it == r.factories.end()) return nullptr;
    f = it->second;
  }
  // A name registered with an empty factory counts as registered, yet make gives nullptr for it.
  return f ? f(fields) : nullptr;
}

}  // namespace kit
