// The collage editor driven as a user would: the chooser it opens on, choosing styles,
// the add/delete button in single- and multi-photo collages, guides and hints, adding
// through the picker's hand-over, saving into the photo library and cancelling.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/base/QVFileManage.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/foundation/Plist.h"
#include "platform/ui/ActivityIndicator.h"
#include "tests/app/collage/screens/CollageScreenFixture.h"

using namespace collage_screen_test;

namespace {

class CollageEditorTest : public CollageScreenTest {
 protected:
  // Guides already offered twice: a style choice goes straight to the hints.
  static void guidesSeen() {
    // Tests that press toolbar buttons right after chooseStyle call this first: with counters
    // below 2 a guide would show, and while a guide shows the toolbar takes no touches (see
    // GuidesFollowTheStyleAndShowTwice).
    QVSettingManager::setUserDefaultsWithIntValue("app_puzzleLongPressGuide", 2);
    QVSettingManager::setUserDefaultsWithIntValue("app_puzzleDoubleClickGuide", 2);
  }
  static std::string guideName(QVImageView* guide) {
    // Gives "" both for no guide and for a guide with no image name, so one EXPECT_EQ against ""
    // covers the case where no guide is due.
    return guide && guide->name() ? *guide->name() : std::string();
  }
};

// Opening with three photos lands on the chooser at index 0; a lastStyleEnum of -1 means no style
// has been chosen yet.
TEST_F(CollageEditorTest, OpensOnTheChooserWithEveryPreview) {
  DIYViewController& e = openEditor(3);
  EXPECT_TRUE(e.isShowSelectView());
  EXPECT_EQ(e.styleIndex(), 0);
  EXPECT_EQ(e.lastStyleEnum(), -1);
  EXPECT_TRUE(QVCollageManager::defaultManager().isEditorOpen());
  PuzzleStyleSelectView& chooser = *e.selectView();
  EXPECT_TRUE(chooser.transform().isIdentity());
  // Every page must already hold a loaded preview, since openEditor has let the preview tasks
  // finish.
  ASSERT_EQ(chooser.pageCount(), 8);
  for (int i = 0; i < chooser.pageCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(chooser.page(i)->isLoading());
    EXPECT_NE(chooser.page(i)->displayView(), nullptr);
  }
  // Only the style button and cancel act.
  QVPuzzleToolbar& bar = *e.toolbar();
  EXPECT_FALSE(bar.btnOk()->isEnabled());
  EXPECT_FALSE(bar.btnShuffle()->isEnabled());
  EXPECT_FALSE(bar.btnFilter()->isEnabled());
  EXPECT_TRUE(bar.btnStyle()->isEnabled());
  EXPECT_TRUE(bar.styleButtonHighlight());
  EXPECT_TRUE(e.compareDelete()->isHidden());
  // The collage area takes no touches while the chooser covers it.
  EXPECT_FALSE(e.showView()->isUserInteractionEnabled());

  chooseStyle(indexOfStyle(1));
  EXPECT_FALSE(e.isShowSelectView());
  EXPECT_EQ(e.lastStyleEnum(), 1);
  // Choosing moves the chooser down by 568, the height of the tall screen, instead of removing it.
  EXPECT_EQ(chooser.transform(), kit::AffineTransform::translation(0, 568));
  EXPECT_EQ(e.displayView()->superview(), e.showView());
  // The chosen preview moves into showView with an identity transform, so the page's scaled
  // transform is dropped.
  EXPECT_TRUE(e.displayView()->transform().isIdentity());
  EXPECT_TRUE(bar.btnOk()->isEnabled());
  EXPECT_TRUE(bar.btnShuffle()->isEnabled());
  EXPECT_FALSE(bar.styleButtonHighlight());
  // Once the chooser is hidden, each page gives up its preview view.
  for (int i = 0; i < chooser.pageCount(); ++i) EXPECT_EQ(chooser.page(i)->displayView(), nullptr);
}

TEST_F(CollageEditorTest, StyleButtonDoesNothingWhileTheCurrentPreviewLoads) {
  // The editor is built by hand rather than through openEditor, so its previews can be held behind
  // the gate before they load.
  editor = std::make_shared<DIYViewController>(root, album, viewer, picks(3));
  root->navigation->pushViewController(editor, false);
  QueueGate gate;  // previews wait behind it
  // 0.25 s shows the chooser while page 0 is still waiting for its preview.
  advance(0.25);
  ASSERT_TRUE(editor->isShowSelectView());
  ASSERT_TRUE(editor->selectView()->page(0)->isLoading());
  press(editor->toolbar()->btnStyle());
  advance(0.5);
  EXPECT_TRUE(editor->isShowSelectView());
  EXPECT_EQ(editor->lastStyleEnum(), -1);
  gate.release();
  drain();
  // After the gate is released and the queue is drained, the same press picks the current page,
  // style 0.
  press(editor->toolbar()->btnStyle());
  advance(0.5);
  EXPECT_FALSE(editor->isShowSelectView());
  EXPECT_EQ(editor->lastStyleEnum(), 0);
  // Both presses are counted, including the one that was ignored.
  EXPECT_EQ(Statistics::puzzleActionHelper().styleTimes, 2);
}

TEST_F(CollageEditorTest, SinglePhotoCollageLosesCellsDownToOne) {
  DIYViewController& e = openEditor(1);
  EXPECT_TRUE(e.sigelModel());
  EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults("app_singelPuzzleTips"));
  // In single-photo mode the first page is style 8.
  EXPECT_EQ(e.puzzlefactory()->getStyleEnumByIndex(0), 8);
  EXPECT_EQ(cellCount(), 7) << "the segment style always has seven";
  chooseStyle(indexOfStyle(0));
  outlastGuide();
  // Style 0 lays out five cells from one photo, which is why the loop below can delete four times.
  EXPECT_EQ(cellCount(), 5);
  EXPECT_FALSE(e.showAddBUtton());
  EXPECT_FALSE(buttonShown());
  // Each pass deletes one cell: 5→4, 4→3, 3→2, 2→1. The style stays 0 and the selection resets to
  // -1. This gives deleteTimes 4 at the end.
  for (int cells = 5; cells > 1; --cells) {
    SCOPED_TRACE(cells);
    selectCell(0);
    ASSERT_TRUE(buttonShown());
    // With a cell selected, the same button shows the remove picture in place of the add picture.
    EXPECT_EQ(e.compareDelete()->normalName(), std::optional<std::string>("puzzle_removephoto.png"));
    press(e.compareDelete());
    drain();
    EXPECT_EQ(cellCount(), cells - 1);
    EXPECT_EQ(e.lastStyleEnum(), 0);
    EXPECT_EQ(e.selectIndex(), -1);
    EXPECT_FALSE(buttonShown());
  }
  selectCell(0);
  EXPECT_EQ(e.selectIndex(), 0);
  // Selecting still works (selectIndex 0), but the button no longer appears.
  EXPECT_FALSE(buttonShown()) << "the last cell cannot go";
  EXPECT_EQ(Statistics::puzzleActionHelper().deleteTimes, 4);
}

// With two photos the button starts as "add". After one deletion there is one image, yet
// sigelModel stays false, unlike opening with one photo.
TEST_F(CollageEditorTest, TwoPhotosOneDeletedKeepsAddAndHidesDelete) {
  DIYViewController& e = openEditor(2);
  chooseStyle(indexOfStyle(1));
  outlastGuide();
  EXPECT_TRUE(buttonShown());
  EXPECT_EQ(e.compareDelete()->normalName(), std::optional<std::string>("puzzle_addphoto.png"));
  selectCell(1);
  press(e.compareDelete());
  drain();
  EXPECT_EQ(PuzzleImageFactory::getInstance().getImageCount(), 1);
  EXPECT_FALSE(e.sigelModel());
  EXPECT_TRUE(buttonShown()) << "add shows";
  EXPECT_EQ(e.compareDelete()->normalName(), std::optional<std::string>("puzzle_addphoto.png"));
  selectCell(0);
  EXPECT_FALSE(buttonShown()) << "the one photo cannot be deleted";
}

TEST_F(CollageEditorTest, FullCollageHidesAddUntilACellIsSelected) {
  struct Case {
    const char* machine;
    int most;
  };
  // One case per photo limit: 8 on iPod4,1 and 12 on iPhone3,1. The editor is closed at the end of
  // each case because useMachine changes the limit.
  for (const Case c : {Case{"iPod4,1", 8}, Case{"iPhone3,1", 12}}) {
    SCOPED_TRACE(c.machine);
    useMachine(c.machine);
    DIYViewController& e = openEditor(c.most);
    chooseStyle(indexOfStyle(0));
    outlastGuide();
    EXPECT_FALSE(e.showAddBUtton());
    EXPECT_FALSE(buttonShown());
    selectCell(2);
    EXPECT_TRUE(buttonShown());
    closeEditor();
  }
}

// Long-press guides come with styles 0, 1, 2, 4 and 7, and double-tap guides with 3, 5 and 6.
// Style 8 has no guide and is only reached with one photo.
TEST_F(CollageEditorTest, GuidesFollowTheStyleAndShowTwice) {
  struct Case {
    int styleId;
    const char* guide;  // nullptr: none
  };
  const Case cases[] = {{0, "puzzle_long_press_cn.png"},   {1, "puzzle_long_press_cn.png"},
                        {2, "puzzle_long_press_cn.png"},   {4, "puzzle_long_press_cn.png"},
                        {7, "puzzle_long_press_cn.png"},   {3, "puzzle_double_click_cn.png"},
                        {5, "puzzle_double_click_cn.png"}, {6, "puzzle_double_click_cn.png"},
                        {8, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.styleId);
    // The counters are reset for each style so that its choices 1 and 2 show the guide and choice
    // 3 does not.
    QVSettingManager::setUserDefaultsWithIntValue("app_puzzleLongPressGuide", 0);
    QVSettingManager::setUserDefaultsWithIntValue("app_puzzleDoubleClickGuide", 0);
    openEditor(c.styleId == 8 ? 1 : 3);
    for (int choice = 1; choice <= 3; ++choice) {
      SCOPED_TRACE(choice);
      chooseStyle(indexOfStyle(c.styleId));
      const bool due = c.guide && choice <= 2;
      EXPECT_EQ(guideName(editor->guide()), due ? c.guide : "");
      if (due) {
        // The guide is centred on the collage area and locks the toolbar until it times out.
        EXPECT_EQ(editor->guide()->center(), editor->showView()->center());
        EXPECT_FALSE(editor->toolbar()->isUserInteractionEnabled());
        outlastGuide();
        EXPECT_EQ(editor->guide(), nullptr);
        EXPECT_TRUE(editor->toolbar()->isUserInteractionEnabled());
      }
      EXPECT_NE(editor->shuffleTips(), nullptr) << "the hints follow";
    }
    closeEditor();
  }
}

// While a guide shows, a tap on it, a tap on a photo beside it and a press of the save
// tick all do the same: nothing. The guide keeps its time; then the same touches act.
TEST_F(CollageEditorTest, TouchesWhileAGuideShowsChangeNothing) {
  for (int styleId : {0, 3}) {  // the long-press guide, the double-tap guide
    SCOPED_TRACE(styleId);
    QVSettingManager::setUserDefaultsWithIntValue("app_puzzleLongPressGuide", 0);
    QVSettingManager::setUserDefaultsWithIntValue("app_puzzleDoubleClickGuide", 0);
    DIYViewController& e = openEditor(3);
    chooseStyle(indexOfStyle(styleId));
    // Both counters are at 0, so the first choice shows the guide.
    ASSERT_NE(e.guide(), nullptr);
    QVImageView& guide = *e.guide();
    // Passing nullptr gives window coordinates, the same space tapAt takes.
    const kit::Point onGuide = guide.convertPointToView(guide.bounds().center(), nullptr);
    // The middle of a photo away from the guide and the add button (some styles lay
    // their photos out at random).
    const kit::Rect guideRect = guide.convertRectToView(guide.bounds(), nullptr);
    const kit::Rect addRect = e.compareDelete()->convertRectToView(e.compareDelete()->bounds(), nullptr);
    std::optional<kit::Point> beside;
    auto layout = e.puzzlefactory()->controller(e.styleIndex());
    for (const auto& cell : layout->compositeItem()) {
      const kit::View& photo = *cell->display();
      const kit::Point middle = photo.convertPointToView(photo.bounds().center(), nullptr);
      // Keeps the last cell whose middle is clear of both the guide and the add button; the ASSERT
      // below needs at least one.
      if (!guideRect.contains(middle) && !addRect.contains(middle)) beside = middle;
    }
    ASSERT_TRUE(beside);
    QVButton& tick = *e.toolbar()->btnOk();
    const kit::Point onTick = tick.convertPointToView(tick.bounds().center(), nullptr);
    for (kit::Point p : {onGuide, *beside, onTick}) {
      tapAt(p, 0.4);  // past the double-tap wait
      // No selection, no save started, and the very same guide object still showing.
      EXPECT_EQ(e.selectIndex(), -1);
      EXPECT_FALSE(e.isSaving());
      EXPECT_EQ(e.guide(), &guide);
    }
    outlastGuide();
    EXPECT_EQ(e.guide(), nullptr);
    // Once the guide is gone, the same tap on the photo selects it.
    tapAt(*beside, 0.4);
    EXPECT_NE(e.selectIndex(), -1);
    closeEditor();
  }
}

// The waterfall style (4) turns the filter button off and gives no filter hint, but it keeps the
// shuffle hint.
TEST_F(CollageEditorTest, WaterfallHasNoFilterButtonNorFilterHint) {
  guidesSeen();
  DIYViewController& e = openEditor(3);
  chooseStyle(indexOfStyle(4));
  EXPECT_FALSE(e.toolbar()->btnFilter()->isEnabled());
  EXPECT_EQ(e.filterTips(), nullptr);
  ASSERT_NE(e.shuffleTips(), nullptr);
  EXPECT_EQ(e.shuffleTips()->label()->text(), "换布局");
  chooseStyle(indexOfStyle(0));
  // Going back to style 0 turns the filter button and its hint back on.
  EXPECT_TRUE(e.toolbar()->btnFilter()->isEnabled());
  ASSERT_NE(e.filterTips(), nullptr);
  EXPECT_EQ(e.filterTips()->label()->text(), "滤镜开关");
  // Using a button ends its hint for good.
  press(e.toolbar()->btnShuffle());
  press(e.toolbar()->btnFilter());
  advance(0.1);
  drain();
  EXPECT_EQ(e.shuffleTips(), nullptr);
  EXPECT_EQ(e.filterTips(), nullptr);
  // Only the shuffle press counts here; the filter press is not added to it.
  EXPECT_EQ(e.shuffleTimes(), 1);
  EXPECT_TRUE(e.toolbar()->isUserInteractionEnabled());
  // Hints that were used do not come back on another style choice.
  chooseStyle(indexOfStyle(1));
  EXPECT_EQ(e.shuffleTips(), nullptr);
  EXPECT_EQ(e.filterTips(), nullptr);
}

TEST_F(CollageEditorTest, AddingThroughThePickerExtendsTheCollageAndRestoresTheAlbum) {
  fillLibrary(2);
  dropIn("Holiday", "beach.jpg", album_test::orientedJPEG(album_test::samplePhoto(3, 640, false), kit::ImageOrientation::Up));
  startAlbum();
  // The album shown before adding; the editor must restore it afterwards.
  const auto home = album->getCurrentAlbumPid();
  guidesSeen();
  DIYViewController& e = openEditor(3);
  chooseStyle(indexOfStyle(1));
  int askedFor = -1;
  navigator->addPhotoPicker = [&](DIYViewController& editor, int most, const kit::Image& screen) {
    EXPECT_EQ(&editor, &e);
    EXPECT_FALSE(screen.isEmpty());
    askedFor = most;
    // The user looks into another album of the picker before picking.
    for (auto& group : album->getAlbums())
      if (group != album->getSystemAlbum()) album->changeCurrentGroup(group);
  };
  press(e.compareDelete());
  // The picker is asked for the limit minus the photos already in the collage: 12 − 3 = 9 here.
  EXPECT_EQ(askedFor, 12 - 3);
  // The editor noted the home album before the picker switched groups, which is why it can restore
  // it below.
  EXPECT_EQ(e.lastGroupPid(), home);
  EXPECT_NE(album->getCurrentAlbumPid(), home);
  e.addImageArray({});
  EXPECT_EQ(PuzzleImageFactory::getInstance().getImageCount(), 3) << "nothing picked changes nothing";
  // Two more photos give 3 + 2 = 5 images and five cells. backNotify then puts the collage back on
  // screen and restores the home album.
  e.addImageArray(picks(2, 3));
  e.backNotify();
  drain();
  EXPECT_EQ(PuzzleImageFactory::getInstance().getImageCount(), 5);
  EXPECT_EQ(cellCount(), 5);
  EXPECT_EQ(e.lastStyleEnum(), 1);
  EXPECT_EQ(e.displayView()->superview(), e.showView());
  EXPECT_EQ(album->getCurrentAlbumPid(), home);
  EXPECT_EQ(Statistics::puzzleActionHelper().addTimes, 1);
  // The chooser's pages are rebuilt for the new photo set at the next opening.
  chooseStyle(indexOfStyle(1));
  // Reopening the chooser after the add still gives eight pages.
  EXPECT_EQ(e.selectView()->pageCount(), 8);
}

TEST_F(CollageEditorTest, OkSavesTheCollageAsTheAlbumsNewestJpeg) {
  fillLibrary(2, false);
  startAlbum();
  guidesSeen();
  DIYViewController& e = openEditor(3);
  chooseStyle(indexOfStyle(0));
  // One shuffle before saving, so the shuffle counter in the records below is 1.
  press(e.toolbar()->btnShuffle());
  advance(0.5);
  drain();
  const int before = album->numberOfPhotos();
  // Read before saving, to build the expected record tail.
  const int filterType = e.puzzlefactory()->getCurruntFilterTYpe(e.styleIndex());
  press(e.toolbar()->btnOk());
  // While saving, the view ignores touches and the spinner runs.
  EXPECT_FALSE(e.view()->isUserInteractionEnabled());
  EXPECT_TRUE(e.indicator()->isAnimating());
  ASSERT_TRUE(waitFor([&] { return root->navigation->topViewController() != editor.get(); }));
  ASSERT_TRUE(waitFor([&] { return album->numberOfPhotos() == before + 1; }));
  // Saving pops the editor and tells the viewer once, with mode 3.
  EXPECT_EQ(viewer->modes, std::vector<int>{3});
  EXPECT_FALSE(QVCollageManager::defaultManager().isEditorOpen());
  const kit::Image newest = album->originalImageAtIndex(album->numberOfPhotos() - 1);
  EXPECT_EQ(newest.uprightPixelWidth(), 640);
  // A 640 × 1028 upright image on the album side.
  EXPECT_EQ(newest.uprightPixelHeight(), 1028);
  namespace fs = std::filesystem;
  std::string file;
  fs::file_time_type newestTime;
  // Picks the most recently written .jpg in the Camera Roll folder, which is the file just saved.
  for (auto& entry : fs::directory_iterator(kit::Paths::photos() + "/Camera Roll"))
    if (entry.path().extension() == ".jpg" && (file.empty() || entry.last_write_time() > newestTime)) {
      file = entry.path().string();
      newestTime = entry.last_write_time();
    }
  ASSERT_FALSE(file.empty());
  std::string out;
  // exiv2 reads the pixel size from the file itself, checking what was written to disk rather than
  // what the album reports.
  if (FILE* pipe = ::popen(("exiv2 \"" + file + "\" 2>/dev/null").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    ::pclose(pipe);
  }
  EXPECT_NE(out.find("640 x 1028"), std::string::npos) << out;
  const auto edits = linesOf(50), actions = linesOf(51);
  ASSERT_EQ(edits.size(), 1u);
  ASSERT_EQ(actions.size(), 1u);
  // save, start count, filter type, style id, end count, shuffles
  EXPECT_TRUE(endsWith(edits[0], ",1,3," + std::to_string(filterType) + ",0,3,1]")) << edits[0];
  // save, then the style, shuffle, filter, add and delete counters (the chooser was up
  // at opening: the choice needed no style press)
  EXPECT_NE(actions[0].find(",1,0,1,0,0,0,"), std::string::npos) << actions[0];
}

TEST_F(CollageEditorTest, FailedSaveKeepsTheEditorOpen) {
  // Without startAlbum the library write fails, which drives the failure path.
  guidesSeen();  // the album data is never started: its writes fail
  DIYViewController& e = openEditor(2);
  chooseStyle(indexOfStyle(0));
  press(e.toolbar()->btnOk());
  ASSERT_TRUE(waitFor([&] { return !e.isSaving(); }));
  // On failure the editor stays on top, takes touches again and stops the spinner.
  EXPECT_EQ(root->navigation->topViewController(), editor.get());
  EXPECT_TRUE(e.view()->isUserInteractionEnabled());
  EXPECT_FALSE(e.indicator()->isAnimating());
  ASSERT_NE(e.failureTips(), nullptr);
  EXPECT_EQ(e.failureTips()->description(), "保存失败");
  EXPECT_EQ(e.displayView()->superview(), e.showView()) << "the collage is still there";
  // No edit record is written for a failed save.
  EXPECT_TRUE(linesOf(50).empty());
  EXPECT_TRUE(QVCollageManager::defaultManager().isEditorOpen());
  EXPECT_TRUE(logContains("not saved"));
}

TEST_F(CollageEditorTest, CancelRecordsNoSaveWithTheStyleChosen) {
  struct Case {
    bool choose;
    int styleId;
  };
  for (const Case c : {Case{false, -1}, Case{true, 7}}) {
    SCOPED_TRACE(c.choose);
    // Cleared each pass, because each case expects exactly one record line.
    Statistics::resetForTesting();
    guidesSeen();
    DIYViewController& e = openEditor(2);
    // When nothing is chosen, the style stays -1 and the filter type is read for styleIndex 0.
    if (c.choose) chooseStyle(indexOfStyle(c.styleId));
    // save 0, start count, filter type, style id, end count, shuffles
    const std::string tail = ",0,2," + std::to_string(e.puzzlefactory()->getCurruntFilterTYpe(e.styleIndex())) + "," +
                             std::to_string(c.styleId) + ",2,0]";
    press(e.toolbar()->btnCancel());
    // The editor counts as closed as soon as cancel is pressed; the pop itself finishes within the
    // 0.5 s that follows.
    EXPECT_FALSE(QVCollageManager::defaultManager().isEditorOpen());
    advance(0.5);
    EXPECT_NE(root->navigation->topViewController(), editor.get());
    const auto edits = linesOf(50);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_TRUE(endsWith(edits[0], tail)) << edits[0];
    ASSERT_EQ(linesOf(51).size(), 1u);
    EXPECT_NE(linesOf(51)[0].find(",0,"), std::string::npos);
    closeEditor();
  }
}

TEST_F(CollageEditorTest, NoStyleToShowClosesTheEditor) {
  kit::Value cat = QVCollageManager::defaultManager().catalogue();
  // Empties the style list in the stored catalogue; resetting the manager makes the next use read
  // the rewritten file.
  cat.dictionary()->at("collages").set("Collages", kit::Value(kit::Value::Array{}));
  ASSERT_TRUE(kit::Plist::writeFile(QVFileManage::appendDocDirectory("CollagesConfig.plist"), cat));
  QVCollageManager::resetForTesting();
  openEditor(3);
  advance(0.5);
  // With no style to show, the editor closes itself, logs the reason and records nothing.
  EXPECT_NE(root->navigation->topViewController(), editor.get());
  EXPECT_TRUE(logContains("no collage style"));
  EXPECT_TRUE(linesOf(50).empty());
}

}  // namespace
