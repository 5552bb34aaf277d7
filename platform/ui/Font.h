// A font by the names screens use ("Helvetica-Bold", "HiraKakuProN-W6", the system font),
// mapped onto the families installed here (DejaVu and WenQuanYi Micro Hei for Chinese).
#pragma once

#include <optional>
#include <string>

namespace kit {

class Font {
 public:
  // The system font, 17 points.
  Font() = default;
  static Font systemFont(double size);
  static Font boldSystemFont(double size);
  static Font italicSystemFont(double size);
  // A font by its platform name; nullopt for a name this system does not know.
  static std::optional<Font> fontWithName(const std::string& name, double size);

  const std::string& name() const { return name_; }
  double pointSize() const { return size_; }
  Font withSize(double size) const;
  bool isBold() const { return bold_; }
  bool isItalic() const { return italic_; }
  // Installed families, in fallback order, as Pango takes them ("A,B").
  const std::string& families() const { return families_; }
  // Height of one line of text (ascent + descent) in points.
  double lineHeight() const;

  bool operator==(const Font&) const = default;

 private:
  std::string name_ = "System";
  std::string families_ = kSansFamilies;
  double size_ = 17;
  bool bold_ = false, italic_ = false;
  static constexpr const char* kSansFamilies = "WenQuanYi Micro Hei,DejaVu Sans";
  friend struct FontTable;
};

}  // namespace kit
