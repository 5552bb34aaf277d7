// The program's bundle: the Info dictionary (<resources>/Info.plist) and localised
// strings. The program's texts are Chinese and are their own keys: a text translates
// to itself unless a strings table gives something else.
#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace kit {

class Bundle {
 public:
  // The Info dictionary; an empty dictionary (with an error line) when the file is
  // missing or unreadable. Read once and kept; reload() reads it again.
  static const Value& info();
  // One Info entry; null when absent.
  static Value infoValue(const std::string& key);
  // Text entry of the Info dictionary, or `fallback` when absent or not text.
  static std::string infoString(const std::string& key, const std::string& fallback = {});

  // The translation of `key` from <resources>/strings/<table>.plist (a dictionary of
  // texts); the key itself when the table or the entry is missing.
  static std::string localizedString(const std::string& key,
                                     const std::string& table = "Localizable");

  // Forgets what was read (tests change the resources folder or override entries).
  static void reload();
  // Test hook: replaces one Info entry until the next reload() (null removes it).
  static void setInfoValueForTesting(const std::string& key, Value value);
};

}  // namespace kit
