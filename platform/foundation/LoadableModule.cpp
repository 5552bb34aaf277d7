/*
 * Loads a shared module with dlopen the first time it is asked for. For each file and symbol pair
 * it caches either the address or the failure text, under one mutex. Each pair is therefore
 * resolved once per process, and a failure is never retried. loadableModuleTable also checks the
 * table's leading int against the caller's version.
 */
#include "platform/foundation/LoadableModule.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/foundation/Log.h"

namespace kit {

const void* loadableModuleEntry(const std::string& path, const char* entry, std::string* error) {
  static std::mutex mutex;
  // Per module file and entry: the address, or the reason it is missing.
  static std::map<std::pair<std::string, std::string>, std::pair<const void*, std::string>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_pair(path, std::string(entry));
  auto it = loaded.find(key);
  if (it == loaded.end()) {
    const void* address = nullptr;
    std::string failure;
    // RTLD_NOW resolves all of the module's symbols at load, so a missing dependency fails here
    // rather than at a later call. RTLD_LOCAL keeps the module's symbols from resolving later
    // loads. The handle is never closed.
    if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      address = ::dlsym(handle, entry);
      if (!address) failure = "the module " + path + " has no " + entry;
    } else {
      const char* reason = ::dlerror();
      failure = "the module " + path + " cannot be loaded: " + (reason ? reason : "unknown reason");
    }
    if (!address) KIT_LOGE("%s", failure.c_str());
    it = loaded.emplace(std::move(key), std::make_pair(address, std::move(failure))).first;
  }
  // `error` is written only on failure, and a cached failure reports the same text on every call.
  if (!it->second.first && error) *error = it->second.second;
  return it->second.first;
}

const void* loadableModuleTable(const std::string& path, const char* entry, int version, std::string* error) {
  const void* table = loadableModuleEntry(path, entry, error);
  // The version check is not cached: a mismatched table stays cached as found and is refused again
  // on each call.
  if (table && *static_cast<const int*>(table) != version) {
    if (error) *error = "the module " + path + " belongs to another build";
    return nullptr;
  }
  return table;
}

}  // namespace kit
