/*
 * Stores user defaults in one property-list file under the program home. Every call reads that
 * file again. A write reads the current tree, changes one key and writes the whole tree back.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace kit {

namespace {
// A missing file, an unreadable file or a root that is not a dictionary all read as an empty
// dictionary, so callers always get a dictionary to index into.
Value load() {
  std::string p = UserDefaults::path();
  if (!fileExists(p)) return Value::Dictionary{};
  std::optional<Value> root = Plist::readFile(p);
  return root && root->isDictionary() ? *root : Value(Value::Dictionary{});
}
}  // namespace

std::string UserDefaults::path() { return joinPath(Paths::home(), "Preferences.plist"); }

Value UserDefaults::objectForKey(const std::string& key) { return load()[key]; }

// A null value goes through Value::set, which erases the key. The home directory is created first
// so the first write into a fresh home can succeed.
bool UserDefaults::setObjectForKey(const std::string& key, Value value) {
  Value root = load();
  root.set(key, std::move(value));
  makeDirectories(Paths::home());
  if (Plist::writeFile(path(), root)) return true;
  KIT_LOGE("user defaults could not be written to %s", path().c_str());
  return false;
}

}  // namespace kit
