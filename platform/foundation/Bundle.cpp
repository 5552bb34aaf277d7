/*
 * Loads Info.plist lazily into one mutex-guarded state and caches each strings table the first
 * time it is asked for, and reload clears both so the next call reads the files again. Every
 * public entry point takes the mutex before touching the state, and ensureInfo must run under it.
 */
#include "platform/foundation/Bundle.h"

#include <map>
#include <mutex>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace kit {
namespace {
struct BundleState {
  std::mutex mutex;
  bool loaded = false;
  Value info;
  std::map<std::string, Value> tables;
};
BundleState& state() {
  static BundleState s;
  return s;
}

// A missing or non-dictionary file becomes an empty dictionary, so lookups fall back instead of
// failing; `required` only decides whether absence is logged.
Value loadDictionary(const std::string& relative, bool required) {
  std::string path = Paths::resource(relative);
  if (path.empty()) {
    if (required) KIT_LOGE("bundle: %s is missing from the resources", relative.c_str());
    return Value(Value::Dictionary{});
  }
  auto v = Plist::readFile(path);
  if (!v || !v->isDictionary()) {
    KIT_LOGE("bundle: %s is not a dictionary", relative.c_str());
    return Value(Value::Dictionary{});
  }
  return *v;
}

void ensureInfo(BundleState& s) {
  if (s.loaded) return;
  s.info = loadDictionary("Info.plist", true);
  s.loaded = true;
}
}  // namespace

const Value& Bundle::info() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  ensureInfo(s);
  return s.info;
}

Value Bundle::infoValue(const std::string& key) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  ensureInfo(s);
  return s.info[key];
}

std::string Bundle::infoString(const std::string& key, const std::string& fallback) {
  Value v = infoValue(key);
  return v.isString() ? *v.string() : fallback;
}

std::string Bundle::localizedString(const std::string& key, const std::string& table) {
  // A table name that isBareName rejects gives the key back without reading any file.
  if (!isBareName(table)) return key;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.tables.find(table);
  // A missing table is cached as an empty dictionary too, so it is not looked for again until
  // reload.
  if (it == s.tables.end())
    it = s.tables.emplace(table, loadDictionary("strings/" + table + ".plist", false)).first;
  const Value& t = it->second[key];
  return t.isString() ? *t.string() : key;
}

void Bundle::reload() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
  s.info = Value();
  s.tables.clear();
}

void Bundle::setInfoValueForTesting(const std::string& key, Value value) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  ensureInfo(s);
  s.info.set(key, std::move(value));
}

}  // namespace kit
