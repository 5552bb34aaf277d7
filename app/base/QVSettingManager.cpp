/*
 * Keeps two in-memory dictionaries, user settings and share accounts, in one main-thread store
 * made on first access. Creation lays down defaults, then overlays the archived files (or migrates
 * the old setting.dat and share.dat), repairs the notice set and checks the app version. Typed
 * SettingKey accessors send each read and write to the user dictionary, the share dictionary or
 * the platform defaults. Entering the background, or an explicit flush, writes each dictionary to
 * its archive: pending delayed logouts are applied first, and share tokens are enciphered only in
 * the written copy.
 */
#include "app/base/QVSettingManager.h"

#include "app/base/EncryptUtil.h"
#include "app/base/QVAuthorization.h"
#include "app/base/QVDevice.h"
#include "app/base/QVPushStatic.h"
#include "app/base/UserInfoOfFriends.h"
#include "platform/foundation/Check.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/UserDefaults.h"

using kit::Value;

namespace {

// Owns the one store; instance() is null until defaultManager or create runs, and resetForTesting
// empties it again.
std::unique_ptr<QVSettingManager>& slot() {
  static std::unique_ptr<QVSettingManager> s;
  return s;
}

const char* const kUserTopKey = "userDictionary";
const char* const kShareTopKey = "shareDictionary";

// How a default is made: a fixed value, or absent (a removal).
struct Default {
  const char* key;
  Value value;
};
template <class T>
Default entry(const SettingKey<T>& key) {
  // Each listed key must carry a default value; a null default acts as a removal, because put
  // erases nulls.
  return {key.name, key.defaultValue.value()};
}

// The tips, guides and checks re-armed at every version change, in order.
const std::vector<Default>& rearmedDefaults() {
  // Applied again by resetUserdata on first launch and on each version change, so tips and guides
  // show again and the feedback state starts over; the kPushStatic entry is then replaced by a
  // newly made set.
  static const std::vector<Default> d = {
      entry(setting::kFirstStart),
      entry(setting::kPaintGuide),
      entry(setting::kFilterTips),
      entry(setting::kPhotoDeleteTips),
      entry(setting::kSlideToPhotoTips),
      entry(setting::kCameraYuanTuTips),
      entry(setting::kPushStatic),  // a new notice set, made each time
      entry(setting::kEditPhotoTips),
      entry(setting::kPuzzleTips),
      entry(setting::kSharePhotoTips),
      entry(setting::kCountdownTips),
      entry(setting::kPuzzleFilterTips),
      entry(setting::kPuzzleShuffleTips),
      entry(setting::kPaintSelectTips),
      entry(setting::kPaintEraseTips),
      entry(setting::kPaintPreviewTips),
      entry(setting::kPaint2FingerTips),
      entry(setting::kFeedBackLastDate),
      entry(setting::kHasFeedBack),
      entry(setting::kFeedBackCheck),
      entry(setting::kLastActivityDate),
      entry(setting::kSingelPuzzleTips),
      entry(setting::kPuzzleLongPressGuide),
      entry(setting::kPuzzleDoubleClickGuide),
      entry(setting::kNightCompare),
      entry(setting::kFilterLibraryNormal),
      entry(setting::kFilterLibraryFavorite),
      entry(setting::kFilterLibraryIconEnable),
      entry(setting::kFilterLibraryIconDisable),
  };
  return d;
}

// The user keys set only when the store is initialised or wiped (setting::kClickedAlbum.name and
// setting::kDeviceLanguage.name are filled in from the device at that moment).
const std::vector<Default>& otherUserDefaults() {
  // Applied only by doInit, so values the user chose here, such as sound, skin and countdown type,
  // survive version changes.
  static const std::vector<Default> d = {
      entry(setting::kHasReportInfo),     entry(setting::kSoundOn),
      entry(setting::kCountdownType),     entry(setting::kSkinMode),
      entry(setting::kClickedAlbum),      entry(setting::kUpdateDate),
      entry(setting::kTokenDate),         entry(setting::kActivityId),
      entry(setting::kCheckActivityDate), entry(setting::kDeviceToken),
      entry(setting::kDeviceLanguage),
  };
  return d;
}

const std::vector<Default>& shareDefaults() {
  // Every share key starts at its default in doInit, and a loaded or migrated archive then
  // overlays it.
  static const std::vector<Default> d = {
      entry(setting::kYomiWeiboUserId),
      entry(setting::kYomiAccessToken),
      entry(setting::kYomiAccessSecret),
      entry(setting::kYomiWeiboName),
      entry(setting::kYomiWeiboNick),
      entry(setting::kYomiWeiboFriendlist),
      entry(setting::kYomiOpenId),
      entry(setting::kYomiOpenKey),
      entry(setting::kYomiExpireIn),
      entry(setting::kYomiDelayTime),
      entry(setting::kHarluneAccessToken),
      entry(setting::kHarluneExpireationDate),
      entry(setting::kHarluneAppId),
      entry(setting::kHarluneOpenId),
      entry(setting::kHarluneNickName),
      entry(setting::kHarluneDelayTime),
      entry(setting::kSinaWeiboUserId),
      entry(setting::kSinaAccessToken),
      entry(setting::kSinaExpireTime),
      entry(setting::kSinaWeiboUserName),
      entry(setting::kSinaWeiboFriendlist),
      entry(setting::kSinaWeiboDelayTime),
      entry(setting::kRenRenAccessToken),
      entry(setting::kRenRenSecret),
      entry(setting::kRenRenSessionKey),
      entry(setting::kRenRenExpirationDate),
      entry(setting::kRenRenFriendlist),
      entry(setting::kRenRenDelayTime),
      entry(setting::kDoubanAccessToken),
      entry(setting::kDoubanExpireIn),
      entry(setting::kDoubanDelayTime),
      entry(setting::kTwitterAccessToken),
      entry(setting::kTwitterSecretToken),
      entry(setting::kFacebookExpireIn),
      entry(setting::kLastDay),
  };
  return d;
}

// Old setting.dat keys (without the "app_" prefix) and how each is read.
enum class OldKind { Bool, Int, LowByteBool, Object, Text };
struct OldKey {
  const char* oldKey;
  const char* newKey;
  OldKind kind;
};
// The kind decides the conversion in readOldSettingFromFile: Int narrows to int, LowByteBool keeps
// only the low byte (256 reads false, 257 true), Object is copied as is, and Text must already be
// a string.
constexpr OldKey kOldSettingKeys[] = {
    {"firstStart", setting::kFirstStart.name, OldKind::Bool},
    {"paintGuide", setting::kPaintGuide.name, OldKind::Int},
    {"filterTips", setting::kFilterTips.name, OldKind::Int},
    {"photoDeleteTips", setting::kPhotoDeleteTips.name, OldKind::Int},
    {"slideToPhotoTips", setting::kSlideToPhotoTips.name, OldKind::LowByteBool},
    {"cameraYuanTuTips", setting::kCameraYuanTuTips.name, OldKind::Int},
    {"editPhotoTips", setting::kEditPhotoTips.name, OldKind::Bool},
    {"puzzleTips", setting::kPuzzleTips.name, OldKind::Bool},
    {"sharePhotoTips", setting::kSharePhotoTips.name, OldKind::Bool},
    {"countdownTips", setting::kCountdownTips.name, OldKind::Bool},
    {"feedBackLastDate", setting::kFeedBackLastDate.name, OldKind::Object},
    {"hasfeedBack", setting::kHasFeedBack.name, OldKind::Bool},
    {"feedBackCheck", setting::kFeedBackCheck.name, OldKind::Int},
    {"lastActivityDate", setting::kLastActivityDate.name, OldKind::Object},
    {"pushStatic", setting::kPushStatic.name, OldKind::Object},
    {"singelPuzzleTips1", setting::kSingelPuzzleTips.name, OldKind::Bool},
    {"puzzleLongPressGuide", setting::kPuzzleLongPressGuide.name, OldKind::Int},
    {"puzzleDoubleClickGuide", setting::kPuzzleDoubleClickGuide.name, OldKind::Int},
    {"puzzleFilterTips", setting::kPuzzleFilterTips.name, OldKind::Bool},
    {"puzzleShuffleTips", setting::kPuzzleShuffleTips.name, OldKind::Bool},
    {"hasReportInfo", setting::kHasReportInfo.name, OldKind::Bool},
    {"countdownType", setting::kCountdownType.name, OldKind::Int},
    {"skinMode", setting::kSkinMode.name, OldKind::Int},
    {"clickedAlbum", setting::kClickedAlbum.name, OldKind::Bool},
    {"updateDate", setting::kUpdateDate.name, OldKind::Object},
    {"tokenDate", setting::kTokenDate.name, OldKind::Object},
    {"activityid", setting::kActivityId.name, OldKind::Int},
    {"checkActivityDate", setting::kCheckActivityDate.name, OldKind::Object},
    {"deviceToken", setting::kDeviceToken.name, OldKind::Text},
    {"deviceLanguage", setting::kDeviceLanguage.name, OldKind::Text},
};

// Old share.dat keys (without the "share_" prefix), in order; true marks the tokens.
constexpr std::pair<const char*, bool> kOldShareKeys[] = {
    {"YomiWeiboName", false},       {"YomiWeiboNick", false},
    {"YomiAccessToken", true},      {"YomiOpenId", false},
    {"YomiOpenKey", false},         {"YomiAccessSecret", false},
    {"YomiWeiboFriendlist", false}, {"YomiExpireIn", false},
    {"Harlune_AccessToken", true},  {"Harlune_ExpireationDate", false},
    {"Harlune_OpenId", false},      {"Harlune_AppId", false},
    {"Harlune_NickName", false},    {"SinaWeiboUserId", false},
    {"SinaAccessToken", true},      {"SinaExpireTime", false},
    {"SinaWeiboUserName", false},   {"SinaWeiboFriendlist", false},
    {"RenRenAccessToken", true},    {"RenRenSecret", true},
    {"RenRenSessionKey", false},    {"RenRenExpirationDate", false},
    {"RenRenFriendlist", false},    {"DoubanExpireIn", false},
    {"DoubanAccessToken", true},    {"TwitterAccessToken", true},
    {"TwitterSecretToken", true},   {"FacebookExpireIn", false},
    {"lastDay", false},
};

// What a delayed logout clears for one network: texts emptied, keys removed, keys zeroed.
struct DelayedLogout {
  const char* stamp;
  std::vector<const char*> emptied;
  std::vector<const char*> removed;
  std::vector<const char*> zeroed;
};
// A network's logout is pending while its stamp key is present. clearDelayLoginNow then sets the
// first list to "", erases the second, sets the third to 0 and removes the stamp.
const std::vector<DelayedLogout>& delayedLogouts() {
  static const std::vector<DelayedLogout> d = {
      {setting::kYomiDelayTime.name,
       {setting::kYomiAccessSecret.name, setting::kYomiWeiboUserId.name,
        setting::kYomiAccessToken.name, setting::kYomiWeiboName.name,
        setting::kYomiWeiboNick.name, setting::kYomiOpenId.name, setting::kYomiOpenKey.name},
       {setting::kYomiExpireIn.name, setting::kYomiWeiboFriendlist.name},
       {}},
      {setting::kSinaWeiboDelayTime.name,
       {setting::kSinaWeiboUserId.name, setting::kSinaAccessToken.name,
        setting::kSinaWeiboUserName.name},
       {setting::kSinaWeiboFriendlist.name},
       {setting::kSinaExpireTime.name}},
      {setting::kHarluneDelayTime.name,
       {setting::kHarluneAccessToken.name, setting::kHarluneAppId.name,
        setting::kHarluneOpenId.name, setting::kHarluneNickName.name},
       {setting::kHarluneExpireationDate.name},
       {}},
      {setting::kRenRenDelayTime.name,
       {setting::kRenRenAccessToken.name, setting::kRenRenSecret.name,
        setting::kRenRenSessionKey.name},
       {setting::kRenRenExpirationDate.name, setting::kRenRenFriendlist.name},
       {}},
      {setting::kDoubanDelayTime.name,
       {setting::kDoubanAccessToken.name},
       {setting::kDoubanExpireIn.name},
       {}},
  };
  return d;
}

// Runs before any archive is read, so archived QVPushStatic and UserInfoOfFriends entries can be
// rebuilt through their registered decoders.
void registerArchivedClasses() {
  QVPushStatic::registerArchiveClass();
  UserInfoOfFriends::registerArchiveClass();
}

// The named top-level dictionary of a keyed archive; empty (with an error line when the
// file exists but is unusable) otherwise.
std::optional<Value::Dictionary> readArchivedDictionary(const std::string& path,
                                                        const char* topKey) {
  // A missing or unreadable file returns empty without a line here; only a readable archive that
  // lacks the dictionary is logged.
  auto top = kit::KeyedUnarchiver::unarchiveFile(path);
  if (!top) return std::nullopt;
  auto it = top->find(topKey);
  if (it == top->end() || !it->second.isDictionary()) {
    KIT_LOGE("settings: %s holds no %s, using the defaults", path.c_str(), topKey);
    return std::nullopt;
  }
  return *it->second.dictionary();
}

// A null Value erases the key instead of being stored, so absent and null are one state for every
// reader.
void put(Value::Dictionary& d, const std::string& key, Value v) {
  if (v.isNull())
    d.erase(key);
  else
    d[key] = std::move(v);
}

}  // namespace

// ---- Singleton ----

QVSettingManager* QVSettingManager::instance() { return slot().get(); }

bool QVSettingManager::exists() { return slot() != nullptr; }

// Later calls return the same object; only the first call builds the store and loads both files.
QVSettingManager& QVSettingManager::defaultManager() {
  KIT_CHECK_MAIN_THREAD("the settings store");
  if (auto m = instance()) return *m;
  return create(true);
}

QVSettingManager& QVSettingManager::create(bool load) {
  registerArchivedClasses();
  // Replaces any store already in the slot; resetSetting relies on this when no store exists yet.
  slot().reset(new QVSettingManager());
  QVSettingManager& m = *slot();
  // Defaults go down before loading, so any key a file lacks keeps its default; load false (after
  // a wipe) skips the files entirely.
  m.doInit();
  if (load) {
    m.readSettingFromFile();
    m.readShareFromFile();
  }
  // Both archives are written whenever the app enters the background, so changes persist without
  // an explicit flush.
  m.backgroundObserver_ = kit::NotificationCenter::defaultCenter().observe(
      kit::kAppDidEnterBackground,
      [](const kit::Notification&) {
        flushSetting();
        flushShare();
      },
      nullptr, true);
  return m;
}

void QVSettingManager::resetForTesting() { slot().reset(); }

// ---- Access ----

Value QVSettingManager::read(const char* key, SettingStore store) {
  // Both dictionaries are reached through defaultManager, so the first read or write creates and
  // loads the store if it does not exist yet; an unknown store reads null.
  switch (store) {
    case SettingStore::User: return getUserDefaults(key);
    case SettingStore::Share: return getShareDefaults(key);
    case SettingStore::PlatformDefaults: return kit::UserDefaults::objectForKey(key);
  }
  return Value();
}
void QVSettingManager::write(const char* key, SettingStore store, Value v) {
  switch (store) {
    case SettingStore::User: defaultManager().setUser(key, std::move(v)); break;
    case SettingStore::Share: defaultManager().setShare(key, std::move(v)); break;
    case SettingStore::PlatformDefaults: kit::UserDefaults::setObjectForKey(key, std::move(v)); break;
  }
}

bool QVSettingManager::get(const SettingKey<bool>& key) { return read(key.name, key.store).toBool(); }
// toInt gives 64 bits; the cast keeps values that fit in int unchanged.
int QVSettingManager::get(const SettingKey<int>& key) { return int(read(key.name, key.store).toInt()); }
int64_t QVSettingManager::get(const SettingKey<int64_t>& key) { return read(key.name, key.store).toInt(); }
std::string QVSettingManager::get(const SettingKey<std::string>& key) {
  return read(key.name, key.store).toString();
}
Value QVSettingManager::get(const SettingKey<Value>& key) { return read(key.name, key.store); }
void QVSettingManager::set(const SettingKey<bool>& key, bool value) { write(key.name, key.store, Value(value)); }
void QVSettingManager::set(const SettingKey<int>& key, int value) { write(key.name, key.store, Value(value)); }
void QVSettingManager::set(const SettingKey<int64_t>& key, int64_t value) {
  write(key.name, key.store, Value(value));
}
// An empty optional clears the key, because put erases a null Value.
void QVSettingManager::set(const SettingKey<std::string>& key, std::optional<std::string> value) {
  write(key.name, key.store, value ? Value(std::move(*value)) : Value());
}
void QVSettingManager::set(const SettingKey<Value>& key, Value value) { write(key.name, key.store, std::move(value)); }

void QVSettingManager::setUser(const std::string& key, Value v) { put(userDictionary_, key, std::move(v)); }
void QVSettingManager::setShare(const std::string& key, Value v) { put(shareDictionary_, key, std::move(v)); }

// Null when the key is absent; the typed readers then return whatever toBool, toInt or toString
// give for null.
Value QVSettingManager::getUserDefaults(const std::string& key) {
  auto& d = defaultManager().userDictionary_;
  auto it = d.find(key);
  return it == d.end() ? Value() : it->second;
}
bool QVSettingManager::getBOOLUserDefaults(const std::string& key) { return getUserDefaults(key).toBool(); }
int QVSettingManager::getIntUserDefaults(const std::string& key) { return int(getUserDefaults(key).toInt()); }
std::string QVSettingManager::getStringUserDefaults(const std::string& key) {
  return getUserDefaults(key).toString();
}
void QVSettingManager::setUserDefaultsWithValue(const std::string& key, Value value) {
  defaultManager().setUser(key, std::move(value));
}
void QVSettingManager::setUserDefaultsWithBOOLValue(const std::string& key, bool value) {
  defaultManager().setUser(key, Value(value));
}
void QVSettingManager::setUserDefaultsWithIntValue(const std::string& key, int value) {
  defaultManager().setUser(key, Value(value));
}
void QVSettingManager::setUserDefaultsWithStringValue(const std::string& key,
                                                      std::optional<std::string> value) {
  defaultManager().setUser(key, value ? Value(std::move(*value)) : Value());
}

Value QVSettingManager::getShareDefaults(const std::string& key) {
  auto& d = defaultManager().shareDictionary_;
  auto it = d.find(key);
  return it == d.end() ? Value() : it->second;
}
bool QVSettingManager::getBOOLShareDefaults(const std::string& key) { return getShareDefaults(key).toBool(); }
int QVSettingManager::getIntShareDefaults(const std::string& key) { return int(getShareDefaults(key).toInt()); }
std::string QVSettingManager::getStringShareDefaults(const std::string& key) {
  return getShareDefaults(key).toString();
}
void QVSettingManager::setShareDefaultsWithValue(const std::string& key, Value value) {
  defaultManager().setShare(key, std::move(value));
}
void QVSettingManager::setShareDefaultsWithBOOLValue(const std::string& key, bool value) {
  defaultManager().setShare(key, Value(value));
}
void QVSettingManager::setShareDefaultsWithIntValue(const std::string& key, int value) {
  defaultManager().setShare(key, Value(value));
}
void QVSettingManager::setShareDefaultsWithStringValue(const std::string& key,
                                                       std::optional<std::string> value) {
  defaultManager().setShare(key, value ? Value(std::move(*value)) : Value());
}

// ---- Defaults ----

void QVSettingManager::doInit() {
  // Starting from empty dictionaries means a reinitialised store holds only defaults; resetSetting
  // puts kClickedAlbum back afterwards.
  userDictionary_.clear();
  shareDictionary_.clear();
  resetUserdata();
  for (auto& d : otherUserDefaults()) setUser(d.key, d.value);
  // The table defaults for these two keys are overwritten with live values: whether photo access
  // was already decided, and the first preferred language.
  setUser(setting::kClickedAlbum.name, Value(QVAuthorization::determined()));
  setUser(setting::kDeviceLanguage.name, Value(QVDevice::languageString()));
  for (auto& d : shareDefaults()) setShare(d.key, d.value);
}

void QVSettingManager::resetUserdata() {
  for (auto& d : rearmedDefaults()) setUser(d.key, d.value);
  // Readers change the notice set in place, so each reset installs a newly made clear set instead
  // of the table's value.
  setUser(setting::kPushStatic.name, Value(QVPushStatic::getPushStatic()));
}

// ---- Loading ----

void QVSettingManager::readSettingFromFile() {
  // With a new file present, its keys overlay the defaults, and an unusable file leaves the
  // defaults alone; with none, the old setting.dat is migrated. Either way the notice set is
  // repaired and the version is checked afterwards.
  if (kit::fileExists(filePath())) {
    if (auto stored = readArchivedDictionary(filePath(), kUserTopKey))
      for (auto& [k, v] : *stored) setUser(k, v);
  } else {
    readOldSettingFromFile();
  }
  repairKinds();
  checkVersion();
}

void QVSettingManager::checkVersion() {
  std::string running = QVDevice::appVersionText();
  Value stored = getUserDefaults(setting::kVersion.name);
  // No stored version (first launch, or an old file without one) re-arms the tips with kUpdate
  // false. A different version re-arms them with kUpdate true: stored "v2.1 (build 40)" against
  // running "v2.2 (build 41)" takes the second branch.
  if (stored.isNull()) {
    setUser(setting::kVersion.name, Value(running));
    setUser(setting::kUpdate.name, Value(false));
    resetUserdata();
  } else if (stored.toString() != running || !stored.isString()) {
    setUser(setting::kVersion.name, Value(running));
    resetUserdata();
    setUser(setting::kUpdate.name, Value(true));
  }
}

// Readers change the notice set in place, so it must be one; anything else stored
// under its key (a damaged or foreign file) is replaced by a clear set.
void QVSettingManager::repairKinds() {
  Value v = getUserDefaults(setting::kPushStatic.name);
  // Anything that does not read as a QVPushStatic, including a missing key, is replaced; only a
  // value that is present but of the wrong kind is logged.
  if (!v.objectAs<QVPushStatic>()) {
    if (!v.isNull()) KIT_LOGE("settings: the stored notice set is unusable, cleared");
    setUser(setting::kPushStatic.name, Value(QVPushStatic::getPushStatic()));
  }
}

void QVSettingManager::readOldSettingFromFile() {
  // A missing or unreadable setting.dat leaves the defaults, and no version gets stored, so
  // checkVersion treats it as a first launch.
  auto old = kit::KeyedUnarchiver::unarchiveFile(filePathOld());
  if (!old) return;
  auto get = [&](const char* k) {
    auto it = old->find(k);
    return it == old->end() ? Value() : it->second;
  };
  for (auto& k : kOldSettingKeys) {
    Value v = get(k.oldKey);
    // Keys the old file lacks keep their defaults.
    if (v.isNull()) continue;
    switch (k.kind) {
      case OldKind::Bool: setUser(k.newKey, Value(v.toBool())); break;
      case OldKind::Int: setUser(k.newKey, Value(int(v.toInt()))); break;
      case OldKind::LowByteBool: setUser(k.newKey, Value((v.toInt() & 0xFF) != 0)); break;
      case OldKind::Object: setUser(k.newKey, v); break;
      case OldKind::Text:
        if (v.isString())
          setUser(k.newKey, v);
        else
          KIT_LOGE("settings: old %s is not text, skipped", k.oldKey);
        break;
    }
  }
  Value version = get("version");
  // A version that is not text becomes null and is erased, which checkVersion handles as a first
  // launch with kUpdate false.
  setUser(setting::kVersion.name, version.isString() ? version : Value());
}

void QVSettingManager::readShareFromFile() {
  // The new archive holds tokens enciphered, so they are deciphered only after a successful load;
  // with no new file, the old share.dat is migrated instead.
  if (kit::fileExists(shareFilePath())) {
    if (auto stored = readArchivedDictionary(shareFilePath(), kShareTopKey)) {
      for (auto& [k, v] : *stored) setShare(k, v);
      decodeShareData();
    }
  } else {
    readOldShareFromFile();
  }
}

void QVSettingManager::readOldShareFromFile() {
  auto old = kit::KeyedUnarchiver::unarchiveFile(shareFilePathOld());
  if (!old) return;
  // Every listed key is written: a value missing from the old file becomes null and erases the
  // key, so for these keys the old file replaces the defaults.
  for (auto& [name, enciphered] : kOldShareKeys) {
    std::string key = std::string("share_") + name;
    auto it = old->find(name);
    Value v = it == old->end() ? Value() : it->second;
    if (enciphered) {
      // Tokens are deciphered during migration; a value that is not text, or text that fails to
      // decipher, erases the key.
      auto plain = v.isString() ? EncryptUtil::decryptWithText(*v.string()) : std::string();
      setShare(key, plain ? Value(*plain) : Value());
    } else if (key == setting::kSinaExpireTime.name) {
      setShare(key, Value(int64_t(v.toDouble())));
    } else {
      setShare(key, v);
    }
  }
  // Erasing the RenRen stamp leaves no RenRen logout pending after migration.
  setShare(setting::kRenRenDelayTime.name, Value());
}

// ---- Tokens ----

const std::vector<std::string>& QVSettingManager::encryptedShareKeys() {
  // These eight values are kept plain in memory and enciphered only in the written share archive.
  static const std::vector<std::string> keys = {
      setting::kYomiAccessToken.name,    setting::kHarluneAccessToken.name,
      setting::kSinaAccessToken.name,    setting::kRenRenAccessToken.name,
      setting::kRenRenSecret.name,       setting::kDoubanAccessToken.name,
      setting::kTwitterAccessToken.name, setting::kTwitterSecretToken.name,
  };
  return keys;
}

void QVSettingManager::encodeShareData() {
  for (auto& key : encryptedShareKeys()) {
    auto it = shareDictionary_.find(key);
    // An absent token is enciphered as empty text, so the written archive carries every token key.
    std::string plain = it == shareDictionary_.end() ? std::string() : it->second.toString();
    setShare(key, Value(EncryptUtil::encryptWithText(plain)));
  }
}

void QVSettingManager::decodeShareData() {
  for (auto& key : encryptedShareKeys()) {
    auto it = shareDictionary_.find(key);
    if (it == shareDictionary_.end()) continue;  // nothing to decipher stays absent
    // Text that fails to decipher erases the key instead of leaving cipher text in memory.
    auto plain = EncryptUtil::decryptWithText(it->second.toString());
    setShare(key, plain ? Value(*plain) : Value());
  }
}

// ---- Saving ----

bool QVSettingManager::flushSetting() {
  // Before the store exists this writes nothing and answers false; it never creates the store.
  KIT_CHECK_MAIN_THREAD("saving the settings");
  auto m = instance();
  return m && m->flushSettingNow();
}

bool QVSettingManager::flushShare() {
  KIT_CHECK_MAIN_THREAD("saving the share settings");
  auto m = instance();
  return m && m->flushShareNow();
}

bool QVSettingManager::flushSettingNow() {
  if (!kit::KeyedArchiver::archiveToFile({{kUserTopKey, Value(userDictionary_)}}, filePath())) {
    KIT_LOGE("settings: the user settings were not saved; they stay in memory");
    return false;
  }
  return true;
}

bool QVSettingManager::flushShareNow() {
  // Pending delayed logouts are applied first, so they take effect both in the file and in memory.
  clearDelayLoginNow();
  // Enciphering works on a copy, so memory keeps the plain tokens even if writing fails.
  Value::Dictionary plain = shareDictionary_;
  // encodeShareData enciphers shareDictionary_ in place; the two moves then send the enciphered
  // dictionary to disk and put the plain copy back in memory.
  encodeShareData();
  Value::Dictionary onDisk = std::move(shareDictionary_);
  shareDictionary_ = std::move(plain);
  // As after a decipher of what was written: an absent token reads back as "".
  for (auto& key : encryptedShareKeys())
    if (!shareDictionary_.count(key)) setShare(key, Value(""));
  if (!kit::KeyedArchiver::archiveToFile({{kShareTopKey, Value(std::move(onDisk))}},
                                         shareFilePath(), 0600)) {
    KIT_LOGE("settings: the share accounts were not saved; they stay in memory");
    return false;
  }
  return true;
}

void QVSettingManager::clearDelayLogin() {
  KIT_CHECK_MAIN_THREAD("the share accounts");
  if (auto m = instance()) m->clearDelayLoginNow();
}

void QVSettingManager::clearDelayLoginNow() {
  for (auto& net : delayedLogouts()) {
    // Only networks whose stamp is present are cleared. With only the Sina stamp, the Sina user
    // id, token and user name become "", the friend list is erased, the expiry becomes 0 and the
    // stamp is removed.
    if (!shareDictionary_.count(net.stamp)) continue;
    for (auto k : net.emptied) setShare(k, Value(""));
    for (auto k : net.removed) setShare(k, Value());
    for (auto k : net.zeroed) setShare(k, Value(0));
    setShare(net.stamp, Value());
  }
}

void QVSettingManager::resetSetting() {
  KIT_CHECK_MAIN_THREAD("wiping the settings");
  // All four files are deleted first, the old ones included, so no later load can migrate stale
  // settings back.
  for (auto& p : {filePathOld(), shareFilePathOld(), filePath(), shareFilePath()}) deleteFile(p);
  auto m = instance();
  // With no store yet, a new one is built from defaults without reading files, since they were
  // just deleted.
  if (!m) {
    create(false);
    return;
  }
  // Read before doInit and written back after, so the stored kClickedAlbum survives the wipe
  // instead of the live value that doInit sets.
  Value clicked = getUserDefaults(setting::kClickedAlbum.name);
  m->doInit();
  m->setUser(setting::kClickedAlbum.name, clicked);
}

// ---- Paths ----

std::string QVSettingManager::filePath() { return kit::joinPath(kit::Paths::documents(), "settingNew.dat"); }
std::string QVSettingManager::shareFilePath() { return kit::joinPath(kit::Paths::documents(), "shareNew.dat"); }
// setting.dat and share.dat are read only when the matching new file is missing, and resetSetting
// deletes them.
std::string QVSettingManager::filePathOld() { return kit::joinPath(kit::Paths::documents(), "setting.dat"); }
std::string QVSettingManager::shareFilePathOld() { return kit::joinPath(kit::Paths::documents(), "share.dat"); }

// The result of the removal is not checked; resetSetting goes on whether or not each file existed.
void QVSettingManager::deleteFile(const std::string& path) { kit::removeFile(path); }
