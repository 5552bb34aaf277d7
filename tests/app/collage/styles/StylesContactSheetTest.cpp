// A contact sheet of every style's save render with 1, 4 and 9 photos, written beside
// the test binary for a person to look at (rows: photo counts; columns: styles).
#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/PuzzleModelFactory.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/SelectImage.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "tests/app/collage/surfaces/SurfaceFixtures.h"

namespace {

using namespace surface_test;

using StylesContactSheetTest = SurfaceTest;

TEST_F(StylesContactSheetTest, EveryStyleWithOneFourAndNinePhotos) {
  QVCollageManager::resetForTesting();
  // Each cell is 200 by 322 points with an 8-point gap, so every save render is shrunk into the
  // same tile whatever its own size.
  constexpr int kTileW = 200, kTileH = 322, kPad = 8;
  std::vector<std::vector<kit::Image>> rows;
  size_t columns = 0;
  // Each photo count gets a fresh image array and a fresh factory, so the style list, and with it
  // the number of columns, can differ from row to row.
  for (int count : {1, 4, 9}) {
    std::vector<SelectImagePtr> items;
    for (int i = 0; i < count; ++i) {
      auto item = std::make_shared<SelectImage>();
      item->setImage(photo(i, 640));
      items.push_back(item);
    }
    PuzzleImageFactory::getInstance().setImageArray(items);
    PuzzleModelFactory factory(&PuzzleImageFactory::getInstance());
    // With -1 as the last style, the factory is expected to report index 0 as its selection.
    ASSERT_EQ(factory.reInitFactoryWithLastStyleEnum(-1), 0);
    std::vector<kit::Image> row;
    for (int style = 0; style < factory.getStyleCount(); ++style) {
      auto c = factory.controller(style);
      // The controller's view stays in the window only while its style is shuffled and saved, and
      // is removed again before the next style is built.
      window->addSubview(c->getDisplayView());
      c->applyDefaultStyle();
      factory.shuffleWithCallback(style, nullptr);
      advance(0.45);
      drain();
      kit::Image shot;
      bool done = false;
      factory.getSaveImageWithCallback(style, [&](const PuzzleFactoryError&, const kit::Image& img) {
        shot = img;
        done = true;
      });
      // Runs the main loop until the save callback sets done, with a limit of 60; if it never
      // comes, shot stays empty and the assertion below fails.
      kit::RunLoop::main().runUntil([&] { return done; }, 60);
      ASSERT_FALSE(shot.isEmpty());
      row.push_back(shot);
      c->getDisplayView()->removeFromSuperview();
    }
    // The sheet is as wide as its longest row; rows with fewer styles leave their last cells bare.
    columns = std::max(columns, row.size());
    rows.push_back(row);
  }
  // For example, 5 columns and 3 rows give w = 5 × 208 + 8 = 1048 and h = 3 × 330 + 8 = 998.
  const int w = int(columns) * (kTileW + kPad) + kPad, h = int(rows.size()) * (kTileH + kPad) + kPad;
  kit::Image sheet = kit::drawImageOfSize(w, h, 1, [&](kit::GraphicsContext& g) {
    g.setFillColor(kit::Color::white(0.15));
    g.fillRect({0, 0, double(w), double(h)});
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t col = 0; col < rows[r].size(); ++col) {
        const kit::Image& img = rows[r][col];
        // Cell (r, col) starts at 8 + col × 208 across and 8 + r × 330 down, so tile 2 of row 1
        // starts at (424, 338).
        const kit::Rect cell(kPad + double(col) * (kTileW + kPad), kPad + double(r) * (kTileH + kPad), kTileW, kTileH);
        g.drawImage(img, kit::ImageView::contentRect(kit::ContentMode::ScaleAspectFit, img.size(), cell));
      }
  });
  // EXPECT rather than ASSERT, so a failed write still lets the clean-up below reset the shared
  // singletons.
  EXPECT_TRUE(kit::writeFileAtomic("collage_styles_sheet.png", kit::encodePNG(sheet)));
  PuzzleImageFactory::getInstance().clearImage();
  QVCollageManager::resetForTesting();
}

}  // namespace
