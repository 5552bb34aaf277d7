// The platform's standard user defaults: a small key-value store of the program home
// ($QV_HOME/Preferences.plist, an XML property list), separate from the program's own
// settings archives. Reads see the file as it is now; each write replaces it atomically.
#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace kit {

class UserDefaults {
 public:
  static std::string path();
  // Null when absent (or when the file is missing or unreadable).
  static Value objectForKey(const std::string& key);
  static bool boolForKey(const std::string& key) { return objectForKey(key).toBool(); }
  // A null value removes the key. False (with an error line) when the file cannot be written.
  static bool setObjectForKey(const std::string& key, Value value);
};

}  // namespace kit
