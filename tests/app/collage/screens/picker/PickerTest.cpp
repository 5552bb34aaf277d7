// The collage photo picker over a temporary photo library: opened by the viewer's
// collage button for a new collage, and by an editor stand-in for adding photos, with
// real taps on the manual clock.
#include <future>

#include "app/album/QVAlbumPickerController.h"
#include "app/album/QVThumbView.h"
#include "app/base/QVFileManage.h"
#include "app/base/Recorder.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/screens/QVAlbumPickerSelectController.h"
#include "app/collage/screens/ThumbsViewSelectController.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVViewController.h"
#include "platform/foundation/Files.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Renderer.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"

using namespace album_test;

namespace {

// What the open collage editor hears from the picker in add mode.
class EditorStandIn : public QVViewController, public ThumbsViewSelectDelegate {
 public:
  std::vector<std::vector<SelectImagePtr>> handed;
  std::vector<bool> handedLoaded;  // every image of that hand-over had loaded
  int backNotices = 0;
  void addImageArray(const std::vector<SelectImagePtr>& images) override {
    handed.push_back(images);
    bool loaded = true;
    for (auto& pick : images) loaded = loaded && !pick->image().isEmpty();
    handedLoaded.push_back(loaded);
  }
  void backNotify() override { ++backNotices; }
  void updateSkin() override {}
};

class PickerTest : public AlbumTest {
 protected:
  void SetUp() override {
    AlbumTest::SetUp();
    window->insertSubview(QVSkinFactory::getBackgroundView(), 0);
    useMachine("Mystery1,1");  // a collage of at most 8 photos
    navigator->collagePicker = [](QVPhotoBaseController& viewer) { ThumbsViewSelectController::openFromViewer(viewer); };
    navigator->collageEditor =
        [this](const std::shared_ptr<QVRootControllerDelegate>& r, const std::shared_ptr<QVPhotoDataDelegate>& data,
               const std::shared_ptr<QVPhotoBaseController>& viewer, const std::vector<SelectImagePtr>& picks) {
          Opened opened{r, data, viewer, picks, true};
          for (auto& pick : picks) opened.allLoaded = opened.allLoaded && !pick->image().isEmpty();
          opens.push_back(opened);
          // As the editor does when it is made: its task queue exists from now on.
          QVPuzzleQueue::Init();
          editor = std::make_shared<EditorStandIn>();
          return editor;
        };
  }
  void TearDown() override {
    QVPuzzleQueue::Destroy();
    opens.clear();
    editor.reset();
    QVCollageManager::resetForTesting();
    AlbumTest::TearDown();
  }
  // A launch on another device model (a stored catalogue keeps the model it was made on).
  static void useMachine(const char* machine) {
    kit::Device::set("machineName", kit::Value(machine));
    QVFileManage::removeFile(QVFileManage::appendDocDirectory("CollagesConfig.plist"));
    QVCollageManager::resetForTesting();
  }

  // A photo of `width` x `height` written by this program, now the album's newest.
  void writePhoto(int width, int height, int i = 0) {
    kit::Image photo = samplePhoto(i, std::max(width, height), height > width).resized(width, height, kit::ResizeFilter::Area);
    ASSERT_FALSE(photo_test::writeData(*kit::PhotoLibrary::create(), orientedJPEG(photo, kit::ImageOrientation::Up))
                     .error);
  }

  // The viewer's collage button on the viewer's current photo; the picker once its grid
  // is up.
  ThumbsViewSelectController* pressCollageButton(QVPhotoBaseController& viewer) {
    viewer.disableIgnore();
    viewer.btnPuzzlePressed();
    advanceAndSettle(1.0);
    return topPicker();
  }
  ThumbsViewSelectController* topPicker() {
    return dynamic_cast<ThumbsViewSelectController*>(root->navigation->topViewController());
  }
  // The picker of the add mode, as the editor's add button opens it: under its album list.
  std::shared_ptr<ThumbsViewSelectController> openAddMode(const std::shared_ptr<EditorStandIn>& host, int most) {
    auto picker = ThumbsViewSelectController::openForAdding(host, root, album, {}, most,
                                                            ThumbsViewSelectController::keyWindowPicture());
    advanceAndSettle(1.0);
    return picker;
  }
  QVAlbumPickerSelectController* topList() {
    return dynamic_cast<QVAlbumPickerSelectController*>(root->navigation->topViewController());
  }
  void tapTile(QVAlbumPickerController& list, const std::string& name) {
    for (auto* tile : list.tiles())
      if (tile->nameLabel()->text() == name) {
        tapAt(tile->convertRectToView(tile->bounds(), nullptr).center(), 0.6);
        return;
      }
    ADD_FAILURE() << "no album " << name;
  }
  QVThumbView* cell(ThumbsViewSelectController& picker, int index) {
    picker.grid()->layoutIfNeeded();
    for (auto& v : picker.grid()->subviews())
      if (auto* c = dynamic_cast<QVThumbView*>(v.get()); c && c->tag() == index) return c;
    return nullptr;
  }
  void tapCell(ThumbsViewSelectController& picker, int index) {
    QVThumbView* c = cell(picker, index);
    ASSERT_TRUE(c) << index;
    tapAt(c->convertRectToView(c->bounds(), nullptr).center(), 0.1);
  }
  void tapButton(kit::View* button, double gap = 0.1) {
    tapAt(button->convertRectToView(button->bounds(), nullptr).center(), gap);
  }
  static std::string tipText(ThumbsViewSelectController& picker) {
    return picker.guideTip() ? picker.guideTip()->description() : std::string();
  }

  struct Opened {
    std::shared_ptr<QVRootControllerDelegate> root;
    std::shared_ptr<QVPhotoDataDelegate> dataSource;
    std::shared_ptr<QVPhotoBaseController> viewer;
    std::vector<SelectImagePtr> picks;
    bool allLoaded;
  };
  std::vector<Opened> opens;
  std::shared_ptr<EditorStandIn> editor;
};

}  // namespace

TEST_F(PickerTest, NewCollageRefusesExtremeShapesAndNeedsAPick) {
  writePhoto(400, 300, 0);   // 0: an ordinary photo
  writePhoto(150, 1000, 1);  // 1: too tall (6.7)
  writePhoto(1000, 150, 2);  // 2: a panorama (0.15), shown in the viewer
  startAlbum();
  auto viewer = openRootViewer();
  ASSERT_EQ(viewer->currentIndex(), 2);

  ThumbsViewSelectController* picker = pressCollageButton(*viewer);
  ASSERT_TRUE(picker);
  EXPECT_EQ(Statistics::instance().getStatRecorderByID(63)->count, 1);
  EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults("app_puzzleTips"));
  EXPECT_EQ(picker->titleText(), "选择照片");
  EXPECT_EQ(picker->leftButton()->labelText(), "取消");
  EXPECT_EQ(picker->maxPhotoNum(), 8);
  EXPECT_TRUE(picker->selection().empty());
  EXPECT_FALSE(picker->puzzleButton()->isEnabled());
  EXPECT_EQ(tipText(*picker), "照片比例超出限制");
  EXPECT_FALSE(picker->indicator()->isAnimating());

  tapCell(*picker, 1);  // too tall: refused, unticked
  EXPECT_TRUE(picker->selection().empty());
  EXPECT_FALSE(cell(*picker, 1)->thumbSelected());
  tapCell(*picker, 0);
  ASSERT_EQ(picker->selection().size(), 1u);
  EXPECT_TRUE(cell(*picker, 0)->thumbSelected());
  EXPECT_TRUE(picker->isSelected(0));
  EXPECT_FALSE(picker->isSelected(2));
  EXPECT_TRUE(picker->puzzleButton()->isEnabled());
  EXPECT_EQ(picker->selection()[0]->imageUrl(), album->imageURLsAtIndex(0)[picker->selection()[0]->imageUrlKey()].toString());

  // Unticking the last pick disables "拼图" again; a tap on it then does nothing.
  tapCell(*picker, 0);
  EXPECT_TRUE(picker->selection().empty());
  EXPECT_FALSE(picker->puzzleButton()->isEnabled());
  picker->gotoPuzzle();
  advanceAndSettle(0.5);
  EXPECT_TRUE(opens.empty());

  // No editor can be made: the page comes back to life instead of spinning for good.
  tapCell(*picker, 0);
  navigator->collageEditor = nullptr;
  tapButton(picker->puzzleButton());
  advanceAndSettle(0.5);
  EXPECT_EQ(topPicker(), picker);
  EXPECT_FALSE(picker->indicator()->isAnimating());
  EXPECT_TRUE(picker->view()->isUserInteractionEnabled());

  // "取消" flips back to the viewer; the picks go with the page.
  std::weak_ptr<kit::ViewController> gone = picker->weak_from_this();
  tapButton(picker->leftButton(), 1.0);
  EXPECT_EQ(root->navigation->topViewController(), root.get());
  settle();
  EXPECT_TRUE(gone.expired());
}

TEST_F(PickerTest, AtTheLimitAFurtherTapShowsTheDevicesMost) {
  for (int i = 0; i < 13; ++i) writePhoto(400, 300, i);
  startAlbum();
  auto viewer = openRootViewer();
  const std::pair<const char*, int> cases[] = {{"Mystery1,1", 8}, {"iPhone3,1", 12}};
  for (auto [machine, most] : cases) {
    SCOPED_TRACE(machine);
    useMachine(machine);
    ThumbsViewSelectController* picker = pressCollageButton(*viewer);
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->maxPhotoNum(), most);
    for (int i = 0; i < most - 1; ++i) tapCell(*picker, i);  // the newest was picked at the start
    ASSERT_EQ(int(picker->selection().size()), most);
    tapCell(*picker, most - 1);
    EXPECT_EQ(int(picker->selection().size()), most);
    EXPECT_FALSE(cell(*picker, most - 1)->thumbSelected());
    EXPECT_EQ(tipText(*picker), "最多选择" + std::to_string(most) + "张图片");
    root->navigation->popToRootViewControllerAnimated(false);
    advanceAndSettle(0.1);
  }
}

TEST_F(PickerTest, SinglePhotoTipOnlyForANewCollageUntilTheEditorHasShownOne) {
  writePhoto(400, 300, 0);
  writePhoto(300, 400, 1);
  startAlbum();
  auto viewer = openRootViewer();
  ThumbsViewSelectController* picker = pressCollageButton(*viewer);
  ASSERT_TRUE(picker);
  EXPECT_EQ(tipText(*picker), "单张也可以拼图哦，亲！");
  advanceAndSettle(2.1);  // the tip goes by itself
  EXPECT_FALSE(picker->guideTip());
  tapCell(*picker, 0);  // two picks: no tip
  EXPECT_FALSE(picker->guideTip());
  root->navigation->popToRootViewControllerAnimated(false);

  // Once a single-photo collage was opened, the editor sets the setting.
  QVSettingManager::setUserDefaultsWithBOOLValue("app_singelPuzzleTips", true);
  picker = pressCollageButton(*viewer);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->selection().size(), 1u);
  EXPECT_FALSE(picker->guideTip());
  root->navigation->popToRootViewControllerAnimated(false);

  // Adding one photo to an open collage never shows it.
  QVSettingManager::setUserDefaultsWithBOOLValue("app_singelPuzzleTips", false);
  auto host = std::make_shared<EditorStandIn>();
  root->navigation->pushViewController(host, false);
  auto adding = openAddMode(host, 7);
  ASSERT_TRUE(topList());
  tapTile(*topList(), "Camera Roll");
  ASSERT_EQ(topPicker(), adding.get());
  tapCell(*adding, 1);
  EXPECT_EQ(adding->selection().size(), 1u);
  EXPECT_FALSE(adding->guideTip());
}

TEST_F(PickerTest, AddModeHandsPicksBackAndSwitchingAlbumsDropsThem) {
  for (int i = 0; i < 4; ++i) writePhoto(400, 300, i);
  dropIn("Trip", "a.jpg", orientedJPEG(samplePhoto(5, 400, false), kit::ImageOrientation::Up));
  dropIn("Trip", "b.jpg", orientedJPEG(samplePhoto(6, 400, true), kit::ImageOrientation::Up));
  startAlbum();
  auto host = std::make_shared<EditorStandIn>();
  root->navigation->pushViewController(host, false);

  auto picker = openAddMode(host, 6);
  QVAlbumPickerSelectController* list = topList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->backButton()->labelText(), "返回");
  tapTile(*list, "Trip");
  ASSERT_EQ(topPicker(), picker.get());
  EXPECT_EQ(picker->titleText(), "Trip");
  EXPECT_EQ(picker->leftButton()->labelText(), "返回");
  tapCell(*picker, 0);
  EXPECT_EQ(picker->selection().size(), 1u);

  // "返回" goes back to the album list; another album starts with nothing picked.
  tapButton(picker->leftButton(), 0.6);
  ASSERT_TRUE(topList());
  EXPECT_TRUE(picker->selection().empty());
  tapTile(*topList(), "Camera Roll");
  ASSERT_EQ(topPicker(), picker.get());
  EXPECT_EQ(picker->titleText(), "Camera Roll");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(cell(*picker, i)->thumbSelected()) << i;
  tapCell(*picker, 3);
  tapCell(*picker, 1);
  ASSERT_EQ(picker->selection().size(), 2u);

  tapButton(picker->puzzleButton());
  settle();
  advanceAndSettle(0.5);
  ASSERT_EQ(host->handed.size(), 1u);
  ASSERT_EQ(host->handed[0].size(), 2u);
  EXPECT_TRUE(host->handedLoaded[0]);
  EXPECT_EQ(host->handed[0][0]->imageUrl(), album->imageURLsAtIndex(3)[host->handed[0][0]->imageUrlKey()].toString());
  EXPECT_EQ(host->backNotices, 1);
  EXPECT_EQ(root->navigation->topViewController(), host.get());

  // Unticked down to nothing, "拼图" still answers, with an empty list.
  picker = openAddMode(host, 4);
  tapTile(*topList(), "Camera Roll");
  tapCell(*picker, 0);
  tapCell(*picker, 0);
  EXPECT_TRUE(picker->puzzleButton()->isEnabled());
  tapButton(picker->puzzleButton());
  settle();
  advanceAndSettle(0.5);
  ASSERT_EQ(host->handed.size(), 2u);
  EXPECT_TRUE(host->handed[1].empty());
  EXPECT_EQ(host->backNotices, 2);

  // The list's "返回" closes list and picker alike, back to the editor.
  openAddMode(host, 4);
  ASSERT_TRUE(topList());
  tapButton(topList()->backButton(), 0.6);
  EXPECT_EQ(root->navigation->topViewController(), host.get());
  EXPECT_EQ(host->backNotices, 3);
  EXPECT_EQ(host->handed.size(), 2u);
}

TEST_F(PickerTest, APickedPhotoDeletedFromTheLibraryLosesItsTick) {
  for (int i = 0; i < 3; ++i) writePhoto(400, 300, i);
  startAlbum();
  auto viewer = openRootViewer();
  ThumbsViewSelectController* picker = pressCollageButton(*viewer);
  ASSERT_TRUE(picker);
  tapCell(*picker, 0);
  tapCell(*picker, 1);
  ASSERT_EQ(picker->selection().size(), 3u);
  std::string kept = picker->selection()[0]->imageUrl();  // the newest, picked first

  root->onChanged = [picker] { picker->ablumLibraryChanged(); };
  ASSERT_TRUE(album->isEditable(0));
  album->deletePhotoBlock(0, [](int) {});
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return root->changed > 0; }));
  advanceAndSettle(0.1);
  settle();
  ASSERT_EQ(picker->selection().size(), 2u);
  EXPECT_EQ(picker->selection()[0]->imageUrl(), kept);
  EXPECT_EQ(picker->grid()->countLabel()->text(), "2 张照片");
  EXPECT_TRUE(cell(*picker, 0)->thumbSelected());  // the old photo 1
  EXPECT_TRUE(cell(*picker, 1)->thumbSelected());  // the newest
  EXPECT_TRUE(picker->puzzleButton()->isEnabled());
  root->onChanged = nullptr;
}

TEST_F(PickerTest, TheEditorIsPushedOnlyOnceEveryPickHasLoaded) {
  for (int i = 0; i < 3; ++i) writePhoto(400, 300, i);
  startAlbum();
  auto viewer = openRootViewer();
  // Hold the resource queue, as a slow library would.
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> open = gate->get_future().share();
  ResourceLoaderQueue::AddTask([open] { open.wait(); });

  viewer->btnPuzzlePressed();
  advance(1.0);
  ThumbsViewSelectController* picker = topPicker();
  ASSERT_TRUE(picker);
  tapCell(*picker, 0);
  ASSERT_EQ(picker->selection().size(), 2u);
  tapButton(picker->puzzleButton(), 1.0);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(opens.empty());
  EXPECT_EQ(topPicker(), picker);
  EXPECT_TRUE(picker->indicator()->isAnimating());
  EXPECT_FALSE(picker->view()->isUserInteractionEnabled());

  gate->set_value();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return editor && root->navigation->topViewController() == editor.get(); }));
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_TRUE(opens[0].allLoaded);
  ASSERT_EQ(opens[0].picks.size(), 2u);
  EXPECT_EQ(opens[0].picks[0]->imageUrl(), album->imageURLsAtIndex(2)[opens[0].picks[0]->imageUrlKey()].toString());
  EXPECT_EQ(opens[0].dataSource, album);
  EXPECT_EQ(opens[0].viewer, viewer);
  EXPECT_EQ(opens[0].root, root);
  // The picker left the stack; the editor sits right above the root.
  ASSERT_EQ(root->navigation->viewControllers().size(), 2u);
  advanceAndSettle(0.5);
}

TEST_F(PickerTest, ScreenshotsInBothSkins) {
  for (int i = 0; i < 8; ++i) writePhoto(400, 300, i);
  writePhoto(1000, 150, 8);
  dropIn("Trip", "a.jpg", orientedJPEG(samplePhoto(5, 400, false), kit::ImageOrientation::Up));
  startAlbum();
  auto viewer = openRootViewer();
  viewer->reloadWithIndex(6);
  for (int mode : {0, 1}) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    auto shoot = [&](const std::string& name) {
      window->layoutIfNeeded();
      kit::Image shot = kit::screenshot(2);
      ASSERT_EQ(shot.pixelWidth(), 640);
      EXPECT_TRUE(kit::writeFileAtomic("collage_" + name + "_" + std::to_string(mode) + ".png", kit::encodePNG(shot)));
    };
    // A new collage: picks ticked, and the tip of a refused panorama.
    ThumbsViewSelectController* picker = pressCollageButton(*viewer);
    ASSERT_TRUE(picker);
    tapCell(*picker, 2);
    tapCell(*picker, 4);
    tapCell(*picker, 8);
    advanceAndSettle(0.8);  // the check marks have grown in
    ASSERT_EQ(picker->selection().size(), 3u);
    for (int i : {2, 4, 6}) EXPECT_TRUE(cell(*picker, i)->thumbSelected()) << i;
    // One cell per photo: a stale one stacked under a fresh one would hide the tick.
    int cells = 0;
    for (auto& v : picker->grid()->subviews()) cells += dynamic_cast<QVThumbView*>(v.get()) != nullptr;
    EXPECT_EQ(cells, 9);
    ASSERT_EQ(tipText(*picker), "照片比例超出限制");
    shoot("picker");
    root->navigation->popToRootViewControllerAnimated(false);

    // The album list of the add mode.
    auto host = std::make_shared<EditorStandIn>();
    root->navigation->pushViewController(host, false);
    openAddMode(host, 5);
    ASSERT_TRUE(topList());
    shoot("picker_albums");
    root->navigation->popToRootViewControllerAnimated(false);
    advanceAndSettle(0.1);
  }
}
