/*
 * Exercises QVSettingManager's two stores, a user dictionary and a share dictionary, through its
 * typed and untyped accessors: defaults on a fresh start, archives written on background and on
 * quit, restore after a restart, token encryption on disk, migration from the old flat archives
 * with version re-arming, delayed logout, reset, and recovery from damaged files. Values are set
 * through M's static setters, saved by a flush or the background notice, then read from memory,
 * from the archive file through archived(), or after restart() rebuilds the manager. Token
 * ciphering goes through EncryptUtil, keyed by the bundle's TokenCipherKey info value. The last
 * test reads the files with Python's plistlib to check they are standard keyed archives.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/base/EncryptUtil.h"
#include "app/base/QVDevice.h"
#include "app/base/QVProcessEntry.h"
#include "app/base/QVPushStatic.h"
#include "app/base/UserInfoOfFriends.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "tests/app/base/settings/SettingsTestBase.h"

namespace {
using kit::Value;
using M = QVSettingManager;

class SettingStoreTest : public SettingsTestBase {
 protected:
  // Posts the background notice and pumps the main run loop until idle, so any save the notice
  // schedules has run before the test reads the files.
  void enterBackground() {
    kit::NotificationCenter::defaultCenter().post(kit::kAppDidEnterBackground);
    kit::RunLoop::main().runUntilIdle();
  }
  // A two-entry list of UserInfoOfFriends objects, used to check that archived objects, not just
  // plain values, survive saving, restarting and migration.
  static Value friends() {
    return Value(Value::Array{Value(std::make_shared<UserInfoOfFriends>("小明", "xiaoming")),
                              Value(std::make_shared<UserInfoOfFriends>("Bob", "bob_1"))});
  }
  // Returns the stored notice set as a shared pointer, so a change made through it is a change to
  // the setting itself.
  static std::shared_ptr<QVPushStatic> notices() {
    return M::getUserDefaults("app_pushStatic").objectAs<QVPushStatic>();
  }
};

TEST_F(SettingStoreTest, FreshStartGivesTheDefaults) {
  auto& m = M::defaultManager();
  // app_version starts at the running app's version text; the migration tests compare stored
  // versions against this same text.
  EXPECT_EQ(M::getUserDefaults("app_version"), Value(QVDevice::appVersionText()));
  EXPECT_EQ(M::getUserDefaults("app_update"), Value(false));
  EXPECT_EQ(M::getUserDefaults("app_firstStart"), Value(false));
  EXPECT_EQ(M::getUserDefaults("mode_night_compare"), Value(true));
  EXPECT_EQ(M::getUserDefaults("filter_library_nomral"), Value(false));
  EXPECT_EQ(M::getUserDefaults("app_countdownType"), Value(0));
  EXPECT_EQ(M::getUserDefaults("app_clickedAlbum"), Value(false));
  EXPECT_EQ(M::getStringUserDefaults("app_deviceLanguage"), "zh-Hans");
  EXPECT_TRUE(M::getUserDefaults("app_updateDate").isNull());
  auto n = notices();
  ASSERT_TRUE(n);
  EXPECT_FALSE(n->checkUpdate || n->gotoSkill || n->filterLibrary);
  EXPECT_EQ(M::getShareDefaults("share_SinaExpireTime"), Value(0));
  // Token keys default to an empty string rather than being absent.
  EXPECT_EQ(M::getShareDefaults("share_YomiAccessToken"), Value(""));
  EXPECT_TRUE(M::getShareDefaults("share_YomiWeiboFriendlist").isNull());
  // 42 user keys of which 6 default to absent; 35 share keys of which 14 do.
  EXPECT_EQ(m.userDictionary().size(), 36u);
  EXPECT_EQ(m.shareDictionary().size(), 21u);
  // Reading defaults writes nothing: no user archive exists until something saves.
  EXPECT_FALSE(kit::fileExists(M::filePath()));
}

// A declared key reads and writes the stored key of its text, in the dictionary its
// prefix names, as its own type.
TEST_F(SettingStoreTest, DeclaredKeysAreTheStoredKeysTyped) {
  M::set(setting::kFirstStart, true);
  M::set(setting::kSkinMode, 1);
  M::set(setting::kLastDay, std::string("2026-12-15"));
  M::set(setting::kSinaExpireTime, int64_t(1) << 40);
  EXPECT_EQ(M::getUserDefaults("app_firstStart"), Value(true));
  EXPECT_EQ(M::getUserDefaults("app_skinMode"), Value(1));
  EXPECT_EQ(M::getShareDefaults("share_lastDay"), Value("2026-12-15"));
  EXPECT_EQ(M::getShareDefaults("share_SinaExpireTime"), Value(int64_t(1) << 40));
  // share_lastDay lives only in the share dictionary; the user dictionary has no such key, so the
  // key's prefix picks the store.
  EXPECT_TRUE(M::getUserDefaults("share_lastDay").isNull());

  M::setShareDefaultsWithValue("share_YomiWeiboFriendlist", friends());
  EXPECT_EQ(M::get(setting::kYomiWeiboFriendlist).array()->size(), 2u);
  // Setting nullopt or a null Value removes the key, and the typed string read of a removed key
  // then gives an empty string.
  M::set(setting::kLastDay, std::nullopt);
  M::set(setting::kYomiWeiboFriendlist, Value());
  EXPECT_TRUE(M::getShareDefaults("share_lastDay").isNull());
  EXPECT_TRUE(M::getShareDefaults("share_YomiWeiboFriendlist").isNull());
  EXPECT_EQ(M::get(setting::kLastDay), "");
  // Counted guides start as a stored NO and read as 0.
  EXPECT_EQ(M::storedValue(setting::kFilterLibraryNormal), Value(false));
  EXPECT_EQ(M::get(setting::kFilterLibraryNormal), 0);
}

// With the photo-library permission already denied before the manager is first used,
// app_clickedAlbum reads true.
TEST_F(SettingStoreTest, ClickedAlbumFollowsAnAlreadyAnsweredPermission) {
  kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary, kit::AuthorizationStatus::Denied);
  EXPECT_TRUE(M::getBOOLUserDefaults("app_clickedAlbum"));
}

TEST_F(SettingStoreTest, BackgroundNoticeWritesBothArchivesAndAQuitDoesToo) {
  M::setUserDefaultsWithIntValue("app_skinMode", 1);
  enterBackground();
  EXPECT_EQ(archived(M::filePath(), "userDictionary")["app_skinMode"], Value(1));
  EXPECT_TRUE(archived(M::shareFilePath(), "shareDictionary").isDictionary());
  for (const std::string& path : {M::filePath(), M::shareFilePath()}) {  // the user's alone
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
  }

  M::setUserDefaultsWithIntValue("app_skinMode", 0);
  // qvSaveSettingsAtQuit writes the user archive on its own, without the background notice.
  qvSaveSettingsAtQuit();
  EXPECT_EQ(archived(M::filePath(), "userDictionary")["app_skinMode"], Value(0));
}

TEST_F(SettingStoreTest, ARestartRestoresEveryKindOfValue) {
  M::setUserDefaultsWithBOOLValue("app_firstStart", true);
  M::setUserDefaultsWithIntValue("filter_library_nomral", 2);
  M::setUserDefaultsWithStringValue("app_deviceToken", "0a1b2c");
  // A date with a fractional second checks that dates keep sub-second precision through the
  // archive.
  M::setUserDefaultsWithValue("app_updateDate", Value(kit::Date{1.5e9 + 0.25}));
  notices()->checkUpdate = true;  // changed in place, as the notice services do
  notices()->filterLibrary = true;
  M::setShareDefaultsWithValue("share_SinaWeiboFriendlist", friends());
  M::setShareDefaultsWithStringValue("share_SinaAccessToken", "2.00sina-token");
  M::setShareDefaultsWithIntValue("share_SinaExpireTime", 1700000000);
  M::setShareDefaultsWithValue("share_DoubanExpireIn", Value(kit::Date{1.6e9}));
  // Whole-dictionary snapshots taken before saving; after the restart each dictionary must compare
  // equal to its snapshot as a whole.
  Value user = Value(M::defaultManager().userDictionary());
  Value share = Value(M::defaultManager().shareDictionary());
  enterBackground();

  restart();
  EXPECT_EQ(Value(M::defaultManager().userDictionary()), user);
  EXPECT_EQ(Value(M::defaultManager().shareDictionary()), share);
  EXPECT_TRUE(M::getUserDefaults("app_firstStart").isBool());
  // The integer 2 under a boolean-named key reads as YES through the bool getter and as 2 through
  // the int getter, so getters convert rather than reject.
  EXPECT_TRUE(M::getBOOLUserDefaults("filter_library_nomral"));  // a count reads as YES
  EXPECT_EQ(M::getIntUserDefaults("filter_library_nomral"), 2);
  EXPECT_TRUE(notices()->checkUpdate);
  auto list = M::getShareDefaults("share_SinaWeiboFriendlist");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.array()->at(0).objectAs<UserInfoOfFriends>()->userName, "小明");
}

TEST_F(SettingStoreTest, TokensAreBase64OnDiskAndPlainInMemory) {
  M::setShareDefaultsWithStringValue("share_SinaAccessToken", "secret-token-123");
  // Setting a token to nullopt still leaves a string on disk, an encrypted empty text, and reads
  // back as "".
  M::setShareDefaultsWithStringValue("share_TwitterSecretToken", std::nullopt);
  ASSERT_TRUE(M::flushShare());
  Value disk = archived(M::shareFilePath(), "shareDictionary");
  for (auto& key : M::encryptedShareKeys()) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(disk[key].isString());
    EXPECT_TRUE(kit::Crypto::base64Decode(*disk[key].string()));
    if (key != "share_SinaAccessToken") {
      // Each token other than the one set holds an encrypted empty text: 24 Base64 characters
      // decode to 16 bytes, a single AES block.
      EXPECT_EQ(disk[key].string()->size(), 24u);
    }
  }
  EXPECT_EQ(EncryptUtil::decryptWithText(*disk["share_SinaAccessToken"].string()), "secret-token-123");
  auto raw = kit::readTextFile(M::shareFilePath()).value_or("");
  // The plaintext must appear nowhere in the raw file text.
  EXPECT_EQ(raw.find("secret-token"), std::string::npos);
  EXPECT_EQ(M::getStringShareDefaults("share_SinaAccessToken"), "secret-token-123");
  EXPECT_EQ(M::getShareDefaults("share_TwitterSecretToken"), Value(""));
  EXPECT_FALSE(logContains("secret-token"));
}

TEST_F(SettingStoreTest, TokenCipherKeysOnTheFirst16BytesOfTheConfiguredText) {
  // What AES-128-ECB gives with the key bytes zero-padded to 16, as Base64.
  auto expected = [](const std::string& keyBytes, const std::string& text) {
    // A 16-byte zero buffer receives at most the first 16 key bytes; a 5-byte key leaves the last
    // 11 bytes zero.
    kit::Data key(16, 0);
    std::copy_n(keyBytes.begin(), std::min<size_t>(16, keyBytes.size()), key.begin());
    return kit::Crypto::base64Encode(*kit::Crypto::aes128EcbEncrypt(kit::Crypto::bytes(text), key));
  };
  struct {
    const char* keyText;
    const char* keyBytes;
  } table[] = {
      {"QvCam2013TokenKey!", "QvCam2013TokenKe"},
      {"QvCam2013TokenKeZZ", "QvCam2013TokenKe"},  // only the first 16 characters count
      {"short", "short"},                          // the rest of the buffer is zero
  };
  for (auto& row : table) {
    kit::Bundle::setInfoValueForTesting("TokenCipherKey", Value(row.keyText));
    EXPECT_EQ(EncryptUtil::encryptWithText("2.00令牌"), expected(row.keyBytes, "2.00令牌")) << row.keyText;
    EXPECT_EQ(EncryptUtil::decryptWithText(expected(row.keyBytes, "2.00令牌")), "2.00令牌") << row.keyText;
  }
  // Reloading the bundle drops the TokenCipherKey override set in the loop before sealing with
  // keyText().
  kit::Bundle::reload();

  // Input that does not decode or decipher is no token; bytes that are not UTF-8 no value.
  auto sealed = [](const kit::Data& bytes) {
    return kit::Crypto::base64Encode(
        *EncryptUtil::encryptEncryptOrDecryptKey(bytes, 0, EncryptUtil::keyText()));
  };
  EXPECT_EQ(EncryptUtil::decryptWithText(""), "");
  EXPECT_EQ(EncryptUtil::decryptWithText("not base64!"), "");
  // 15 bytes is not a whole AES block, so deciphering fails and gives an empty string.
  EXPECT_EQ(EncryptUtil::decryptWithText(kit::Crypto::base64Encode(kit::Data(15, 7))), "");
  // These two bytes decipher but are not valid UTF-8, so the result is nullopt, unlike the empty
  // string that undecodable input gives.
  EXPECT_EQ(EncryptUtil::decryptWithText(sealed(kit::Data{0xC3, 0x28})), std::nullopt);
  // An empty plaintext seals and opens back to an empty string, which is a value and not nullopt.
  EXPECT_EQ(EncryptUtil::decryptWithText(sealed(kit::Data{})), "");
}

TEST_F(SettingStoreTest, OldSettingArchiveMigrates) {
  auto oldNotices = QVPushStatic::getPushStatic();
  oldNotices->gotoFerrow = true;
  Value::Dictionary old{{"firstStart", Value(true)},
                        {"paintGuide", Value(1)},
                        {"slideToPhotoTips", Value(0x100)},  // low byte 0: NO
                        {"skinMode", Value(1)},
                        {"countdownType", Value(2)},
                        {"clickedAlbum", Value(true)},
                        {"deviceToken", Value("tok")},
                        {"pushStatic", Value(oldNotices)},
                        {"updateDate", Value(kit::Date{1.4e9})},
                        {"version", Value(QVDevice::appVersionText())}};
  // Only the old-format archive exists; the first getter builds the manager, which reads it and
  // maps each old key to its app_-prefixed key.
  ASSERT_TRUE(kit::KeyedArchiver::archiveToFile(old, M::filePathOld()));
  EXPECT_TRUE(M::getBOOLUserDefaults("app_firstStart"));
  EXPECT_EQ(M::getIntUserDefaults("app_paintGuide"), 1);
  EXPECT_EQ(M::getUserDefaults("app_slideToPhotoTips"), Value(false));
  EXPECT_EQ(M::getIntUserDefaults("app_skinMode"), 1);
  EXPECT_TRUE(M::getBOOLUserDefaults("app_clickedAlbum"));
  EXPECT_EQ(M::getStringUserDefaults("app_deviceToken"), "tok");
  EXPECT_TRUE(notices()->gotoFerrow);
  EXPECT_EQ(M::getUserDefaults("app_updateDate"), Value(kit::Date{1.4e9}));
  EXPECT_FALSE(M::getBOOLUserDefaults("app_update"));  // same version: left as it was
  // The old file stays on disk after migrating.
  EXPECT_TRUE(kit::fileExists(M::filePathOld()));
}

TEST_F(SettingStoreTest, AnotherVersionReArmsTheTipsAndSetsUpdate) {
  Value::Dictionary old{{"firstStart", Value(true)},  {"paintGuide", Value(2)},
                        {"skinMode", Value(1)},       {"countdownType", Value(3)},
                        {"version", Value("v1.0 (build 7)")}};
  auto oldNotices = QVPushStatic::getPushStatic();
  oldNotices->checkUpdate = true;
  old["pushStatic"] = Value(oldNotices);
  ASSERT_TRUE(kit::KeyedArchiver::archiveToFile(old, M::filePathOld()));
  // Because the stored version differs, the first-start and guide flags are re-armed, the
  // checkUpdate notice is cleared and app_update is set, while skinMode and countdownType carry
  // over unchanged.
  EXPECT_EQ(M::getUserDefaults("app_firstStart"), Value(false));
  EXPECT_EQ(M::getIntUserDefaults("app_paintGuide"), 0);
  EXPECT_FALSE(notices()->checkUpdate);
  EXPECT_EQ(M::getIntUserDefaults("app_skinMode"), 1);  // not re-armed
  EXPECT_EQ(M::getIntUserDefaults("app_countdownType"), 3);
  EXPECT_EQ(M::getUserDefaults("app_update"), Value(true));
  // app_version is rewritten to the running version, so the next launch sees no version change.
  EXPECT_EQ(M::getStringUserDefaults("app_version"), QVDevice::appVersionText());

  // The same happens when the new archive was written by another version.
  M::setUserDefaultsWithBOOLValue("app_firstStart", true);
  M::setUserDefaultsWithBOOLValue("mode_night_compare", false);
  M::setUserDefaultsWithStringValue("app_version", "v2.0.9 (build 1100)");
  M::setUserDefaultsWithBOOLValue("app_update", false);
  ASSERT_TRUE(M::flushSetting());
  restart();
  EXPECT_FALSE(M::getBOOLUserDefaults("app_firstStart"));
  EXPECT_TRUE(M::getBOOLUserDefaults("mode_night_compare"));
  EXPECT_TRUE(M::getBOOLUserDefaults("app_update"));
}

TEST_F(SettingStoreTest, OldShareArchiveMigratesAndDeciphersTokens) {
  Value::Dictionary old{{"SinaAccessToken", Value(EncryptUtil::encryptWithText("sina-tok"))},
                        {"SinaWeiboUserId", Value("12345")},
                        {"SinaExpireTime", Value(1.7e9 + 0.9)},
                        {"RenRenFriendlist", friends()},
                        {"YomiAccessToken", Value("not base64!")}};
  ASSERT_TRUE(kit::KeyedArchiver::archiveToFile(old, M::shareFilePathOld()));
  EXPECT_EQ(M::getStringShareDefaults("share_SinaAccessToken"), "sina-tok");
  EXPECT_EQ(M::getStringShareDefaults("share_SinaWeiboUserId"), "12345");
  EXPECT_EQ(M::getShareDefaults("share_SinaExpireTime"), Value(int64_t(1700000000)));
  EXPECT_EQ(M::getShareDefaults("share_RenRenFriendlist"), friends());
  EXPECT_EQ(M::getShareDefaults("share_YomiAccessToken"), Value(""));
  EXPECT_EQ(M::getShareDefaults("share_DoubanAccessToken"), Value(""));  // missing token
  EXPECT_TRUE(M::getShareDefaults("share_YomiWeiboName").isNull());     // missing field
  EXPECT_EQ(M::getShareDefaults("share_YomiWeiboUserId"), Value(""));    // not migrated
}

TEST_F(SettingStoreTest, DelayedLogoutWipesItsNetworkAtTheFlush) {
  M::setShareDefaultsWithStringValue("share_YomiAccessToken", "yomi");
  M::setShareDefaultsWithStringValue("share_YomiWeiboNick", "nick");
  M::setShareDefaultsWithValue("share_YomiWeiboFriendlist", friends());
  M::setShareDefaultsWithValue("share_YomiExpireIn", Value(kit::Date{1.8e9}));
  M::setShareDefaultsWithValue("share_YomiDelayTime", Value(kit::Date{1.7e9}));
  M::setShareDefaultsWithStringValue("share_SinaAccessToken", "sina");
  M::setShareDefaultsWithIntValue("share_SinaExpireTime", 99);
  M::setShareDefaultsWithValue("share_SinaWeibo_DelayTime", Value(kit::Date{1.7e9}));
  M::setShareDefaultsWithStringValue("share_DoubanAccessToken", "douban");  // no stamp
  M::setShareDefaultsWithStringValue("share_TwitterAccessToken", "tw");
  ASSERT_TRUE(M::flushShare());
  // The loop runs twice: over the in-memory dictionary, where tokens are plain, then, with a null
  // pointer, over the archive read from disk, where tokens are deciphered first.
  for (auto* disk : {&M::defaultManager().shareDictionary(), (const Value::Dictionary*)nullptr}) {
    Value d = disk ? Value(*disk) : archived(M::shareFilePath(), "shareDictionary");
    bool plain = disk != nullptr;
    SCOPED_TRACE(plain ? "memory" : "disk");
    EXPECT_EQ(d["share_YomiWeiboNick"], Value(""));
    EXPECT_TRUE(d["share_YomiWeiboFriendlist"].isNull());
    EXPECT_TRUE(d["share_YomiExpireIn"].isNull());
    EXPECT_TRUE(d["share_YomiDelayTime"].isNull());
    // A wiped expiry time returns to 0 rather than being removed, while the wiped dates and friend
    // list are removed and the nick becomes empty.
    EXPECT_EQ(d["share_SinaExpireTime"], Value(0));
    EXPECT_TRUE(d["share_SinaWeibo_DelayTime"].isNull());
    auto token = [&](const char* k) {
      // "?" marks a token that failed to decipher, so a damaged token can never match an expected
      // value.
      return plain ? d[k].toString() : EncryptUtil::decryptWithText(d[k].toString()).value_or("?");
    };
    EXPECT_EQ(token("share_YomiAccessToken"), "");
    EXPECT_EQ(token("share_SinaAccessToken"), "");
    EXPECT_EQ(token("share_DoubanAccessToken"), "douban");
    EXPECT_EQ(token("share_TwitterAccessToken"), "tw");
  }
}

TEST_F(SettingStoreTest, ResetSettingWipesEverythingButClickedAlbum) {
  M::setUserDefaultsWithBOOLValue("app_clickedAlbum", true);
  M::setUserDefaultsWithIntValue("app_skinMode", 1);
  M::setShareDefaultsWithStringValue("share_SinaAccessToken", "sina");
  qvSaveSettingsAtQuit();
  // Old-format archives are written too, so the test can check that the reset removes them along
  // with the current files.
  kit::KeyedArchiver::archiveToFile({{"skinMode", Value(1)}}, M::filePathOld());
  kit::KeyedArchiver::archiveToFile({{"lastDay", Value("2020-01-01")}}, M::shareFilePathOld());
  M::resetSetting();
  for (auto& p : {M::filePath(), M::shareFilePath(), M::filePathOld(), M::shareFilePathOld()})
    EXPECT_FALSE(kit::fileExists(p)) << p;
  // app_clickedAlbum survives the reset; every other value returns to its default and app_version
  // is absent.
  EXPECT_TRUE(M::getBOOLUserDefaults("app_clickedAlbum"));
  EXPECT_EQ(M::getIntUserDefaults("app_skinMode"), 0);
  EXPECT_EQ(M::getStringShareDefaults("share_SinaAccessToken"), "");
  EXPECT_TRUE(M::getUserDefaults("app_version").isNull());

  // Without a store the wipe makes one from the defaults alone: no file is read and no
  // version is set, so the next launch starts fresh.
  M::setUserDefaultsWithIntValue("app_skinMode", 1);
  qvSaveSettingsAtQuit();
  // resetForTesting drops the manager, so the resetSetting that follows runs with no store in
  // memory.
  QVSettingManager::resetForTesting();
  M::resetSetting();
  // resetSetting makes the manager itself when none exists.
  EXPECT_TRUE(QVSettingManager::exists());
  EXPECT_FALSE(kit::fileExists(M::filePath()));
  EXPECT_EQ(M::getIntUserDefaults("app_skinMode"), 0);
  EXPECT_TRUE(M::getUserDefaults("app_version").isNull());
}

TEST_F(SettingStoreTest, DamagedArchivesLoadAsDefaultsWithAnErrorLine) {
  // A valid archive that the "truncated" case cuts 40 bytes short.
  auto good = kit::KeyedArchiver::archive({{"userDictionary", Value(Value::Dictionary{
                                                {"app_skinMode", Value(1)}})}});
  struct Case {
    const char* name;
    kit::Data bytes;
  } cases[] = {
      {"garbage", kit::Data{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}},
      {"truncated", kit::Data(good.begin(), good.end() - 40)},
      {"plain property list", *kit::Plist::writeBinary(Value(Value::Dictionary{{"app_skinMode", Value(1)}}))},
      {"wrong kind", kit::KeyedArchiver::archive({{"userDictionary", Value(Value::Array{Value(1)})}})},
      {"empty", {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a manager, so the first getter loads the damaged files.
    QVSettingManager::resetForTesting();
    size_t before = logLines().size();
    ASSERT_TRUE(kit::writeFileAtomic(M::filePath(), c.bytes));
    ASSERT_TRUE(kit::writeFileAtomic(M::shareFilePath(), c.bytes));
    EXPECT_EQ(M::getIntUserDefaults("app_skinMode"), 0);
    EXPECT_EQ(M::getShareDefaults("share_SinaAccessToken"), Value(""));
    // Even from a damaged user archive a usable notice set is made.
    EXPECT_TRUE(notices());
    ASSERT_GT(logLines().size(), before);
    // The first new log line must begin with the "E>: " error prefix.
    EXPECT_EQ(logLines()[before].rfind("E>: ", 0), 0u) << logLines()[before];
  }
}

TEST_F(SettingStoreTest, ANoticeSetOfTheWrongKindIsReplaced) {
  // app_pushStatic holds a string, not a notice set; the version is current, so no re-arming runs
  // and only the replacement is tested.
  ASSERT_TRUE(kit::KeyedArchiver::archiveToFile(
      {{"userDictionary", Value(Value::Dictionary{{"app_pushStatic", Value("oops")},
                                                  {"app_version", Value(QVDevice::appVersionText())}})}},
      M::filePath()));
  EXPECT_TRUE(notices());
  EXPECT_TRUE(logContains("notice set is unusable"));
}

TEST_F(SettingStoreTest, AFailedSaveSaysSoAndKeepsTheValues) {
  M::setUserDefaultsWithIntValue("app_skinMode", 1);
  // A directory at the archive's own path makes the write fail; flushSetting returns false, logs
  // it, and the in-memory value is kept.
  std::filesystem::create_directories(M::filePath() + "/blocker");  // a folder in the way
  EXPECT_FALSE(M::flushSetting());
  EXPECT_TRUE(logContains("were not saved"));
  EXPECT_EQ(M::getIntUserDefaults("app_skinMode"), 1);
}

TEST_F(SettingStoreTest, ArchivesOpenInAnIndependentReader) {
  // The check needs python3 with plistlib; without it the test is skipped, not failed.
  if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 not installed";
  M::setShareDefaultsWithValue("share_RenRenFriendlist", friends());
  qvSaveSettingsAtQuit();
  std::string script = dirs().file("read.py");
  kit::writeFileAtomic(script, std::string(R"(
import plistlib, sys
for path, top in ((sys.argv[1], 'userDictionary'), (sys.argv[2], 'shareDictionary')):
    d = plistlib.load(open(path, 'rb'))
    objs = d['$objects']
    root = objs[d['$top'][top].data]
    keys = [objs[k.data] for k in root['NS.keys']]
    cls = objs[root['$class'].data]['$classname']
    print(d['$archiver'], d['$version'], objs[0], cls, len(keys))
    if top == 'shareDictionary':
        friends = objs[root['NS.objects'][keys.index('share_RenRenFriendlist')].data]
        first = objs[friends['NS.objects'][0].data]
        print(objs[first['$class'].data]['$classname'], objs[first['userName'].data])
)"));
  std::string cmd = "python3 '" + script + "' '" + M::filePath() + "' '" + M::shareFilePath() + "'";
  std::string out;
  // Output is read in 512-byte chunks until end of file; if popen fails, out stays empty and the
  // comparison below fails.
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  // Expected: the standard keyed-archive header and root class for each file, 36 user keys, 22
  // share keys (the 21 present by default plus the friend list), and the first friend's class name
  // and user name.
  EXPECT_EQ(out,
            "NSKeyedArchiver 100000 $null NSMutableDictionary 36\n"
            "NSKeyedArchiver 100000 $null NSMutableDictionary 22\n"
            "UserInfoOfFriends 小明\n");
}

}  // namespace
