// The collage materials the art generator draws, with the numbers each frame file
// carries: size in pixels, stretch caps (top, left, bottom, right) and the shadow insets
// (top, left, bottom, right, in canvas points) that put the photo inside the drawn
// border. Shared by the generator and the test that reads the files back.
#pragma once

#include <string>
#include <vector>

namespace collage_art {

// The middle of every frame repeats as tiles this wide, so a cell loses at most a point
// or two to whole-tile rounding.
inline constexpr int kTile = 4;

enum class FrameSet { InstantPrint, TornPaper, NewYearCell, NewYearMain };

struct FrameSpec {
  std::string name;
  FrameSet set;
  int variant;
  int capTop, capLeft, capBottom, capRight;
  int shadowTop, shadowLeft, shadowBottom, shadowRight;
  int width() const { return capLeft + kTile + capRight; }
  int height() const { return capTop + kTile + capBottom; }
};

inline std::vector<FrameSpec> frameSpecs() {
  std::vector<FrameSpec> out;
  const char letters[] = "abcd";
  // Instant print: a paper border with a deep bottom lip, a soft drop shadow of 6 px.
  for (int i = 0; i < 4; i++)
    out.push_back({std::string("frameretro1") + letters[i] + ".220px.png", FrameSet::InstantPrint, i,
                   30, 30, 62, 30, 13, 13, 29, 13});
  // Torn paper: ragged outer edge, a narrower border.
  for (int i = 0; i < 4; i++)
    out.push_back({std::string("frameretro2") + letters[i] + ".220px.png", FrameSet::TornPaper, i,
                   32, 32, 32, 32, 14, 14, 14, 14});
  // New Year cells: lacquer red and gold with corner knots.
  for (int i = 0; i < 4; i++)
    out.push_back({"seedFrame" + std::to_string(i) + ".png", FrameSet::NewYearCell, i, 36, 36, 36, 36, 16, 16, 16, 16});
  // New Year main frames around the whole canvas: large corner ornaments.
  for (int i = 0; i < 8; i++)
    out.push_back({"mainFrame" + std::to_string(i) + ".png", FrameSet::NewYearMain, i, 96, 96, 96, 96, 18, 18, 18, 18});
  return out;
}

inline std::vector<std::string> paperNames() {
  return {"mainBackground0.jpg", "mainBackground1.jpg", "mainBackground2.jpg"};
}

// Papers cover the 320 x 514-point canvas at scale 2.
inline constexpr int kPaperWidth = 640;
inline constexpr int kPaperHeight = 1028;

}  // namespace collage_art
