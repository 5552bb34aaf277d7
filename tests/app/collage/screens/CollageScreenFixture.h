// Fixture for the collage screens: the album fixture (fresh folders and settings, a photo
// library of generated photos, the default skin on a 320 x 568 screen, a root with its
// navigation stack in the window), a fresh collage catalogue, picks made of real
// photographs, and helpers that open the editor, let the collage queues run dry and
// choose styles as a user would.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/album/AlbumModeDelegate.h"
#include "app/base/QVFileManage.h"
#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/SelectImage.h"
#include "app/collage/imageFrameCacheArrary.h"
#include "app/collage/screens/DIYViewController.h"
#include "app/frame/QVButton.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Control.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"
#include "tests/app/collage/surfaces/SurfaceFixtures.h"
#include "tests/support/Waits.h"

namespace collage_screen_test {

// The viewer page as the editor sees it: records the reload types it is told.
struct RecordingViewer : AlbumModeDelegate {
  std::vector<int> modes;
  void changeAlbumMode(int type) override { modes.push_back(type); }
};

// Holds the collage task queue until released, so previews cannot arrive meanwhile.
class QueueGate {
 public:
  // Returns once the gate runs (a running task is never cancelled).
  QueueGate() {
    QVPuzzleQueue::AddTask([state = state_] {
      std::unique_lock lock(state->mutex);
      state->started = true;
      state->cv.notify_all();
      state->cv.wait(lock, [&] { return state->open; });
    });
    // The main loop keeps running: work queued before may need it.
    EXPECT_TRUE(kit_test::waitUntil([state = state_] {
      std::lock_guard lock(state->mutex);
      return state->started;
    })) << "the gate never ran on the collage task queue";
  }
  ~QueueGate() { release(); }
  void release() {
    {
      std::lock_guard lock(state_->mutex);
      state_->open = true;
    }
    state_->cv.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false, open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class CollageScreenTest : public album_test::AlbumTest {
 protected:
  void SetUp() override {
    AlbumTest::SetUp();
    window->insertSubview(QVSkinFactory::getBackgroundView(), 0);
    QVCollageManager::resetForTesting();
    imageFrameCacheArrary::defaultFrameArrary().removeAllFrameCacheData();
    viewer = std::make_shared<RecordingViewer>();
  }
  void TearDown() override {
    closeEditor();
    PuzzleImageFactory::getInstance().clearImage();
    imageFrameCacheArrary::defaultFrameArrary().removeAllFrameCacheData();
    QVCollageManager::resetForTesting();
    AlbumTest::TearDown();
  }

  // `count` picks with their images loaded, as the picker hands them over.
  static std::vector<SelectImagePtr> picks(int count, int first = 0) {
    std::vector<SelectImagePtr> out;
    for (int i = 0; i < count; ++i) {
      auto item = std::make_shared<SelectImage>("public.jpeg", "assets-library://asset/" + std::to_string(first + i));
      item->setImage(surface_test::photo(first + i, 480));
      out.push_back(item);
    }
    return out;
  }
  // The editor pushed on the root stack with `count` picks; its chooser is up and every
  // page holds its preview.
  DIYViewController& openEditor(int count) { return openEditor(picks(count)); }
  DIYViewController& openEditor(std::vector<SelectImagePtr> items) {
    closeEditor();
    editor = std::make_shared<DIYViewController>(root, album, viewer, std::move(items));
    editor->setNavigator(navigator);
    root->navigation->pushViewController(editor, false);
    advance(0.25);
    drain();
    return *editor;
  }
  // Drops the editor (popped or not) and lets the work it queued finish.
  void closeEditor() {
    if (!editor) return;
    if (root && root->navigation->topViewController() == editor.get()) root->navigation->popViewControllerAnimated(false);
    drainWhileOpen();
    editor.reset();
    kit::RunLoop::main().runUntilIdle();
  }
  static void drain() { surface_test::drainCollageQueues(); }
  void drainWhileOpen() {
    if (editor) drain();
  }
  // Opens the chooser with the style button and chooses the page of `styleIndex` as a
  // tap would, then lets the appear animation end.
  void chooseStyle(int styleIndex) {
    if (!editor->isShowSelectView()) {
      press(editor->toolbar()->btnStyle());
      advance(0.35);
      drain();
    }
    PuzzzleStyleItemView* page = editor->selectView()->page(styleIndex);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->isLoading());
    page->pageSelect();
    advance(0.35);
    drain();
  }
  // The style index of a style id in the editor's list.
  int indexOfStyle(int styleId) const {
    for (int i = 0; i < editor->puzzlefactory()->getStyleCount(); ++i)
      if (editor->puzzlefactory()->getStyleEnumByIndex(i) == styleId) return i;
    return -1;
  }
  // Lets a guide (1.5 s shown, 0.7 s fading) run out.
  void outlastGuide() {
    advance(2.3);
    drain();
  }
  static void press(kit::Control* control) {
    ASSERT_NE(control, nullptr);
    control->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  }
  bool buttonShown() const { return !editor->compareDelete()->isHidden(); }
  int cellCount() const {
    auto c = editor->puzzlefactory()->controller(editor->styleIndex());
    return c ? c->itemCount() : -1;
  }
  // Selects cell `cell` of the current style as a tap on it would.
  void selectCell(int cell) {
    editor->puzzlefactory()->controller(editor->styleIndex())->selectNotify(cell);
    advance(0.05);
  }
  // Another device model, as a fresh install on it (the catalogue keeps the photo limit).
  static void useMachine(const char* machine) {
    kit::Device::set("machineName", kit::Value(machine));
    QVFileManage::removeFile(QVFileManage::appendDocDirectory("CollagesConfig.plist"));
    QVCollageManager::resetForTesting();
  }
  // Runs the main loop until `done` holds: work on other threads lands meanwhile (real
  // time), and the manual clock moves a little between waits so animations end.
  [[nodiscard]] static bool waitFor(const std::function<bool()>& done, double seconds = kit_test::waitSeconds()) {
    return kit_test::waitTickingUntil(done, nullptr, seconds);
  }

  std::shared_ptr<RecordingViewer> viewer;
  std::shared_ptr<DIYViewController> editor;
};

}  // namespace collage_screen_test
