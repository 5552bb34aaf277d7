// The skin's compiled-in tables: per skin mode, 17 colours and 34 label styles (text,
// background and shadow colour, font and size). Lookups read the row of the selected
// mode; an index outside a table answers "no colour" / "no style".
#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Color.h"
#include "platform/ui/Font.h"

// A colour as the tables store it: type 0 means the RGBA bytes, 1 clear, 2 black,
// 3 white; any other type is no colour.
struct QVColorRecord {
  int type = 0;
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct QVLabelStyleRecord {
  QVColorRecord background;
  QVColorRecord text;
  QVColorRecord shadow;
  int fontType = 0;  // see QVFontItem
  float fontSize = 0;
};

class QVColorStyle {
 public:
  static std::optional<kit::Color> getColor(int type, uint8_t red, uint8_t green, uint8_t blue,
                                            uint8_t alpha);
  static std::optional<kit::Color> getColor(const QVColorRecord& record);
};

class QVFontItem {
 public:
  // 0 system, 1 bold system, 2 "Helvetica-Oblique", 3 "HelveticaNeue-Bold",
  // 4 "Hiragino Kaku Gothic ProN", 5 "HiraKakuProN-W6"; other types give no font.
  static std::optional<kit::Font> getLabelFont(int type, double size);
};

class QVSkinStyleSheet {
 public:
  static constexpr int kModeCount = 2;
  static constexpr int kColorCount = 17;
  static constexpr int kLabelStyleCount = 34;

  // Fills both tables (colours, then label styles); later calls change nothing.
  static void initSkinStyleSheet();
  // Selects the row the lookups read; a mode outside the tables selects mode 0.
  static void changeSkin(int mode);
  static int currentRow();

  static std::optional<kit::Color> getColor(int index);
  // The record stays owned by the table; null outside 0..33.
  static const QVLabelStyleRecord* getLabelStyle(int index);
};
