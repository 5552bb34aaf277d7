// The user's filter catalogue in memory: 48 filter items addressed by their filter index
// and 8 filter groups listing filter indexes in display order (group 0 holds the
// favourites). It is the content of FilterGroupConfig.plist; conversion to and from the
// property-list tree checks the shape, so a damaged file is refused instead of being
// indexed out of range.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

// Filter attribute bits.
namespace QVFilterAttribute {
inline constexpr int kLanguageMask = 0xFFFF;     // bit 0: every language
inline constexpr int kAllLanguages = 0x1;
inline constexpr int kSingleInput = 0x10000;     // the final filter works on one photo
inline constexpr int kMultiInput = 0x20000;      // the final filter takes several frames
inline constexpr int kHidden = 0x80000;          // not offered by the picker
inline constexpr int kFavorite = 0x100000;       // listed in group 0
inline constexpr int kNew = 0x200000;            // marked new
}  // namespace QVFilterAttribute

struct QVFilterItem {
  std::string name;  // display-name key (the Chinese text is its own key)
  std::string icon;  // bundle image of the icon
  int preview = 0;   // filter id of the live preview; 0: seen only after the shot
  int final = 0;     // filter id applied to the photo
  int attribute = 0;
  int group = -1;    // factory group 1..7, -1 for none
  int index = 0;     // position in the factory group's member list

  bool has(int bit) const { return (attribute & bit) != 0; }
  void set(int bit, bool on) { attribute = on ? (attribute | bit) : (attribute & ~bit); }
};

struct QVFilterGroup {
  std::string name;
  std::string icon;          // image stem, completed with "_off.png" and the like
  std::vector<int> filters;  // member filter indexes in display order
};

struct QVFilterCatalogue {
  static constexpr int kFilterCount = 48;
  static constexpr int kGroupCount = 8;

  std::string version;  // "v" + the bundle version it was built by
  int newsCount = 0;
  std::vector<QVFilterItem> filters;  // kFilterCount items, position = filter index
  std::vector<QVFilterGroup> groups;  // kGroupCount groups, position = group index

  static bool isFilterIndex(int i) { return i >= 0 && i < kFilterCount; }
  static bool isGroupIndex(int g) { return g >= 0 && g < kGroupCount; }

  // The property-list form: {"version", "newsCount", "filterArray", "groupArray"}.
  kit::Value toValue() const;
  // Reads the property-list form. Gives nothing, with the reason in `problem`, when the
  // shape is damaged: not 48 filter items or not 8 groups, a missing or mistyped key,
  // a member or factory position outside its range.
  static std::optional<QVFilterCatalogue> fromValue(const kit::Value& root,
                                                    std::string* problem = nullptr);
};
