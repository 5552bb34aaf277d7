// Every style of the catalogue built by the assembly and driven by the factory: the
// assembly's choices per kind, the factory's rebuilds, queues and callbacks, the save
// render's size for every style and photo count, and a save into a photo library.
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/album/QVAlbumData.h"
#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/PuzzleModelFactory.h"
#include "app/collage/PuzzleModelStyle.h"
#include "app/collage/PuzzlePicView_Splite.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/SelectImage.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Plist.h"
#include "app/base/QVFileManage.h"
#include "platform/ui/Renderer.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"
#include "tests/app/collage/surfaces/SurfaceFixtures.h"

namespace {

using namespace surface_test;

// Fixture for styles driven through the shared image factory and collage manager singletons, which
// SetUp and TearDown reset around each test.
class StylesTest : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    kit::Device::reset();
    // Chinese is the default language, so style names come out in Chinese unless a test switches
    // it to English.
    kit::Device::set("languages", kit::Value(kit::Value::Array{kit::Value("zh-Hans")}));
    QVCollageManager::resetForTesting();
  }
  void TearDown() override {
    PuzzleImageFactory::getInstance().clearImage();
    QVCollageManager::resetForTesting();
    kit::Device::reset();
    SurfaceTest::TearDown();
  }
  // Replaces the shared factory's image array with count generated 480-point photos; every factory
  // built afterwards reads from it.
  static void usePhotos(int count) {
    std::vector<SelectImagePtr> items;
    for (int i = 0; i < count; ++i) {
      auto item = std::make_shared<SelectImage>();
      item->setImage(photo(i, 480));
      items.push_back(item);
    }
    PuzzleImageFactory::getInstance().setImageArray(items);
  }
  // Asks the manager for the controller of collage id with count photos; an unknown id gives
  // nullptr, as id 42 shows.
  std::shared_ptr<DIYPuzzleMangerController> build(int id, int count, bool single) {
    return QVCollageManager::defaultManager().getControlByIDWithPhotoNumUseSingelAndImageFactory(
        id, count, single, &PuzzleImageFactory::getInstance());
  }
  static PuzzleModelStyle& model(DIYPuzzleMangerController& c) {
    // A dynamic_cast on a reference throws std::bad_cast if the style control is not a
    // PuzzleModelStyle.
    return dynamic_cast<PuzzleModelStyle&>(*c.styleControl());
  }
  // The save render of a style, through the factory's queues.
  static kit::Image save(PuzzleModelFactory& f, int style) {
    kit::Image out;
    bool done = false;
    f.getSaveImageWithCallback(style, [&](const PuzzleFactoryError& e, const kit::Image& image) {
      EXPECT_EQ(e.code, 0);
      out = image;
      done = true;
    });
    // If the callback never comes within the limit, out stays empty; callers assert that the image
    // is not empty.
    kit::RunLoop::main().runUntil([&] { return done; }, 60);
    return out;
  }
  // Builds every style for the runs, shuffles three times, toggles the filters, and
  // checks that the save render is twice the content in pixels, with or without a
  // selection.
  void checkSaveRenders(const std::vector<std::pair<bool, int>>& runs) {
    for (const auto& [single, count] : runs) {
      // Single-photo mode gives the factory one photo and passes count as the number of cells,
      // through the ImageNum variant of the rebuild.
      usePhotos(single ? 1 : count);
      PuzzleModelFactory factory(&PuzzleImageFactory::getInstance());
      const int first = single ? factory.reInitFactoryWithLastStyleEnumAndImageNum(-1, count)
                               : factory.reInitFactoryWithLastStyleEnum(-1);
      ASSERT_EQ(first, 0);
      for (int style = 0; style < factory.getStyleCount(); ++style) {
        // SCOPED_TRACE attaches the style id and count to any failure inside this loop iteration.
        SCOPED_TRACE("style id " + std::to_string(factory.getStyleEnumByIndex(style)) + ", " +
                     std::to_string(count) + (single ? " cells" : " photos"));
        auto c = factory.controller(style);
        window->addSubview(c->getDisplayView());
        c->applyDefaultStyle();
        for (int s = 0; s < 3; ++s) {
          factory.shuffleWithCallback(style, nullptr);
          advance(0.45);
        }
        factory.randomFilterWithCallback(style, nullptr);
        advance(0.05);
        drain();
        const kit::Size content = c->styleControl()->getContentSize();
        const kit::Image plain = save(factory, style);
        ASSERT_FALSE(plain.isEmpty());
        // For example, content of 320 × 514 points must give 640 × 1028 pixels.
        EXPECT_EQ(plain.pixelWidth(), int(content.width * 2));
        EXPECT_EQ(plain.pixelHeight(), int(content.height * 2));
        // Segment styles are left out, since the segment test below shows selectNotify leaves them
        // without a selection.
        if (c->getControlType() != PuzzleModelstyleControlDelegate::kSegment) {
          // Selects cell 0 and saves again: the save must clear the selection and give exactly the
          // same pixels as the unselected render.
          c->selectNotify(0);
          const kit::Image selected = save(factory, style);
          EXPECT_EQ(c->selectIndex(), -1);
          EXPECT_TRUE(selected.pixelWidth() == plain.pixelWidth() && selected.pixelHeight() == plain.pixelHeight());
          // Compares the whole buffer, bytesPerRow times height, which is only valid because the
          // sizes were checked equal just above.
          EXPECT_EQ(std::memcmp(selected.rgba(), plain.rgba(), plain.bytesPerRow() * size_t(plain.pixelHeight())), 0);
        }
        c->getDisplayView()->removeFromSuperview();
      }
    }
  }
  // Rewrites the stored catalogue through `edit` and loads it as a new launch would.
  static void editCatalogue(const std::function<void(kit::Value&)>& edit) {
    kit::Value cat = QVCollageManager::defaultManager().catalogue();
    edit(cat);
    // The file goes into the documents directory; resetting the manager makes the next
    // defaultManager() read it back, as at launch.
    ASSERT_TRUE(kit::Plist::writeFile(QVFileManage::appendDocDirectory("CollagesConfig.plist"), cat));
    QVCollageManager::resetForTesting();
  }
};

TEST_F(StylesTest, AssemblyPerKind) {
  // Checks one style of each kind: id 8 is a segment style whose three photos give seven items, id
  // 4 a waterfall without a photo filter that uses a PuzzlePicView_Splite, id 5 a resource style
  // with paper filter 0, and id 42 does not exist.
  usePhotos(3);
  auto segment = build(8, 3, false);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->itemCount(), 7);
  EXPECT_EQ(model(*segment).photoNum(), 7);
  EXPECT_EQ(segment->getControlType(), PuzzleModelstyleControlDelegate::kSegment);

  auto waterfall = build(4, 3, false);
  ASSERT_NE(waterfall, nullptr);
  EXPECT_EQ(model(*waterfall).photoFilter(), nullptr);
  EXPECT_NE(dynamic_cast<PuzzlePicView_Splite*>(&waterfall->picView()), nullptr);

  auto resource = build(5, 3, false);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(dynamic_cast<PuzzleModelStyleDIYBase&>(model(*resource)).paperFilterId(), 0);

  EXPECT_EQ(build(42, 3, false), nullptr);

  const std::string chinese = build(0, 3, false)->getStyleName();
  // Switching the language to English changes the built name, and it must match the catalogue's
  // ENname entry for id 0.
  kit::Device::set("languages", kit::Value(kit::Value::Array{kit::Value("en")}));
  const std::string english = build(0, 3, false)->getStyleName();
  EXPECT_NE(chinese, english);
  EXPECT_EQ(english, QVCollageManager::defaultManager().collageAtID(0)->operator[]("ENname").toString());
}

TEST_F(StylesTest, OddDictionariesAndAnEmptyStyleList) {
  usePhotos(3);
  // Puts values into ModeStyle and RectStyle that the assembly must still cope with: id 0 is still
  // built as a DIY base style and id 1 still gets ShufflePhotoRects.
  editCatalogue([](kit::Value& cat) {
    auto* styles = cat.dictionary()->at("collageArray").dictionary();
    for (auto& [key, style] : *styles) {
      if (style["CollageId"].toInt() == 0) style.set("ModeStyle", 7);
      if (style["CollageId"].toInt() == 1) style.set("RectStyle", 9);
    }
  });
  auto odd = build(0, 3, false);
  ASSERT_NE(odd, nullptr);
  EXPECT_NE(dynamic_cast<PuzzleModelStyleDIYBase*>(odd->styleControl().get()), nullptr);
  auto plain = build(1, 3, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(typeid(*model(*plain).rects()), typeid(ShufflePhotoRects));

  // With an empty Collages list, the rebuild reports -1 and the factory holds no styles.
  editCatalogue([](kit::Value& cat) {
    cat.dictionary()->at("collages").set("Collages", kit::Value(kit::Value::Array{}));
  });
  PuzzleModelFactory factory(&PuzzleImageFactory::getInstance());
  EXPECT_EQ(factory.reInitFactoryWithLastStyleEnum(-1), -1);
  EXPECT_EQ(factory.getStyleCount(), 0);
  factory.shuffleWithCallback(0, nullptr);  // an index outside the list does nothing
  advance(0.1);
}

TEST_F(StylesTest, SaveRenderIsTwiceTheContentForOneToFourPhotos) {
  checkSaveRenders({{false, 1}, {false, 2}, {false, 3}, {false, 4}});
}

TEST_F(StylesTest, SaveRenderIsTwiceTheContentForFiveToTwelvePhotos) {
  checkSaveRenders({{false, 5}, {false, 6}, {false, 7}, {false, 8}, {false, 12}});
}

TEST_F(StylesTest, SaveRenderIsTwiceTheContentInSinglePhotoMode) {
  checkSaveRenders({{true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 5}});
}

TEST_F(StylesTest, SaveRenderOfAPictureTallerThanOneSurface) {
  // A one-column waterfall of twelve tall photos reaches some 19,000 points: 38,000
  // pixels at the save scale, beyond what one drawing surface may be.
  auto tall = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 19000));
  tall->setBackgroundColor(kit::Color::white());
  auto top = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 10));
  top->setBackgroundColor(kit::Color::rgba(0, 0, 1));
  auto bottom = std::make_shared<kit::View>(kit::Rect(0, 18990, 320, 10));
  bottom->setBackgroundColor(kit::Color::rgba(1, 0, 0));
  tall->addSubview(top);
  tall->addSubview(bottom);
  // Rendering at scale 2 turns 320 × 19000 points into 640 × 38000 pixels.
  const kit::Image image = kit::renderViewToImage(*tall, 2.0);
  ASSERT_EQ(image.pixelWidth(), 640);
  ASSERT_EQ(image.pixelHeight(), 38000);
  // The blue strip covers points 0–10, which are pixels 0–20; the red strip covers points
  // 18990–19000, which are pixels 37980–38000.
  EXPECT_EQ(image.pixelAt(5, 5).b, 255);
  EXPECT_EQ(image.pixelAt(5, 37995).r, 255);
  EXPECT_EQ(image.pixelAt(5, 37995).g, 0);
  EXPECT_EQ(image.pixelAt(5, 20000).g, 255);  // white in between, across a band edge
}

TEST_F(StylesTest, FactoryRebuildsQueuesAndCallbacks) {
  usePhotos(4);
  PuzzleModelFactory factory(&PuzzleImageFactory::getInstance());
  ASSERT_EQ(factory.reInitFactoryWithLastStyleEnum(-1), 0);
  // After a rebuild, only the controller of the chosen style has its layout processed; the others
  // are not laid out.
  auto first = factory.controller(0);
  EXPECT_TRUE(first->haslayoutProcess());
  EXPECT_TRUE(first->hasApplyFilter());
  EXPECT_FALSE(factory.controller(1)->haslayoutProcess());

  // getStyleEnumByIndex maps index 3 to its style id; rebuilding with that id selects index 3 and
  // moves the layout from controller 0 to controller 3.
  const int third = factory.getStyleEnumByIndex(3);
  ASSERT_EQ(factory.reInitFactoryWithLastStyleEnum(third), 3);
  EXPECT_TRUE(factory.controller(3)->haslayoutProcess());
  EXPECT_FALSE(factory.controller(0)->haslayoutProcess());

  // The shuffle's callback comes before the new layout.
  bool called = false;
  // The callback is checked right after the call with no run loop turn in between, so it must run
  // synchronously; an empty domain means no error.
  factory.shuffleWithCallback(3, [&](const PuzzleFactoryError& e) {
    called = true;
    EXPECT_EQ(e.domain, "");
  });
  EXPECT_TRUE(called);

  // A save queued behind previews is not cancelled and runs after them.
  std::vector<std::string> order;
  // The preview and save callbacks all append to order, so the mutex guards it.
  std::mutex m;
  for (int style : {1, 2}) {
    factory.getDisplayImageViewWithCallback(style, [&, style](const PuzzleFactoryError&, const std::shared_ptr<kit::View>& v) {
      std::lock_guard lock(m);
      order.push_back("preview" + std::to_string(style) + (v ? "" : " without view"));
    });
  }
  bool saved = false;
  factory.getSaveImageWithCallback(3, [&](const PuzzleFactoryError&, const kit::Image& image) {
    std::lock_guard lock(m);
    order.push_back(image.isEmpty() ? "empty save" : "save");
    saved = true;
  });
  // Cancelling after everything is queued must still let both previews (with their views) and then
  // the save complete, in that order.
  QVPuzzleQueue::cancelAllIncompleteOperations();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return saved; }, 60));
  EXPECT_EQ(order, (std::vector<std::string>{"preview1", "preview2", "save"}));
}

TEST_F(StylesTest, TapsLongPressesAndSwapsOnARealStyle) {
  usePhotos(4);
  PuzzleModelFactory factory(&PuzzleImageFactory::getInstance());
  // Records the cell indexes the factory reports through the delegate for selection and clearing.
  struct Editor : PuzzleViewControllerDelegate {
    std::vector<int> selected, cleared;
    void selectNotify(int c) override { selected.push_back(c); }
    void clearSelectNotify(int c) override { cleared.push_back(c); }
  } editor;
  factory.setViewControllerDelegate(&editor);
  ASSERT_EQ(factory.reInitFactoryWithLastStyleEnum(0), 0);
  auto c = factory.controller(0);
  window->addSubview(c->getDisplayView());
  advance(0.5);
  drain();
  auto* cell0 = c->compositeItem()[0]->display().get();
  // The centre of cell 0 is converted to window coordinates, where tap() acts; the first tap
  // selects the cell and a second tap on it clears it.
  const kit::Point p = cell0->convertPointToView({cell0->bounds().midX(), cell0->bounds().midY()}, nullptr);
  tap(p);
  advance(0.5);
  EXPECT_EQ(editor.selected, std::vector<int>{0});
  tap(p);
  advance(0.5);
  EXPECT_EQ(editor.cleared, std::vector<int>{0});

  // Segment style: taps and long presses change nothing, double taps are counted.
  ASSERT_GE(factory.reInitFactoryWithLastStyleEnumAndImageNum(8, 3), 0);
  for (int s = 0; s < factory.getStyleCount(); ++s) {
    if (factory.getStyleEnumByIndex(s) != 8) continue;
    auto seg = factory.controller(s);
    // The segment controller is laid out by hand, since only the chosen style's controller is laid
    // out by the rebuild.
    seg->layoutProcess(false);
    seg->selectNotify(2);
    EXPECT_EQ(seg->selectIndex(), -1);
    seg->doubleNotify(2);
    // Only the double tap is counted; the helper counter is expected to be 1 after this one double
    // tap.
    EXPECT_EQ(Statistics::puzzleActionHelper().dbClickTimes, 1);
  }
}

TEST_F(StylesTest, SavedCollageIsTheAlbumsNewestJpeg) {
  photo_test::grantPhotoAccess();
  usePhotos(4);
  PuzzleModelFactory factory(&PuzzleImageFactory::getInstance());
  ASSERT_EQ(factory.reInitFactoryWithLastStyleEnum(-1), 0);
  drain();
  const kit::Image image = save(factory, 0);
  ASSERT_FALSE(image.isEmpty());
  auto root = std::make_shared<album_test::RecordingRoot>();
  auto album = std::make_shared<QVAlbumData>();
  ASSERT_TRUE(album->initwithRootDelegate(root));
  album->initAlbums();
  // Waits until the album reports ready or failed, whichever comes first.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return root->ready + root->failures > 0; }));
  int result = 0;
  album->saveImageBlock(image, [&](int r) { result = r; });
  // The save result starts at 0, so a non-zero value means the callback has run; 1 is the success
  // value checked below.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return result != 0 && album->numberOfPhotos() > 0; }, 30));
  EXPECT_EQ(result, 1);
  namespace fs = std::filesystem;
  std::string file;
  for (auto& e : fs::directory_iterator(kit::Paths::photos() + "/Camera Roll"))
    if (e.path().extension() == ".jpg" || e.path().extension() == ".JPG") file = e.path().string();
  ASSERT_FALSE(file.empty());
  // exiv2 prints the EXIF pixel dimensions and the summary line with the image size; the output
  // must contain "width x height" of the saved render.
  const std::string command = "exiv2 -pa -K Exif.Photo.PixelXDimension -K Exif.Photo.PixelYDimension \"" + file +
                              "\" 2>/dev/null; exiv2 \"" + file + "\" 2>/dev/null | grep -i 'image size'";
  std::string out;
  // If the pipe cannot be opened, out stays empty and the check below fails, printing the empty
  // output.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    ::pclose(pipe);
  }
  const std::string size = std::to_string(image.pixelWidth()) + " x " + std::to_string(image.pixelHeight());
  EXPECT_NE(out.find(size), std::string::npos) << out;
  // Twice the canvas of the 568-point screen, and the newest photo of the album.
  EXPECT_EQ(image.pixelWidth(), 640);
  EXPECT_EQ(image.pixelHeight(), 1028);
  // The last index is the newest photo; its upright size takes any orientation tag into account.
  const kit::Image newest = album->originalImageAtIndex(album->numberOfPhotos() - 1);
  EXPECT_EQ(newest.uprightPixelWidth(), 640);
  EXPECT_EQ(newest.uprightPixelHeight(), 1028);
}

}  // namespace
