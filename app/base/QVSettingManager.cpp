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

using kit::Value;

namespace {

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

// The tips, guides and checks re-armed at every version change, in order.
const std::vector<Default>& rearmedDefaults() {
  static const std::vector<Default> d = {
      {"app_firstStart", Value(false)},
      {"app_paintGuide", Value(0)},
      {"app_filterTips", Value(0)},
      {"app_photoDeleteTips", Value(0)},
      {"app_slideToPhotoTips", Value(false)},
      {"app_cameraYuanTuTips", Value(0)},
      {"app_pushStatic", Value()},  // a new notice set, made each time
      {"app_editPhotoTips", Value(false)},
      {"app_puzzleTips", Value(false)},
      {"app_sharePhotoTips", Value(false)},
      {"app_countdownTips", Value(false)},
      {"app_puzzleFilterTips", Value(false)},
      {"app_puzzleShuffleTips", Value(false)},
      {"app_paintSelectTips", Value(false)},
      {"app_paintEraseTips", Value(false)},
      {"app_paintPreviewTips", Value(false)},
      {"app_paint2FingerTips", Value(0)},
      {"app_feedBackLastDate", Value()},
      {"app_hasfeedBack", Value(false)},
      {"app_feedBackCheck", Value(0)},
      {"app_lastActivityDate", Value()},
      {"app_singelPuzzleTips", Value(false)},
      {"app_puzzleLongPressGuide", Value(0)},
      {"app_puzzleDoubleClickGuide", Value(0)},
      {"mode_night_compare", Value(true)},
      {"filter_library_nomral", Value(false)},
      {"filter_library_favorite", Value(false)},
      {"filter_library_icon_enable", Value(false)},
      {"filter_library_icon_disable", Value(false)},
  };
  return d;
}

// The user keys set only when the store is initialised or wiped ("app_clickedAlbum" and
// "app_deviceLanguage" are filled in from the device at that moment).
const std::vector<Default>& otherUserDefaults() {
  static const std::vector<Default> d = {
      {"app_hasReportInfo", Value(false)}, {"app_soundOn", Value(false)},
      {"app_countdownType", Value(0)},     {"app_skinMode", Value(0)},
      {"app_clickedAlbum", Value()},       {"app_updateDate", Value()},
      {"app_tokenDate", Value()},          {"app_activityid", Value(0)},
      {"app_checkActivityDate", Value()},  {"app_deviceToken", Value()},
      {"app_deviceLanguage", Value()},
  };
  return d;
}

const std::vector<Default>& shareDefaults() {
  static const std::vector<Default> d = {
      {"share_YomiWeiboUserId", Value("")},
      {"share_YomiAccessToken", Value("")},
      {"share_YomiAccessSecret", Value("")},
      {"share_YomiWeiboName", Value("")},
      {"share_YomiWeiboNick", Value("")},
      {"share_YomiWeiboFriendlist", Value()},
      {"share_YomiOpenId", Value("")},
      {"share_YomiOpenKey", Value("")},
      {"share_YomiExpireIn", Value()},
      {"share_YomiDelayTime", Value()},
      {"share_Harlune_AccessToken", Value("")},
      {"share_Harlune_ExpireationDate", Value()},
      {"share_Harlune_AppId", Value("")},
      {"share_Harlune_OpenId", Value("")},
      {"share_Harlune_NickName", Value("")},
      {"share_Harlune_DelayTime", Value()},
      {"share_SinaWeiboUserId", Value("")},
      {"share_SinaAccessToken", Value("")},
      {"share_SinaExpireTime", Value(0)},
      {"share_SinaWeiboUserName", Value("")},
      {"share_SinaWeiboFriendlist", Value()},
      {"share_SinaWeibo_DelayTime", Value()},
      {"share_RenRenAccessToken", Value("")},
      {"share_RenRenSecret", Value("")},
      {"share_RenRenSessionKey", Value("")},
      {"share_RenRenExpirationDate", Value()},
      {"share_RenRenFriendlist", Value()},
      {"share_RenRenDelayTime", Value()},
      {"share_DoubanAccessToken", Value("")},
      {"share_DoubanExpireIn", Value()},
      {"share_DoubanDelayTime", Value()},
      {"share_TwitterAccessToken", Value("")},
      {"share_TwitterSecretToken", Value("")},
      {"share_FacebookExpireIn", Value()},
      {"share_lastDay", Value()},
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
constexpr OldKey kOldSettingKeys[] = {
    {"firstStart", "app_firstStart", OldKind::Bool},
    {"paintGuide", "app_paintGuide", OldKind::Int},
    {"filterTips", "app_filterTips", OldKind::Int},
    {"photoDeleteTips", "app_photoDeleteTips", OldKind::Int},
    {"slideToPhotoTips", "app_slideToPhotoTips", OldKind::LowByteBool},
    {"cameraYuanTuTips", "app_cameraYuanTuTips", OldKind::Int},
    {"editPhotoTips", "app_editPhotoTips", OldKind::Bool},
    {"puzzleTips", "app_puzzleTips", OldKind::Bool},
    {"sharePhotoTips", "app_sharePhotoTips", OldKind::Bool},
    {"countdownTips", "app_countdownTips", OldKind::Bool},
    {"feedBackLastDate", "app_feedBackLastDate", OldKind::Object},
    {"hasfeedBack", "app_hasfeedBack", OldKind::Bool},
    {"feedBackCheck", "app_feedBackCheck", OldKind::Int},
    {"lastActivityDate", "app_lastActivityDate", OldKind::Object},
    {"pushStatic", "app_pushStatic", OldKind::Object},
    {"singelPuzzleTips1", "app_singelPuzzleTips", OldKind::Bool},
    {"puzzleLongPressGuide", "app_puzzleLongPressGuide", OldKind::Int},
    {"puzzleDoubleClickGuide", "app_puzzleDoubleClickGuide", OldKind::Int},
    {"puzzleFilterTips", "app_puzzleFilterTips", OldKind::Bool},
    {"puzzleShuffleTips", "app_puzzleShuffleTips", OldKind::Bool},
    {"hasReportInfo", "app_hasReportInfo", OldKind::Bool},
    {"countdownType", "app_countdownType", OldKind::Int},
    {"skinMode", "app_skinMode", OldKind::Int},
    {"clickedAlbum", "app_clickedAlbum", OldKind::Bool},
    {"updateDate", "app_updateDate", OldKind::Object},
    {"tokenDate", "app_tokenDate", OldKind::Object},
    {"activityid", "app_activityid", OldKind::Int},
    {"checkActivityDate", "app_checkActivityDate", OldKind::Object},
    {"deviceToken", "app_deviceToken", OldKind::Text},
    {"deviceLanguage", "app_deviceLanguage", OldKind::Text},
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
const std::vector<DelayedLogout>& delayedLogouts() {
  static const std::vector<DelayedLogout> d = {
      {"share_YomiDelayTime",
       {"share_YomiAccessSecret", "share_YomiWeiboUserId", "share_YomiAccessToken",
        "share_YomiWeiboName", "share_YomiWeiboNick", "share_YomiOpenId", "share_YomiOpenKey"},
       {"share_YomiExpireIn", "share_YomiWeiboFriendlist"},
       {}},
      {"share_SinaWeibo_DelayTime",
       {"share_SinaWeiboUserId", "share_SinaAccessToken", "share_SinaWeiboUserName"},
       {"share_SinaWeiboFriendlist"},
       {"share_SinaExpireTime"}},
      {"share_Harlune_DelayTime",
       {"share_Harlune_AccessToken", "share_Harlune_AppId", "share_Harlune_OpenId",
        "share_Harlune_NickName"},
       {"share_Harlune_ExpireationDate"},
       {}},
      {"share_RenRenDelayTime",
       {"share_RenRenAccessToken", "share_RenRenSecret", "share_RenRenSessionKey"},
       {"share_RenRenExpirationDate", "share_RenRenFriendlist"},
       {}},
      {"share_DoubanDelayTime", {"share_DoubanAccessToken"}, {"share_DoubanExpireIn"}, {}},
  };
  return d;
}

void registerArchivedClasses() {
  QVPushStatic::registerArchiveClass();
  UserInfoOfFriends::registerArchiveClass();
}

// The named top-level dictionary of a keyed archive; empty (with an error line when the
// file exists but is unusable) otherwise.
std::optional<Value::Dictionary> readArchivedDictionary(const std::string& path,
                                                        const char* topKey) {
  auto top = kit::KeyedUnarchiver::unarchiveFile(path);
  if (!top) return std::nullopt;
  auto it = top->find(topKey);
  if (it == top->end() || !it->second.isDictionary()) {
    KIT_LOGE("settings: %s holds no %s, using the defaults", path.c_str(), topKey);
    return std::nullopt;
  }
  return *it->second.dictionary();
}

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

QVSettingManager& QVSettingManager::defaultManager() {
  KIT_DCHECK_MAIN_THREAD("the settings store");
  if (auto m = instance()) return *m;
  return create(true);
}

QVSettingManager& QVSettingManager::create(bool load) {
  registerArchivedClasses();
  slot().reset(new QVSettingManager());
  QVSettingManager& m = *slot();
  m.doInit();
  if (load) {
    m.readSettingFromFile();
    m.readShareFromFile();
  }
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

void QVSettingManager::setUser(const std::string& key, Value v) { put(userDictionary_, key, std::move(v)); }
void QVSettingManager::setShare(const std::string& key, Value v) { put(shareDictionary_, key, std::move(v)); }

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
  userDictionary_.clear();
  shareDictionary_.clear();
  resetUserdata();
  for (auto& d : otherUserDefaults()) setUser(d.key, d.value);
  setUser("app_clickedAlbum", Value(QVAuthorization::determined()));
  setUser("app_deviceLanguage", Value(QVDevice::languageString()));
  for (auto& d : shareDefaults()) setShare(d.key, d.value);
}

void QVSettingManager::resetUserdata() {
  for (auto& d : rearmedDefaults()) setUser(d.key, d.value);
  setUser("app_pushStatic", Value(QVPushStatic::getPushStatic()));
}

// ---- Loading ----

void QVSettingManager::readSettingFromFile() {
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
  Value stored = getUserDefaults("app_version");
  if (stored.isNull()) {
    setUser("app_version", Value(running));
    setUser("app_update", Value(false));
    resetUserdata();
  } else if (stored.toString() != running || !stored.isString()) {
    setUser("app_version", Value(running));
    resetUserdata();
    setUser("app_update", Value(true));
  }
}

// Readers change the notice set in place, so it must be one; anything else stored
// under its key (a damaged or foreign file) is replaced by a clear set.
void QVSettingManager::repairKinds() {
  Value v = getUserDefaults("app_pushStatic");
  if (!v.objectAs<QVPushStatic>()) {
    if (!v.isNull()) KIT_LOGE("settings: the stored notice set is unusable, cleared");
    setUser("app_pushStatic", Value(QVPushStatic::getPushStatic()));
  }
}

void QVSettingManager::readOldSettingFromFile() {
  auto old = kit::KeyedUnarchiver::unarchiveFile(filePathOld());
  if (!old) return;
  auto get = [&](const char* k) {
    auto it = old->find(k);
    return it == old->end() ? Value() : it->second;
  };
  for (auto& k : kOldSettingKeys) {
    Value v = get(k.oldKey);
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
  setUser("app_version", version.isString() ? version : Value());
}

void QVSettingManager::readShareFromFile() {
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
  for (auto& [name, enciphered] : kOldShareKeys) {
    std::string key = std::string("share_") + name;
    auto it = old->find(name);
    Value v = it == old->end() ? Value() : it->second;
    if (enciphered) {
      auto plain = v.isString() ? EncryptUtil::decryptWithText(*v.string()) : std::string();
      setShare(key, plain ? Value(*plain) : Value());
    } else if (key == "share_SinaExpireTime") {
      setShare(key, Value(int64_t(v.toDouble())));
    } else {
      setShare(key, v);
    }
  }
  setShare("share_RenRenDelayTime", Value());
}

// ---- Tokens ----

const std::vector<std::string>& QVSettingManager::encryptedShareKeys() {
  static const std::vector<std::string> keys = {
      "share_YomiAccessToken",   "share_Harlune_AccessToken", "share_SinaAccessToken",
      "share_RenRenAccessToken", "share_RenRenSecret",        "share_DoubanAccessToken",
      "share_TwitterAccessToken", "share_TwitterSecretToken",
  };
  return keys;
}

void QVSettingManager::encodeShareData() {
  for (auto& key : encryptedShareKeys()) {
    auto it = shareDictionary_.find(key);
    std::string plain = it == shareDictionary_.end() ? std::string() : it->second.toString();
    setShare(key, Value(EncryptUtil::encryptWithText(plain)));
  }
}

void QVSettingManager::decodeShareData() {
  for (auto& key : encryptedShareKeys()) {
    auto it = shareDictionary_.find(key);
    if (it == shareDictionary_.end()) continue;  // nothing to decipher stays absent
    auto plain = EncryptUtil::decryptWithText(it->second.toString());
    setShare(key, plain ? Value(*plain) : Value());
  }
}

// ---- Saving ----

bool QVSettingManager::flushSetting() {
  KIT_DCHECK_MAIN_THREAD("saving the settings");
  auto m = instance();
  return m && m->flushSettingNow();
}

bool QVSettingManager::flushShare() {
  KIT_DCHECK_MAIN_THREAD("saving the share settings");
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
  clearDelayLoginNow();
  // Enciphering works on a copy, so memory keeps the plain tokens even if writing fails.
  Value::Dictionary plain = shareDictionary_;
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
  if (auto m = instance()) m->clearDelayLoginNow();
}

void QVSettingManager::clearDelayLoginNow() {
  for (auto& net : delayedLogouts()) {
    if (!shareDictionary_.count(net.stamp)) continue;
    for (auto k : net.emptied) setShare(k, Value(""));
    for (auto k : net.removed) setShare(k, Value());
    for (auto k : net.zeroed) setShare(k, Value(0));
    setShare(net.stamp, Value());
  }
}

void QVSettingManager::resetSetting() {
  for (auto& p : {filePathOld(), shareFilePathOld(), filePath(), shareFilePath()}) deleteFile(p);
  auto m = instance();
  if (!m) {
    create(false);
    return;
  }
  Value clicked = getUserDefaults("app_clickedAlbum");
  m->doInit();
  m->setUser("app_clickedAlbum", clicked);
}

// ---- Paths ----

std::string QVSettingManager::filePath() { return kit::joinPath(kit::Paths::documents(), "settingNew.dat"); }
std::string QVSettingManager::shareFilePath() { return kit::joinPath(kit::Paths::documents(), "shareNew.dat"); }
std::string QVSettingManager::filePathOld() { return kit::joinPath(kit::Paths::documents(), "setting.dat"); }
std::string QVSettingManager::shareFilePathOld() { return kit::joinPath(kit::Paths::documents(), "share.dat"); }

void QVSettingManager::deleteFile(const std::string& path) { kit::removeFile(path); }
