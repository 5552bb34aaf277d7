// The settings store: every persistent setting of the program, in two in-memory
// dictionaries read and written by key from the main thread.
//   user dictionary   keys "app_...", "mode_...", "filter_library_..." -> settingNew.dat
//   share dictionary  keys "share_..." (accounts, tokens, friend lists) -> shareNew.dat
// Both archives are keyed archives in Documents, written whole and atomically when the
// program enters the background and when it quits; shareNew.dat is readable by its
// owner only and holds the eight token keys enciphered (plain in memory).
// At creation the store sets its defaults, merges the stored archives over them (or
// migrates setting.dat/share.dat of an older version) and re-arms the tips and guides
// when the running version differs from the one that last ran.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/base/SettingKeys.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

class QVSettingManager {
 public:
  // The singleton, created and loaded on the first call.
  static QVSettingManager& defaultManager();
  static bool exists();
  // Tests: drops the singleton without saving (the next call loads from disk again).
  static void resetForTesting();

  // --- Access by declared key (app/base/SettingKeys.h), typed; absent keys read as
  // NO, 0, "" or null. Setting a null value or no text removes the key.
  static bool get(const SettingKey<bool>& key);
  static int get(const SettingKey<int>& key);
  static int64_t get(const SettingKey<int64_t>& key);
  static std::string get(const SettingKey<std::string>& key);
  static kit::Value get(const SettingKey<kit::Value>& key);
  static void set(const SettingKey<bool>& key, bool value);
  static void set(const SettingKey<int>& key, int value);
  static void set(const SettingKey<int64_t>& key, int64_t value);
  static void set(const SettingKey<std::string>& key, std::optional<std::string> value);
  static void set(const SettingKey<kit::Value>& key, kit::Value value);
  // The value as stored, whatever the key's type (null when absent).
  template <class T>
  static kit::Value storedValue(const SettingKey<T>& key) {
    return read(key.name, key.store);
  }

  // --- Access by key text (absent keys read as null, NO, 0, "").
  static kit::Value getUserDefaults(const std::string& key);
  static bool getBOOLUserDefaults(const std::string& key);
  static int getIntUserDefaults(const std::string& key);
  static std::string getStringUserDefaults(const std::string& key);
  static void setUserDefaultsWithValue(const std::string& key, kit::Value value);
  static void setUserDefaultsWithBOOLValue(const std::string& key, bool value);
  static void setUserDefaultsWithIntValue(const std::string& key, int value);
  static void setUserDefaultsWithStringValue(const std::string& key,
                                             std::optional<std::string> value);

  static kit::Value getShareDefaults(const std::string& key);
  static bool getBOOLShareDefaults(const std::string& key);
  static int getIntShareDefaults(const std::string& key);
  static std::string getStringShareDefaults(const std::string& key);
  static void setShareDefaultsWithValue(const std::string& key, kit::Value value);
  static void setShareDefaultsWithBOOLValue(const std::string& key, bool value);
  static void setShareDefaultsWithIntValue(const std::string& key, int value);
  static void setShareDefaultsWithStringValue(const std::string& key,
                                              std::optional<std::string> value);

  // --- Saving and maintenance. The flushes do nothing without a store and answer
  // whether the file was written (a failed write keeps the previous file and says so).
  static bool flushSetting();
  static bool flushShare();
  // Commits delayed logouts: wipes each account whose delayed-logout stamp is set.
  static void clearDelayLogin();
  // Deletes the four archives and returns every setting to its default, keeping
  // "app_clickedAlbum".
  static void resetSetting();

  static std::string filePath();          // Documents/settingNew.dat
  static std::string shareFilePath();     // Documents/shareNew.dat
  static std::string filePathOld();       // Documents/setting.dat
  static std::string shareFilePathOld();  // Documents/share.dat
  static void deleteFile(const std::string& path);

  // The token keys enciphered on disk, in the order they are processed.
  static const std::vector<std::string>& encryptedShareKeys();

  // --- Instance steps.
  void doInit();
  void resetUserdata();
  void encodeShareData();
  void decodeShareData();
  const kit::Value::Dictionary& userDictionary() const { return userDictionary_; }
  const kit::Value::Dictionary& shareDictionary() const { return shareDictionary_; }

 private:
  QVSettingManager() = default;
  static QVSettingManager* instance();
  static QVSettingManager& create(bool load);

  static kit::Value read(const char* key, SettingStore store);
  static void write(const char* key, SettingStore store, kit::Value v);
  void setUser(const std::string& key, kit::Value v);
  void setShare(const std::string& key, kit::Value v);
  void readSettingFromFile();
  void readShareFromFile();
  void readOldSettingFromFile();
  void readOldShareFromFile();
  void checkVersion();
  void repairKinds();
  void clearDelayLoginNow();
  bool flushSettingNow();
  bool flushShareNow();

  kit::Value::Dictionary userDictionary_;
  kit::Value::Dictionary shareDictionary_;
  kit::Observation backgroundObserver_;
};
