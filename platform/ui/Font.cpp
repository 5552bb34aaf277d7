#include "platform/ui/Font.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/TextLayout.h"

namespace kit {

// Platform family names and the installed families that stand in for them. The sans
// families put WenQuanYi Micro Hei first: its Latin letters are close to the phone
// system font in width, and it carries the Chinese texts.
struct FontTable {
  struct Row {
    const char* family;  // lower case, without spaces
    const char* installed;
  };
  static constexpr Row rows[] = {
      {"system", Font::kSansFamilies},
      {"helvetica", Font::kSansFamilies},
      {"helveticaneue", Font::kSansFamilies},
      {"arial", Font::kSansFamilies},
      {"hiraginokakugothicpron", Font::kSansFamilies},
      {"hirakakupron", Font::kSansFamilies},
      {"heitisc", Font::kSansFamilies},
      {"stheitisc", Font::kSansFamilies},
      {"pingfangsc", Font::kSansFamilies},
      {"georgia", "DejaVu Serif,WenQuanYi Micro Hei"},
      {"timesnewroman", "DejaVu Serif,WenQuanYi Micro Hei"},
      {"courier", "DejaVu Sans Mono,WenQuanYi Micro Hei"},
      {"couriernew", "DejaVu Sans Mono,WenQuanYi Micro Hei"},
      {"dejavusans", "DejaVu Sans,WenQuanYi Micro Hei"},
      {"wenquanyimicrohei", Font::kSansFamilies},
  };
};

namespace {
std::string squeeze(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

Font Font::systemFont(double size) { return Font().withSize(size); }

Font Font::boldSystemFont(double size) {
  Font f = systemFont(size);
  f.name_ = "System-Bold";
  f.bold_ = true;
  return f;
}

Font Font::italicSystemFont(double size) {
  Font f = systemFont(size);
  f.name_ = "System-Italic";
  f.italic_ = true;
  return f;
}

std::optional<Font> Font::fontWithName(const std::string& name, double size) {
  // "Family-Style": the style part says bold / oblique (W6 and heavier count as bold).
  std::string family = name, style;
  if (auto dash = name.rfind('-'); dash != std::string::npos) {
    family = name.substr(0, dash);
    style = squeeze(name.substr(dash + 1));
  }
  std::string key = squeeze(family);
  for (const auto& row : FontTable::rows) {
    if (key != row.family) continue;
    Font f;
    f.name_ = name;
    f.families_ = row.installed;
    f.size_ = size;
    f.bold_ = style.find("bold") != std::string::npos || style.find("heavy") != std::string::npos ||
              style.find("black") != std::string::npos || style == "w6" || style == "w7" ||
              style == "w8" || style == "w9" || style == "medium";
    f.italic_ = style.find("oblique") != std::string::npos || style.find("italic") != std::string::npos;
    return f;
  }
  return std::nullopt;
}

Font Font::withSize(double size) const {
  Font f = *this;
  f.size_ = size;
  return f;
}

double Font::lineHeight() const { return measureText("Ag", *this).height; }

}  // namespace kit
