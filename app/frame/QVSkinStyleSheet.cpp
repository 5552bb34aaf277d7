/*
 * Builds, on first use, per-mode tables of colours and label styles from two constant source
 * tables, and answers lookups from the row that changeSkin chose. A colour record carries a type:
 * 0 means its bytes give the colour, while 1, 2 and 3 stand for clear, black and white. A label
 * style row holds the default skin's values plus optional pink overrides for text and shadow. The
 * built tables and the chosen row share one function-local static, so every lookup sees the row
 * set by the last changeSkin call.
 */
#include "app/frame/QVSkinStyleSheet.h"

#include <array>

namespace {

constexpr QVColorRecord rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {0, r, g, b, a}; }
// Only the type is given; the byte fields are zero-initialised and ignored by getColor.
constexpr QVColorRecord kClear{1};
constexpr QVColorRecord kBlack{2};
constexpr QVColorRecord kWhite{3};
// A type-0 record, so it goes through fromBytes rather than the named clear colour.
constexpr QVColorRecord kNone = rgba(0, 0, 0, 0);

// Colour table, one column per mode.
constexpr QVColorRecord kColors[QVSkinStyleSheet::kColorCount][QVSkinStyleSheet::kModeCount] = {
    {kBlack, rgba(24, 1, 8, 255)},
    {rgba(128, 128, 128, 255), rgba(255, 105, 157, 255)},
    {kBlack, rgba(250, 179, 198, 255)},
    {kWhite, rgba(0, 153, 0, 255)},
    {rgba(128, 128, 128, 255), rgba(121, 2, 32, 255)},
    {kBlack, rgba(0, 0, 0, 0)},
    {rgba(0, 0, 0, 255), rgba(255, 250, 246, 255)},
    {rgba(144, 144, 144, 255), rgba(234, 191, 194, 255)},
    {rgba(27, 27, 27, 255), rgba(255, 240, 240, 255)},
    {rgba(255, 105, 157, 255), kBlack},
    {kBlack, kBlack},
    {rgba(204, 204, 204, 255), rgba(251, 218, 227, 255)},
    {kBlack, rgba(134, 99, 86, 255)},
    {rgba(120, 120, 120, 255), rgba(190, 156, 143, 255)},
    {rgba(255, 255, 255, 20), rgba(0, 0, 0, 13)},
    {rgba(30, 30, 30, 255), rgba(230, 230, 230, 255)},
    {rgba(51, 51, 51, 255), rgba(255, 240, 240, 255)},
};

// These match the cases of QVFontItem::getLabelFont; case 4 has no name here.
enum Font { kSystem = 0, kBold = 1, kOblique = 2, kNeueBold = 3, kHiraW6 = 5 };

// One label style as written in the table: the pink skin's text and shadow colours
// where they differ from the default skin's.
struct StyleRow {
  QVColorRecord background;
  QVColorRecord text;
  QVColorRecord shadow;
  int font;
  float size;
  // An empty override gives the pink skin the default value: row 8 changes only its text, row 21
  // both its text and its shadow.
  std::optional<QVColorRecord> pinkText = std::nullopt;
  std::optional<QVColorRecord> pinkShadow = std::nullopt;
};

const StyleRow kStyles[QVSkinStyleSheet::kLabelStyleCount] = {
    /* 0 */ {kClear, rgba(160, 160, 160, 255), kNone, kSystem, 16},
    /* 1 */ {kClear, rgba(160, 160, 160, 255), kNone, kSystem, 10},
    /* 2 */ {kClear, kWhite, kNone, kSystem, 20},
    /* 3 */ {kClear, kWhite, kNone, kNeueBold, 200},
    /* 4 */ {kClear, kWhite, kNone, kNeueBold, 40},
    /* 5 */ {kClear, kWhite, kNone, kSystem, 11},
    /* 6 */ {kClear, kWhite, kNone, kBold, 30},
    /* 7 */ {rgba(0, 0, 0, 191), kWhite, kNone, kSystem, 11},
    /* 8 */ {kClear, kWhite, kNone, kBold, 14, rgba(115, 80, 70, 255)},
    /* 9 */ {kClear, rgba(160, 160, 160, 255), kNone, kOblique, 7, rgba(115, 80, 70, 255)},
    /* 10 */ {kClear, kWhite, kNone, kBold, 12, rgba(246, 108, 150, 255)},
    /* 11 */ {kClear, kWhite, kNone, kBold, 13},
    /* 12 */ {kClear, kWhite, kNone, kBold, 20},
    /* 13 */ {kClear, kBlack, kNone, kSystem, 15, rgba(134, 99, 86, 255)},
    /* 14 */ {kClear, kWhite, kNone, kSystem, 16, rgba(115, 80, 70, 255)},
    /* 15 */ {kClear, kWhite, kNone, kSystem, 18, rgba(115, 80, 70, 255)},
    /* 16 */ {kNone, kWhite, kNone, kSystem, 30, rgba(240, 77, 119, 255)},
    /* 17 */ {kNone, kWhite, kNone, kSystem, 15},
    /* 18 */ {kClear, kWhite, kNone, kSystem, 20},
    /* 19 */ {kNone, kWhite, kNone, kHiraW6, 9, rgba(255, 247, 240, 255)},
    /* 20 */ {kNone, kWhite, kNone, kHiraW6, 9, rgba(209, 49, 90, 255)},
    /* 21 */ {kNone, rgba(255, 255, 255, 255), kNone, kBold, 12, kWhite, rgba(0, 0, 0, 127)},
    /* 22 */ {kNone, rgba(128, 128, 128, 255), kNone, kBold, 12, kWhite, rgba(0, 0, 0, 127)},
    /* 23 */ {kNone, rgba(255, 255, 255, 127), kNone, kBold, 12},
    /* 24 */ {kClear, rgba(76, 76, 76, 255), kNone, kHiraW6, 9, rgba(70, 38, 29, 255)},
    /* 25 */ {kClear, rgba(160, 160, 160, 255), kNone, kBold, 18},
    /* 26: never filled in, all bytes zero */ {kNone, kNone, kNone, kSystem, 0},
    /* 27 */ {kClear, rgba(129, 129, 129, 255), kNone, kSystem, 15, rgba(181, 138, 140, 255)},
    /* 28 */ {kClear, rgba(130, 130, 130, 255), kNone, kBold, 24, rgba(134, 100, 86, 255)},
    /* 29 */ {kClear, kWhite, kNone, kBold, 20, rgba(115, 80, 70, 255)},
    /* 30 */ {kClear, kWhite, kNone, kBold, 18, rgba(70, 38, 29, 255)},
    /* 31 */ {kClear, rgba(155, 155, 155, 255), kNone, kSystem, 12, rgba(190, 156, 143, 255)},
    /* 32 */ {kClear, rgba(146, 146, 146, 255), kNone, kSystem, 15, rgba(134, 99, 86, 255)},
    /* 33 */ {kClear, rgba(229, 229, 229, 255), kNone, kSystem, 15, rgba(88, 48, 36, 255)},
};

// Both modes are kept built, so a skin change only moves row.
struct Tables {
  std::array<std::array<QVColorRecord, QVSkinStyleSheet::kColorCount>, QVSkinStyleSheet::kModeCount>
      colors;
  std::array<std::array<QVLabelStyleRecord, QVSkinStyleSheet::kLabelStyleCount>,
             QVSkinStyleSheet::kModeCount>
      styles;
  int row = 0;
};

void initBackColor(Tables& t) {
  for (int i = 0; i < QVSkinStyleSheet::kColorCount; ++i)
    for (int m = 0; m < QVSkinStyleSheet::kModeCount; ++m) t.colors[m][i] = kColors[i][m];
}

void initFontStyle(Tables& t) {
  for (int i = 0; i < QVSkinStyleSheet::kLabelStyleCount; ++i) {
    const StyleRow& s = kStyles[i];
    // Mode 0 takes the row as written.
    t.styles[0][i] = {s.background, s.text, s.shadow, s.font, s.size};
    // Mode 1 takes each override if there is one, else the default value.
    t.styles[1][i] = {s.background, s.pinkText.value_or(s.text), s.pinkShadow.value_or(s.shadow),
                      s.font, s.size};
  }
}

Tables& tables() {
  // The lambda runs once, on the first call; C++ makes that first initialisation of a local static
  // happen only once even when several threads call at the same time.
  static Tables t = [] {
    Tables fresh;
    initBackColor(fresh);
    initFontStyle(fresh);
    return fresh;
  }();
  return t;
}

}  // namespace

std::optional<kit::Color> QVColorStyle::getColor(int type, uint8_t red, uint8_t green,
                                                 uint8_t blue, uint8_t alpha) {
  // Only type 0 reads the bytes; an unknown type gives no colour.
  switch (type) {
    case 0: return kit::Color::fromBytes(red, green, blue, alpha);
    case 1: return kit::Color::clear();
    case 2: return kit::Color::black();
    case 3: return kit::Color::white();
    default: return std::nullopt;
  }
}

std::optional<kit::Color> QVColorStyle::getColor(const QVColorRecord& r) {
  return getColor(r.type, r.red, r.green, r.blue, r.alpha);
}

// Types 2 to 5 look fonts up by name, so an empty result from fontWithName is passed on.
std::optional<kit::Font> QVFontItem::getLabelFont(int type, double size) {
  switch (type) {
    case 0: return kit::Font::systemFont(size);
    case 1: return kit::Font::boldSystemFont(size);
    case 2: return kit::Font::fontWithName("Helvetica-Oblique", size);
    case 3: return kit::Font::fontWithName("HelveticaNeue-Bold", size);
    case 4: return kit::Font::fontWithName("Hiragino Kaku Gothic ProN", size);
    case 5: return kit::Font::fontWithName("HiraKakuProN-W6", size);
    default: return std::nullopt;
  }
}

// Called only to force the tables to be built.
void QVSkinStyleSheet::initSkinStyleSheet() { tables(); }

void QVSkinStyleSheet::changeSkin(int mode) {
  // An out-of-range mode such as 2 selects row 0.
  tables().row = (mode >= 0 && mode < kModeCount) ? mode : 0;
}

int QVSkinStyleSheet::currentRow() { return tables().row; }

std::optional<kit::Color> QVSkinStyleSheet::getColor(int index) {
  // row is always in range because changeSkin limits it, so only the index needs checking.
  if (index < 0 || index >= kColorCount) return std::nullopt;
  const Tables& t = tables();
  return QVColorStyle::getColor(t.colors[t.row][index]);
}

const QVLabelStyleRecord* QVSkinStyleSheet::getLabelStyle(int index) {
  if (index < 0 || index >= kLabelStyleCount) return nullptr;
  Tables& t = tables();
  // Points into the static tables, which stay in place for the life of the process and are not
  // rebuilt.
  return &t.styles[t.row][index];
}
