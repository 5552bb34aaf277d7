// Every persistent setting of the program, declared once: its stored key, the type the
// program reads and writes it as, and the value the store holds after it is created or
// wiped. Read and write them through the typed overloads of QVSettingManager:
//   if (!QVSettingManager::get(setting::kFirstStart)) QVSettingManager::set(setting::kFirstStart, true);
// The store follows the key: "share_..." keys live in the share dictionary (shareNew.dat),
// the other prefixed keys in the user dictionary (settingNew.dat); a few keys live in the
// platform's user defaults. A key that was removed reads as NO, 0, "" or null, whatever
// its default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

enum class SettingStore { User, Share, PlatformDefaults };

// What the store first holds under a key: nothing, a BOOL, a number or a text.
struct SettingDefault {
  enum class Kind { Absent, Bool, Int, Text };
  Kind kind = Kind::Absent;
  bool flag = false;
  int64_t number = 0;
  const char* text = nullptr;

  constexpr SettingDefault() = default;
  constexpr SettingDefault(bool b) : kind(Kind::Bool), flag(b) {}
  constexpr SettingDefault(int n) : kind(Kind::Int), number(n) {}
  constexpr SettingDefault(const char* t) : kind(Kind::Text), text(t) {}

  kit::Value value() const {
    switch (kind) {
      case Kind::Bool: return kit::Value(flag);
      case Kind::Int: return kit::Value(number);
      case Kind::Text: return kit::Value(text);
      case Kind::Absent: break;
    }
    return kit::Value();
  }
};

constexpr SettingStore settingStoreOf(std::string_view name) {
  return name.starts_with("share_") ? SettingStore::Share : SettingStore::User;
}

// T is the type the program reads: bool, int, int64_t, std::string, or kit::Value for
// dates, friend lists and archived objects.
template <class T>
struct SettingKey {
  const char* name;
  SettingDefault defaultValue;
  SettingStore store;

  constexpr SettingKey(const char* n, SettingDefault d = {})
      : name(n), defaultValue(d), store(settingStoreOf(n)) {}
  constexpr SettingKey(const char* n, SettingDefault d, SettingStore s)
      : name(n), defaultValue(d), store(s) {}
};

namespace setting {

inline constexpr SettingDefault kAbsent{};

// --- User dictionary: tips and guides, re-armed at every version change.
inline constexpr SettingKey<bool> kFirstStart{"app_firstStart", false};
inline constexpr SettingKey<int> kPaintGuide{"app_paintGuide", 0};
inline constexpr SettingKey<int> kFilterTips{"app_filterTips", 0};  // bits of the tips shown
inline constexpr SettingKey<int> kPhotoDeleteTips{"app_photoDeleteTips", 0};
inline constexpr SettingKey<bool> kSlideToPhotoTips{"app_slideToPhotoTips", false};
inline constexpr SettingKey<int> kCameraYuanTuTips{"app_cameraYuanTuTips", 0};
// The notice set (a QVPushStatic); the store makes a clear one in place of a default.
inline constexpr SettingKey<kit::Value> kPushStatic{"app_pushStatic"};
inline constexpr SettingKey<bool> kEditPhotoTips{"app_editPhotoTips", false};
inline constexpr SettingKey<bool> kPuzzleTips{"app_puzzleTips", false};
inline constexpr SettingKey<bool> kSharePhotoTips{"app_sharePhotoTips", false};
inline constexpr SettingKey<bool> kCountdownTips{"app_countdownTips", false};
inline constexpr SettingKey<bool> kPuzzleFilterTips{"app_puzzleFilterTips", false};
inline constexpr SettingKey<bool> kPuzzleShuffleTips{"app_puzzleShuffleTips", false};
inline constexpr SettingKey<bool> kPaintSelectTips{"app_paintSelectTips", false};
inline constexpr SettingKey<bool> kPaintEraseTips{"app_paintEraseTips", false};
inline constexpr SettingKey<bool> kPaintPreviewTips{"app_paintPreviewTips", false};
inline constexpr SettingKey<int> kPaint2FingerTips{"app_paint2FingerTips", 0};
inline constexpr SettingKey<kit::Value> kFeedBackLastDate{"app_feedBackLastDate"};  // a date
inline constexpr SettingKey<bool> kHasFeedBack{"app_hasfeedBack", false};
inline constexpr SettingKey<int> kFeedBackCheck{"app_feedBackCheck", 0};  // trigger bits
inline constexpr SettingKey<kit::Value> kLastActivityDate{"app_lastActivityDate"};  // a date
inline constexpr SettingKey<bool> kSingelPuzzleTips{"app_singelPuzzleTips", false};
inline constexpr SettingKey<int> kPuzzleLongPressGuide{"app_puzzleLongPressGuide", 0};
inline constexpr SettingKey<int> kPuzzleDoubleClickGuide{"app_puzzleDoubleClickGuide", 0};
inline constexpr SettingKey<bool> kNightCompare{"mode_night_compare", true};
// Counters that start as a stored NO and are written as numbers once counted.
inline constexpr SettingKey<int> kFilterLibraryNormal{"filter_library_nomral", false};
inline constexpr SettingKey<int> kFilterLibraryFavorite{"filter_library_favorite", false};
inline constexpr SettingKey<int> kFilterLibraryIconEnable{"filter_library_icon_enable", false};
inline constexpr SettingKey<int> kFilterLibraryIconDisable{"filter_library_icon_disable", false};

// --- User dictionary: set when the store is created or wiped.
inline constexpr SettingKey<bool> kHasReportInfo{"app_hasReportInfo", false};
inline constexpr SettingKey<bool> kSoundOn{"app_soundOn", false};
inline constexpr SettingKey<int> kCountdownType{"app_countdownType", 0};
inline constexpr SettingKey<int> kSkinMode{"app_skinMode", 0};
// Filled in from the photo library's authorisation when the store is made.
inline constexpr SettingKey<bool> kClickedAlbum{"app_clickedAlbum"};
inline constexpr SettingKey<kit::Value> kUpdateDate{"app_updateDate"};  // a date
inline constexpr SettingKey<kit::Value> kTokenDate{"app_tokenDate"};    // a date
inline constexpr SettingKey<int> kActivityId{"app_activityid", 0};
inline constexpr SettingKey<kit::Value> kCheckActivityDate{"app_checkActivityDate"};  // a date
inline constexpr SettingKey<std::string> kDeviceToken{"app_deviceToken"};
// Filled in from the device's language when the store is made.
inline constexpr SettingKey<std::string> kDeviceLanguage{"app_deviceLanguage"};

// --- User dictionary: the running version, set when the store loads.
inline constexpr SettingKey<std::string> kVersion{"app_version"};
inline constexpr SettingKey<bool> kUpdate{"app_update"};  // the version changed at this launch

// --- Share dictionary: accounts of the share services.
inline constexpr SettingKey<std::string> kYomiWeiboUserId{"share_YomiWeiboUserId", ""};
inline constexpr SettingKey<std::string> kYomiAccessToken{"share_YomiAccessToken", ""};
inline constexpr SettingKey<std::string> kYomiAccessSecret{"share_YomiAccessSecret", ""};
inline constexpr SettingKey<std::string> kYomiWeiboName{"share_YomiWeiboName", ""};
inline constexpr SettingKey<std::string> kYomiWeiboNick{"share_YomiWeiboNick", ""};
inline constexpr SettingKey<kit::Value> kYomiWeiboFriendlist{"share_YomiWeiboFriendlist"};
inline constexpr SettingKey<std::string> kYomiOpenId{"share_YomiOpenId", ""};
inline constexpr SettingKey<std::string> kYomiOpenKey{"share_YomiOpenKey", ""};
inline constexpr SettingKey<kit::Value> kYomiExpireIn{"share_YomiExpireIn"};  // a date
inline constexpr SettingKey<kit::Value> kYomiDelayTime{"share_YomiDelayTime"};  // a date
inline constexpr SettingKey<std::string> kHarluneAccessToken{"share_Harlune_AccessToken", ""};
inline constexpr SettingKey<kit::Value> kHarluneExpireationDate{"share_Harlune_ExpireationDate"};
inline constexpr SettingKey<std::string> kHarluneAppId{"share_Harlune_AppId", ""};
inline constexpr SettingKey<std::string> kHarluneOpenId{"share_Harlune_OpenId", ""};
inline constexpr SettingKey<std::string> kHarluneNickName{"share_Harlune_NickName", ""};
inline constexpr SettingKey<kit::Value> kHarluneDelayTime{"share_Harlune_DelayTime"};
inline constexpr SettingKey<std::string> kSinaWeiboUserId{"share_SinaWeiboUserId", ""};
inline constexpr SettingKey<std::string> kSinaAccessToken{"share_SinaAccessToken", ""};
inline constexpr SettingKey<int64_t> kSinaExpireTime{"share_SinaExpireTime", 0};  // seconds since 1970
inline constexpr SettingKey<std::string> kSinaWeiboUserName{"share_SinaWeiboUserName", ""};
inline constexpr SettingKey<kit::Value> kSinaWeiboFriendlist{"share_SinaWeiboFriendlist"};
inline constexpr SettingKey<kit::Value> kSinaWeiboDelayTime{"share_SinaWeibo_DelayTime"};
inline constexpr SettingKey<std::string> kRenRenAccessToken{"share_RenRenAccessToken", ""};
inline constexpr SettingKey<std::string> kRenRenSecret{"share_RenRenSecret", ""};
inline constexpr SettingKey<std::string> kRenRenSessionKey{"share_RenRenSessionKey", ""};
inline constexpr SettingKey<kit::Value> kRenRenExpirationDate{"share_RenRenExpirationDate"};
inline constexpr SettingKey<kit::Value> kRenRenFriendlist{"share_RenRenFriendlist"};
inline constexpr SettingKey<kit::Value> kRenRenDelayTime{"share_RenRenDelayTime"};
inline constexpr SettingKey<std::string> kDoubanAccessToken{"share_DoubanAccessToken", ""};
inline constexpr SettingKey<kit::Value> kDoubanExpireIn{"share_DoubanExpireIn"};
inline constexpr SettingKey<kit::Value> kDoubanDelayTime{"share_DoubanDelayTime"};
inline constexpr SettingKey<std::string> kTwitterAccessToken{"share_TwitterAccessToken", ""};
inline constexpr SettingKey<std::string> kTwitterSecretToken{"share_TwitterSecretToken", ""};
inline constexpr SettingKey<kit::Value> kFacebookExpireIn{"share_FacebookExpireIn"};
// The UTC day ("yyyy-MM-dd") the daily statistics last ran.
inline constexpr SettingKey<std::string> kLastDay{"share_lastDay"};

// --- The platform's user defaults (read only by the program).
inline constexpr SettingKey<bool> kShakeSkin{"ShakeSkin", kAbsent, SettingStore::PlatformDefaults};

}  // namespace setting
