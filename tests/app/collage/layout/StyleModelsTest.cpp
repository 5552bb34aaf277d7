/*
 * Exercises the collage style models wired as the catalogue wires them: each test builds a model
 * with a rect generator, a seeded random source and colour codes, then calls RandomProcess once
 * per shuffle and reads back the canvas, paper colour, photo order, filters, cells and frames. The
 * fixture pins the screen height to 568, so the canvas is 320 by 514, and resets the device facts
 * afterwards. The tests cover the basic model, the segment strips, the waterfall columns, and the
 * frame and resource styles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/collage/PuzzleDeviceFacts.h"
#include "app/collage/PuzzleModelStyle.h"
#include "platform/foundation/Device.h"

namespace {

// The paper colours that colour codes -1 and 1 produce, as the colour test below pins them.
const kit::Color kWhite = kit::Color::white();
const kit::Color kGrey = kit::Color::rgba(0.180392, 0.180392, 0.180392, 1);

// A pick whose image is a solid fill, so only its size matters to the layouts.
SelectImagePtr photo(int width, int height) {
  auto item = std::make_shared<SelectImage>("public.jpeg", "asset");
  item->setImage(kit::Image::filled(width, height, {200, 100, 50, 255}));
  return item;
}

class StyleModels : public ::testing::Test {
 protected:
  // 568 gives a canvas 514 high (568 - 54), which the cover and resource expectations below rely
  // on.
  void SetUp() override { kit::Device::set("screenHeight", 568); }
  void TearDown() override { kit::Device::reset(); }

  // A model wired like the catalogue does it: generator, optional chooser, colours.
  template <class Model>
  std::shared_ptr<Model> build(int count, bool singel, std::shared_ptr<ShufflePhotoRects> rects,
                               std::vector<int> colors = {-1, 1}, int gap = 4) {
    // The generator gets the model as its delegate, so it reads the canvas size, photo count and
    // rule from the model; setPageWidth sets the gap between cells.
    auto model = PuzzleModelStyle::create<Model>(count, &store, singel);
    rects->setDelegate(model.get());
    rects->setPageWidth(gap);
    model->setRects(rects);
    model->setColorArray(std::move(colors));
    // The fixed seed makes every shuffle sequence repeatable, which the exact expectations depend
    // on.
    model->setRandomSource(PuzzleRandom::seeded(42));
    return model;
  }

  // Photo store passed to every model by address; tests fill it with setImageArray before building
  // models that measure photos.
  PuzzleImageFactory store;
};

// Collects the paper colour after each shuffle; an empty optional means the paper has no colour.
std::vector<std::optional<kit::Color>> paperColours(PuzzleModelStyle& model, int shuffles) {
  std::vector<std::optional<kit::Color>> colours;
  for (int i = 0; i < shuffles; ++i) {
    model.RandomProcess();
    colours.push_back(model.getRandomStylePaper()->paper_color());
  }
  return colours;
}

}  // namespace

// The canvas is 320 wide and 54 points shorter than the screen, e.g. 480 gives 320 x 426, and a
// fresh model's photo order is the identity.
TEST_F(StyleModels, CanvasFollowsTheScreenHeight) {
  for (int screen : {480, 568}) {
    kit::Device::set("screenHeight", screen);
    auto model = PuzzleModelStyle::create<PuzzleModelStyle>(3, &store, false);
    EXPECT_EQ(model->getPuzzleSize(), (kit::Size{320, screen - 54.0}));
    EXPECT_EQ(model->getPuzzleFrame(), kit::Rect(0, 0, 320, screen - 54.0));
    EXPECT_EQ(model->photoArray(), (std::vector<int>{0, 1, 2}));
  }
}

// Each shuffle moves one step through the colour codes and wraps: {-1, 1} gives white, grey,
// white, grey; a single code repeats; an empty list leaves the paper without a colour.
TEST_F(StyleModels, BasicPaperColoursFollowTheListOneStepPerShuffle) {
  struct Case {
    std::vector<int> codes;
    std::vector<std::optional<kit::Color>> expected;
  } cases[] = {
      {{-1, 1}, {kWhite, kGrey, kWhite, kGrey}},
      {{0}, {kit::Color::black(), kit::Color::black(), kit::Color::black(), kit::Color::black()}},
      {{}, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    auto model = build<PuzzleModelStyle>(3, false, std::make_shared<ShufflePhotoRects>(), c.codes);
    EXPECT_EQ(paperColours(*model, 4), c.expected);
  }
}

// Each of 200 orders must be a permutation of 0 to 4, and more than 20 distinct orders must
// appear; indices 5 (the photo count) and -1 answer 0. With the single-photo flag, the order stays
// the identity and every cell shows photo 0.
TEST_F(StyleModels, PhotoOrderIsShuffledUnlessSinglePhoto) {
  auto model = build<PuzzleModelStyle>(5, false, std::make_shared<ShufflePhotoRects>());
  std::map<std::vector<int>, int> seen;
  for (int i = 0; i < 200; ++i) {
    model->RandomProcess();
    std::vector<int> order = model->photoArray();
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
    ++seen[order];
  }
  EXPECT_GT(seen.size(), 20u);
  EXPECT_EQ(model->getRandomPhotoIndexByIndex(5), 0);  // index == photoNum
  EXPECT_EQ(model->getRandomPhotoIndexByIndex(-1), 0);

  auto single = build<PuzzleModelStyle>(4, true, std::make_shared<ShufflePhotoRects>());
  for (int i = 0; i < 5; ++i) {
    single->RandomProcess();
    EXPECT_EQ(single->photoArray(), (std::vector<int>{0, 1, 2, 3}));
    for (int cell = 0; cell < 4; ++cell) EXPECT_EQ(single->getRandomPhotoIndexByIndex(cell), 0);
  }
}

// With default filters off, a shuffle leaves filter type 0 and cell 0 answers filter 0;
// RandomProcessFilter switches to type 1, where cell 0 takes the first default, 5. Swapping cells
// 0 and 2 brings 7 into cell 0, and index 3, past the three photos, answers 0.
TEST_F(StyleModels, FiltersAreAnsweredOnlyWhileSwitchedOnAndFollowSwaps) {
  auto model = build<PuzzleModelStyle>(3, false, std::make_shared<ShufflePhotoRects>());
  auto chooser = std::make_shared<ShufferPhotoFilter_Copy>();
  model->setPhotoFilter(chooser);
  chooser->setDelegate(model.get());
  chooser->setDefaultArray({5, 6, 7});
  model->setUseFilterDefault(false);
  model->initFilterRandom();
  model->RandomProcess();
  EXPECT_EQ(model->getCurruntFilterTYpe(), 0);
  EXPECT_EQ(model->getRandomPhotoFilterByIndex(0), 0);
  model->RandomProcessFilter();
  EXPECT_EQ(model->getCurruntFilterTYpe(), 1);
  EXPECT_EQ(model->getRandomPhotoFilterByIndex(0), 5);
  model->exChangeFilterAndSecond(0, 2);
  EXPECT_EQ(model->getRandomPhotoFilterByIndex(0), 7);
  EXPECT_EQ(model->getRandomPhotoFilterByIndex(3), 0);
}

// A photo's shape decides the strips: tall photos always rows, landscape always columns,
// in between they alternate; every colour lasts both orientations when they alternate,
// and the strip filters reverse after every full colour round.
TEST_F(StyleModels, SegmentStripsFollowThePhotoShape) {
  // Filter 103 is the last of the seven defaults, so it leads a reversed list: 300 x 800 reverses
  // every two shuffles (one colour round), while 600 x 800 runs white, white, grey, grey and
  // reverses only at the fifth shuffle.
  struct Case {
    int width, height;
    std::vector<int> rules;  // per shuffle: 1 rows, 0 columns
    std::vector<kit::Color> colours;
    std::vector<int> firstStripFilter;
  } cases[] = {
      {300, 800, {1, 1, 1, 1, 1}, {kWhite, kGrey, kWhite, kGrey, kWhite}, {97, 97, 103, 103, 97}},
      {800, 600, {0, 0, 0, 0, 0}, {kWhite, kGrey, kWhite, kGrey, kWhite}, {97, 97, 103, 103, 97}},
      {600, 800, {1, 0, 1, 0, 1}, {kWhite, kWhite, kGrey, kGrey, kWhite}, {97, 97, 97, 97, 103}},
  };
  for (const Case& c : cases) {
    // The store's only photo sets the canvas shape: the canvas must take that photo's aspect
    // ratio.
    store.setImageArray({photo(c.width, c.height)});
    // Seven strips with gap 2; the single-photo flag makes every strip show photo 0.
    auto model = build<PuzzleModelStyleSegment>(7, true, std::make_shared<ShufflePhotoRects_segment>(),
                                                {-1, 1}, 2);
    auto chooser = std::make_shared<ShufferPhotoFilter_Copy>();
    chooser->setDelegate(model.get());
    // One default filter per strip, 97 through 103.
    chooser->setDefaultArray({97, 98, 99, 100, 101, 102, 103});
    model->setPhotoFilter(chooser);
    model->setUseFilterDefault(true);
    const kit::Size canvas = model->getPuzzleSize();
    EXPECT_NEAR(canvas.width / canvas.height, double(c.width) / c.height, 1e-9);
    for (size_t s = 0; s < c.rules.size(); ++s) {
      model->RandomProcess();
      ASSERT_EQ(model->getPuzzleRectRule(), c.rules[s]) << c.width << "x" << c.height << " #" << s;
      auto first = model->getRandomPhotoRectByIndex(0);
      ASSERT_TRUE(first);
      // A strip wider than it is tall lies in a row, so rule 1 must give wide strips and rule 0
      // tall ones.
      const bool rows = first->size().width > first->size().height;
      EXPECT_EQ(rows, c.rules[s] == 1) << s;
      // Index 7 is one past the seven strips and has no cell.
      EXPECT_FALSE(model->getRandomPhotoRectByIndex(7));
      EXPECT_EQ(model->getRandomStylePaper()->paper_color(), c.colours[s]) << s;
      EXPECT_EQ(model->getRandomPhotoFilterByIndex(0), c.firstStripFilter[s]) << s;
      EXPECT_EQ(model->getRandomPhotoIndexByIndex(3), 0);
    }
    EXPECT_EQ(model->getControlType(), 2);
  }
}

// With nine slots, cells exist for indices 0 to 8, and the padding cell at 8 has zero size; index
// 9 has none.
TEST_F(StyleModels, SegmentPadsWithEmptyCellsForExtraPhotos) {
  store.setImageArray({photo(300, 800)});
  auto model = build<PuzzleModelStyleSegment>(9, true, std::make_shared<ShufflePhotoRects_segment>());
  model->RandomProcess();
  ASSERT_TRUE(model->getRandomPhotoRectByIndex(8));
  EXPECT_EQ(model->getRandomPhotoRectByIndex(8)->size(), kit::Size{});
  EXPECT_FALSE(model->getRandomPhotoRectByIndex(9));
}

namespace {

// Running state of one waterfall column, keyed by the cells' centre x: bottom is the last cell's
// bottom plus half a gap, and cells counts the cells stacked there.
struct Column {
  double bottom = 0;
  int cells = 0;
};

}  // namespace

// Odd shuffles lay all photos in one column 316 wide (320 - P), even ones in two columns 156 wide
// (160 - P).
TEST_F(StyleModels, WaterfallAlternatesOneAndTwoColumnsWithClosedColumns) {
  // Photo sizes in points; cell heights keep each photo's aspect.
  store.setImageArray({photo(200, 300), photo(400, 200), photo(300, 300), photo(100, 400), photo(300, 100)});
  auto model = build<PuzzleModelStyleSplite>(5, false, std::make_shared<ShufflePhotoRects>());
  // P is the gap of 4 that build passes by default; each cell sits half a gap inside its slot, so
  // adjacent cells end up P apart.
  const int P = 4, half = 2;
  std::vector<std::optional<kit::Color>> colours;

  for (int shuffle = 1; shuffle <= 4; ++shuffle) {
    model->RandomProcess();
    colours.push_back(model->getRandomStylePaper()->paper_color());
    const bool oneColumn = shuffle % 2 == 1;
    EXPECT_EQ(model->getContentSyle(), oneColumn ? 0 : 1);
    const double width = oneColumn ? 320 - P : 160 - P;
    std::map<double, Column> columns;
    for (int i = 0; i < 5; ++i) {
      auto cell = model->getRandomPhotoRectByIndex(i);
      ASSERT_TRUE(cell);
      const kit::Size photoSize = store.getPhotoImageSize(model->getRandomPhotoIndexByIndex(i));
      // Photo sizes are halved before scaling, and the height is truncated: 200 x 300 becomes 100
      // x 150, giving int(316 / 100 * 150) = 474 in one column.
      const int natural = int(width / (photoSize.width / 2) * (photoSize.height / 2));
      EXPECT_EQ(cell->size().width, width);
      Column& column = columns[cell->center().x];
      // Cells stack from the top of their column, P apart.
      EXPECT_EQ(cell->frame().y(), column.bottom + half) << "shuffle " << shuffle << " cell " << i;
      if (oneColumn) {
        EXPECT_EQ(cell->size().height, natural);
      }
      // The next cell in this column must start at this bottom plus half again, e.g. a cell ending
      // at 102 puts the next at 106.
      column.bottom = cell->frame().maxY() + half;
      ++column.cells;
    }
    if (oneColumn) {
      // In one column the order stays the identity, even though the model was built without the
      // single-photo flag.
      EXPECT_EQ(model->photoArray(), (std::vector<int>{0, 1, 2, 3, 4}));
      EXPECT_EQ(columns.size(), 1u);
    } else {
      ASSERT_EQ(columns.size(), 2u);
      // std::map orders columns by centre x, so begin() is the left one, centred at 80, the middle
      // of the left 160 points.
      EXPECT_EQ(columns.begin()->first, 80);  // left column centre
    }
    // The column bottoms meet the content height (integer halves may leave a point).
    for (auto& [x, column] : columns)
      EXPECT_NEAR(column.bottom, model->getContentSize().height, 1.0) << "shuffle " << shuffle;
    EXPECT_EQ(model->getContentSize().width, 320);
  }
  // The colour changes every two shuffles, once per pair of one-column and two-column layouts.
  EXPECT_EQ(colours, (std::vector<std::optional<kit::Color>>{kWhite, kWhite, kGrey, kGrey}));
  // The filter type is 2, and RandomProcessFilter leaves it there.
  EXPECT_EQ(model->getCurruntFilterTYpe(), 2);
  model->RandomProcessFilter();
  EXPECT_EQ(model->getCurruntFilterTYpe(), 2);
}

// One photo in two columns: the cell is 156 wide and int(156 / 100 * 150) = 234 high, centred at x
// 80 in the left half, and the content is 234 + 4 = 238 high.
TEST_F(StyleModels, WaterfallWithOnePhotoInTwoColumnsSitsLeft) {
  store.setImageArray({photo(200, 300)});
  auto model = build<PuzzleModelStyleSplite>(1, false, std::make_shared<ShufflePhotoRects>());
  model->RandomProcess();
  model->RandomProcess();  // two columns
  auto cell = model->getRandomPhotoRectByIndex(0);
  const int hi = int(156.0 / 100 * 150);
  EXPECT_EQ(cell->size(), (kit::Size{156, double(hi)}));
  EXPECT_EQ(cell->center().x, 80);
  EXPECT_EQ(model->getContentSize(), (kit::Size{320, double(hi + 4)}));
}

// Photos 316 wide match the column width, so the cell heights equal the halved photo heights,
// doubled back: 100, 300, 200 at y 2, 106, 410.
TEST_F(StyleModels, WaterfallSwapRestacksNeighbours) {
  store.setImageArray({photo(316, 100), photo(316, 300), photo(316, 200)});
  auto model = build<PuzzleModelStyleSplite>(3, false, std::make_shared<ShufflePhotoRects>());
  model->RandomProcess();  // one column: heights 100, 300, 200 stacked from y = 2
  // After the swap the 300-high photo sits at y 2, the 100-high one at 2 + 300 + 4 = 306, and the
  // third stays at 306 + 100 + 4 = 410.
  model->exChangPhotoIndexAndSecond(1, 0);
  EXPECT_EQ(model->photoArray(), (std::vector<int>{1, 0, 2}));
  auto upper = model->getRandomPhotoRectByIndex(0), lower = model->getRandomPhotoRectByIndex(1);
  EXPECT_EQ(upper->frame(), kit::Rect(2, 2, 316, 300));
  EXPECT_EQ(lower->frame(), kit::Rect(2, 306, 316, 100));
  EXPECT_EQ(model->getRandomPhotoRectByIndex(2)->frame(), kit::Rect(2, 410, 316, 200));
}

TEST_F(StyleModels, FrameStylesDrawPhotoPaperFramesAndMainFrame) {
  store.setImageArray({photo(600, 400), photo(400, 400)});
  auto rects = std::make_shared<ShufflePhotoRects_MixelOld>();
  // No colour codes and no gap, so the paper carries a picture rather than a colour.
  auto model = build<PuzzleModelStyleDIYBase>(2, false, rects, {}, 0);
  model->setPaperFilterId(91);
  model->setDefaultFrameArray({"a.png", "b.png"});
  // Before any shuffle, the paper has type -1 while a main frame already exists.
  EXPECT_EQ(model->getRandomStylePaper()->paper_tyle(), -1);
  ASSERT_TRUE(model->getRandomStyleFrame());
  model->RandomProcess();

  auto paper = model->getRandomStylePaper();
  // The first shuffle gives the paper type 2 and the filter id that was set.
  EXPECT_EQ(paper->paper_tyle(), 2);
  EXPECT_EQ(paper->paper_filterId(), 91);
  ASSERT_FALSE(paper->paper_image().isEmpty());
  // resultsize covers the 320 x 514 canvas: it keeps the picture's aspect, both sides reach the
  // canvas, and one side matches it exactly.
  const kit::Size picture = paper->paper_image().size(), cover = paper->resultsize();
  EXPECT_NEAR(cover.width / cover.height, picture.width / picture.height, 1e-9);
  EXPECT_TRUE(cover.width >= 320 - 1e-9 && cover.height >= 514 - 1e-9);
  EXPECT_TRUE(std::fabs(cover.width - 320) < 1e-9 || std::fabs(cover.height - 514) < 1e-9);
  for (int i = 0; i < 2; ++i) {
    auto frame = model->getRandomPhotoFrameByIndex(i);
    ASSERT_TRUE(frame);
    // Each photo gets a type-1 frame named from the default list; index 2, past the two photos,
    // has none.
    EXPECT_EQ(frame->frame_tyle(), 1);
    EXPECT_TRUE(frame->frameName() == "a.png" || frame->frameName() == "b.png");
  }
  EXPECT_FALSE(model->getRandomPhotoFrameByIndex(2));
  // No main-frame names: no main frame after the first shuffle, and for good.
  EXPECT_FALSE(model->getRandomStyleFrame());
  model->setStyleFrameArray({"main.png"});
  model->RandomProcess();
  EXPECT_FALSE(model->getRandomStyleFrame());

  // With main-frame names set before the first shuffle and the single-photo flag, the model keeps
  // a named type-1 main frame, and its paper picture is the store's photo 0.
  auto framed = build<PuzzleModelStyleDIYBase>(2, true, std::make_shared<ShufflePhotoRects_MixelOld>(), {}, 0);
  framed->setStyleFrameArray({"main0.png", "main1.png"});
  framed->RandomProcess();
  ASSERT_TRUE(framed->getRandomStyleFrame());
  EXPECT_EQ(framed->getRandomStyleFrame()->frame_tyle(), 1);
  EXPECT_NE(framed->getRandomStyleFrame()->frameName(), "");
  EXPECT_TRUE(framed->getRandomStylePaper()->paper_image().isSameImage(store.getUIImageByIndex(0)));
}

// With no paper names, a shuffle gives type-2 paper without a picture; once a name is set, the
// next shuffle asks the loader for exactly that name.
TEST_F(StyleModels, ResourceStyleTakesPaperPicturesByName) {
  store.setImageArray({photo(100, 100)});
  auto model = build<PuzzleModelStyleDIYResource>(1, false, std::make_shared<ShufflePhotoRects_MixelOld>(), {}, 0);
  model->setPaperFilterId(94);
  std::vector<std::string> asked;
  model->setPaperLoader([&](const std::string& name) {
    asked.push_back(name);
    return kit::Image::filled(20, 10, {1, 1, 1, 255});
  });
  model->RandomProcess();  // no paper names: no picture
  EXPECT_EQ(model->getRandomStylePaper()->paper_tyle(), 2);
  EXPECT_TRUE(model->getRandomStylePaper()->paper_image().isEmpty());
  model->setPaperArray({"mainBackground0.jpg"});
  model->RandomProcess();
  EXPECT_EQ(asked, (std::vector<std::string>{"mainBackground0.jpg"}));
  // The filter id reads 0 here despite setPaperFilterId(94).
  EXPECT_EQ(model->getRandomStylePaper()->paper_filterId(), 0);
  // The 20 x 10 picture keeps its 2:1 aspect at the canvas height: 514 x 2 = 1028.
  EXPECT_EQ(model->getRandomStylePaper()->resultsize(), (kit::Size{1028, 514}));
}
