// Collage surfaces rendered at scale 2 to PNG files beside the test binary, for a person
// to look at: cells in every generated frame set and with a plain border, a rotated, a
// selected and a filtered cell, and the three paper kinds with a main frame.
#include "app/collage/DIYPuzzleItemView.h"
#include "app/collage/PuzzleFrameView.h"
#include "app/collage/ShufflePhotoRects.h"
#include "platform/ui/Renderer.h"
#include "tests/app/collage/surfaces/SurfaceFixtures.h"

namespace {

using namespace surface_test;

class SurfaceScreenshotTest : public SurfaceTest {
 protected:
  void save(kit::View& view, const std::string& name) {
    kit::Image shot = kit::renderViewToImage(view, 2);
    ASSERT_FALSE(shot.isEmpty()) << name;
    EXPECT_TRUE(kit::writeFileAtomic("collage_" + name + ".png", kit::encodePNG(shot))) << name;
  }
  // Four cells in a 2 x 2 grid, each with one frame of the set.
  void frameSet(const std::string& name, const std::vector<std::string>& frames, ShuffleStylePaperPtr paper) {
    auto model = std::make_shared<FakeModel>();
    model->paper = std::move(paper);
    factory.images.clear();
    for (int i = 0; i < 4; ++i) {
      const double x = 14 + (i % 2) * 152, y = 14 + (i / 2) * 246;
      model->addCell({x, y, 140, 230}, i, 0,
                     frames.empty() ? FakeModel::border(2, kit::Color::white()) : FakeModel::imageFrame(frames[size_t(i)]));
      factory.images.push_back(photo(i));
    }
    auto c = makeController(model);
    drain();
    save(*c->getDisplayView(), name);
    window->subviews().back()->removeFromSuperview();
  }
};

TEST_F(SurfaceScreenshotTest, CellsInEachFrameSet) {
  auto cream = FakeModel::colorPaper(kit::Color::rgba(0.96, 0.93, 0.86));
  frameSet("cells_retro1", {"frameretro1a.220px.png", "frameretro1b.220px.png", "frameretro1c.220px.png", "frameretro1d.220px.png"}, cream);
  frameSet("cells_retro2", {"frameretro2a.220px.png", "frameretro2b.220px.png", "frameretro2c.220px.png", "frameretro2d.220px.png"}, cream);
  frameSet("cells_newyear", {"seedFrame0.png", "seedFrame1.png", "seedFrame2.png", "seedFrame3.png"},
           FakeModel::colorPaper(kit::Color::rgba(0.62, 0.08, 0.07)));
  frameSet("cells_border", {}, FakeModel::colorPaper(kit::Color::rgba(0.2, 0.22, 0.25)));
}

TEST_F(SurfaceScreenshotTest, RotatedSelectedAndFilteredCells) {
  auto model = std::make_shared<FakeModel>();
  model->paper = FakeModel::colorPaper(kit::Color::rgba(0.85, 0.88, 0.9));
  model->addCell({30, 30, 150, 200}, 0, 0, FakeModel::imageFrame("frameretro1a.220px.png"));
  model->rects.back()->setAngel(-0.18f);
  model->addCell({170, 60, 130, 170}, 1, 91);  // filtered
  model->addCell({40, 280, 240, 200}, 2, 0);   // selected
  factory.images = {photo(3), photo(4), photo(5)};
  auto c = makeController(model);
  c->applyRandomFilter(false);
  drain();
  c->selectNotify(2);
  save(*c->getDisplayView(), "cells_rotated_filtered_selected");
}

TEST_F(SurfaceScreenshotTest, ThePaperKinds) {
  auto host = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 514));
  host->setBackgroundColor(kit::Color::white(0.2));
  window->addSubview(host);
  auto colour = std::make_shared<PuzzleFrameView>(kit::Rect(8, 8, 148, 240));
  colour->addbackGround(FakeModel::colorPaper(kit::Color::rgba(0.95, 0.75, 0.3)));
  auto gradient = std::make_shared<PuzzleFrameView>(kit::Rect(164, 8, 148, 240));
  auto g = std::make_shared<ShuffleStylePaper>();
  g->setPaper_tyle(ShuffleStylePaper::kGradient);
  g->setStart_color(kit::Color::rgba(0.2, 0.4, 0.9));
  g->setEnd_color(kit::Color::rgba(0.9, 0.4, 0.6));
  gradient->addbackGround(g);
  // The photo paper as frame styles use it: a picture behind, filtered, with a main frame.
  auto paperView = std::make_shared<PuzzleFrameView>(kit::Rect(8, 256, 304, 250));
  auto p = std::make_shared<ShuffleStylePaper>();
  p->setPaper_tyle(ShuffleStylePaper::kImage);
  kit::Image picture = kit::decodeImageFile(DIYFileManager::getSysImagePathByName("mainBackground1.jpg"));
  if (picture.isEmpty()) picture = photo(6, 1028);
  p->setPaper_image(picture);
  p->setResultsize({picture.size().width / 2, picture.size().height / 2});
  p->setPaper_filterId(94);
  paperView->addbackGround(p);
  for (auto& v : {colour, gradient, paperView}) host->addSubview(v);
  paperView->addFrameForView(FakeModel::imageFrame("mainFrame2.png"), nullptr);
  drain();
  save(*host, "papers");
}

}  // namespace
