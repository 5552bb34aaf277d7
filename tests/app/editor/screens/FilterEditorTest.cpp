// The filter tool: live looks rendered over the whole photo, offline looks behind a
// progress box with touches blocked, the no-filter entry, the compare tip's counter,
// holding the picture for the original, and what OK and cancel hand back.
#include "app/base/QVSettingManager.h"
#include "app/filters/QVFilterManager.h"
#include "app/editor/screens/FilterEditViewController.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "app/frame/QVProgressView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "tests/app/editor/screens/EditorTestSupport.h"

using namespace editor_test;

namespace {

// Fixture that pushes a filter editor onto the test navigation stack and catches what it hands
// back in a RecordingHub; the helpers find strip entries, compare rects and images, and split
// record lines.
class FilterEditorTest : public EditorTest {
 protected:
  // Each test builds a fresh hub, so hub->updates and hub->pops start empty and counts such as
  // size() == 1 refer to this test alone.
  std::shared_ptr<RecordingHub> hub = std::make_shared<RecordingHub>();

  // Pushes without animation, then advances 0.6 seconds so the screen has appeared before the test
  // touches it.
  std::shared_ptr<FilterEditViewController> open(const kit::Image& photo) {
    auto editor = std::make_shared<FilterEditViewController>(photo, hub);
    root->navigation->pushViewController(editor, false);
    advance(0.6);
    return editor;
  }
  // The first strip entry whose look is computed offline (or live).
  static int firstIndex(bool offline) {
    // Index 0 is skipped because it is the no-filter entry. The scan stops before 48 and gives -1
    // when nothing matches, which the tests that use ASSERT_GT(index, 0) stop on.
    for (int i = 1; i < 48; ++i) {
      // Turns a strip index into a filter id through the manager. isCPUFilter on that id then
      // decides whether the entry counts as offline.
      const int id = QVFilterManager::defaultManager().finalOfFilterAtIndexAndUseForFront(i, false);
      if (FilterFactory::isCPUFilter(id) == offline) return i;
    }
    return -1;
  }
  // Compares all four rect components within 1e-6, since the layout comes from floating-point
  // fitting.
  static void expectNear(const kit::Rect& a, const kit::Rect& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-6);
    EXPECT_NEAR(a.y(), b.y(), 1e-6);
    EXPECT_NEAR(a.width(), b.width(), 1e-6);
    EXPECT_NEAR(a.height(), b.height(), 1e-6);
  }
  // The fields of a record line "[8,time,saved,seconds,filter id]".
  static std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // Drops the first and last characters (the brackets) and splits the rest on commas. Empty
    // fields are kept, so "[8,,1]" gives "8", "" and "1", and a line with n commas gives n + 1
    // fields.
    for (char c : line.substr(1, line.size() - 2)) {
      if (c == ',') {
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    out.push_back(cur);
    return out;
  }
  static bool okEnabled(FilterEditViewController& e) { return e.toolbar()->btnOk()->isEnabled(); }
  // Gives -1 when the upright sizes differ. Otherwise it gives the mean summed RGB difference (0
  // to 765) over every 7th pixel in both directions; for 300x400 that is 43 × 58 samples, matching
  // the divisor 300/7+1 by 400/7+1.
  static double meanDifference(const kit::Image& a, const kit::Image& b) {
    // Both images are made upright first, so an image stored with an orientation flag is judged by
    // what it shows.
    const kit::Image ua = a.upright(), ub = b.upright();
    if (ua.pixelWidth() != ub.pixelWidth() || ua.pixelHeight() != ub.pixelHeight()) return -1;
    double sum = 0;
    for (int y = 0; y < ua.pixelHeight(); y += 7)
      for (int x = 0; x < ua.pixelWidth(); x += 7) {
        const kit::RGBA8 p = ua.pixelAt(x, y), q = ub.pixelAt(x, y);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      }
    return sum / ((ua.pixelWidth() / 7 + 1) * (ua.pixelHeight() / 7 + 1));
  }
};

TEST_F(FilterEditorTest, ALiveLookThenOkHandsBackThePhotoFilteredAtItsSize) {
  const kit::Image photo = photoOfSize(300, 400, 2);
  auto editor = open(photo);
  // The image view rect is the photo fitted into the tool box by the shared geometry helper, and
  // the view's frame must equal it.
  expectNear(editor->imageViewRect(), editor_geometry::fitInToolBox({300, 400}, 568));
  expectNear(editor->imageView()->frame(), editor->imageViewRect());
  EXPECT_FALSE(okEnabled(*editor));
  EXPECT_EQ(editor->gpuRenders(), 1);  // the plain photo at once

  const int index = firstIndex(false);
  ASSERT_GT(index, 0);
  // Picking a live look turns OK on at once, before the 0.05-second advance lets the second GPU
  // render happen.
  editor->switchFilterWithIndex(index);
  EXPECT_TRUE(okEnabled(*editor));
  advance(0.05);
  EXPECT_EQ(editor->gpuRenders(), 2);
  // Live looks draw through the GPU image view, so the CPU view stays hidden.
  EXPECT_TRUE(editor->cpuImageView()->isHidden());
  EXPECT_FALSE(editor->imageView()->displayedImage().isEmpty());

  press(editor->toolbar()->btnOk());
  advance(0.6);
  ASSERT_EQ(hub->updates.size(), 1u);
  const kit::Image& result = hub->updates.front();
  EXPECT_EQ(result.uprightPixelWidth(), 300);
  EXPECT_EQ(result.uprightPixelHeight(), 400);
  // A mean above 3 on the 0 to 765 scale shows that the look changed the pixels.
  EXPECT_GT(meanDifference(result, photo), 3.0) << "the look was applied";
  EXPECT_EQ(hub->pops, 1);
  // One record of kind 8 is expected. Field 2 is "1" after OK (the cancel test expects "0"), and
  // field 4 is the filter id selected in the strip.
  const auto lines = linesOf(8);
  ASSERT_EQ(lines.size(), 1u);
  const auto f = fields(lines.front());
  ASSERT_EQ(f.size(), 5u) << lines.front();
  EXPECT_EQ(f[2], "1");
  EXPECT_EQ(f[4], std::to_string(editor->filterGroup()->getSelectedFilter()));
}

TEST_F(FilterEditorTest, AnOfflineLookShowsProgressAndBlocksTouchesUntilItsResult) {
  const kit::Image photo = photoOfSize(180, 240, 3);
  auto editor = open(photo);
  const int index = firstIndex(true);
  ASSERT_GT(index, 0);
  auto& app = kit::Application::shared();

  // Switching to an offline look blocks touches across the app and shows the progress view before
  // any time is advanced.
  editor->switchFilterWithIndex(index);
  EXPECT_TRUE(app.isIgnoringInteractionEvents());
  ASSERT_NE(editor->progress(), nullptr);
  EXPECT_FALSE(editor->progress()->isHidden());
  // Waits up to twice the kit wait time for the background job. After it, touches pass again, the
  // progress view is hidden and the CPU view has taken the GPU view's place.
  ASSERT_TRUE(waitFor([&] { return !editor->isProcessing(); }, 2 * kit_test::waitSeconds()));
  EXPECT_FALSE(app.isIgnoringInteractionEvents());
  EXPECT_TRUE(editor->progress()->isHidden());
  EXPECT_FALSE(editor->cpuImageView()->isHidden());
  EXPECT_TRUE(editor->imageView()->isHidden());
  const kit::Image offline = editor->cpuImageView()->image();
  ASSERT_FALSE(offline.isEmpty());

  // A live look afterwards takes the CPU view away again.
  editor->switchFilterWithIndex(firstIndex(false));
  advance(0.05);
  EXPECT_TRUE(editor->cpuImageView()->isHidden());
  EXPECT_FALSE(editor->imageView()->isHidden());

  // Back to the offline look: OK hands back its result as shown.
  editor->switchFilterWithIndex(index);
  // Picking the same offline look again runs the job again, so the test waits before pressing OK.
  ASSERT_TRUE(waitFor([&] { return !editor->isProcessing(); }, 2 * kit_test::waitSeconds()));
  press(editor->toolbar()->btnOk());
  advance(0.6);
  ASSERT_EQ(hub->updates.size(), 1u);
  // The offline result keeps the photo's 180x240 size.
  EXPECT_EQ(hub->updates.front().uprightPixelWidth(), 180);
  EXPECT_EQ(hub->updates.front().uprightPixelHeight(), 240);
}

TEST_F(FilterEditorTest, TheNoFilterEntryAndAFailedLookLeaveOkOff) {
  auto editor = open(photoOfSize(120, 160));
  editor->switchFilterWithIndex(firstIndex(false));
  advance(0.05);
  EXPECT_TRUE(okEnabled(*editor));
  // Index 0, the no-filter entry, turns OK back off.
  editor->switchFilterWithIndex(0);
  advance(0.05);
  EXPECT_FALSE(okEnabled(*editor));
  press(editor->toolbar()->btnOk());  // a disabled button's action does nothing either
  advance(0.6);
  EXPECT_TRUE(hub->updates.empty());

  // An offline look that comes back with nothing says so and keeps OK off.
  editor->switchFilterWithIndex(firstIndex(true));
  // Lets the queued CPU jobs finish, then feeds processFinished an empty image to play a look that
  // failed.
  CPUImageFilter::waitUntilAllOperationsAreFinished();
  editor->processFinished(kit::Image());
  advance(0.05);
  // A failure tip is shown, OK stays off and touches are no longer blocked.
  ASSERT_NE(editor->failureTips(), nullptr);
  EXPECT_FALSE(okEnabled(*editor));
  EXPECT_FALSE(kit::Application::shared().isIgnoringInteractionEvents());
  // Calling the OK handler directly, around the disabled button, still hands nothing back.
  editor->btnOkPressed(*editor->toolbar()->btnOk());
  EXPECT_TRUE(hub->updates.empty());
  ASSERT_TRUE(waitFor([&] { return !editor->isProcessing(); }, 2 * kit_test::waitSeconds()));
}

TEST_F(FilterEditorTest, TheCompareTipShowsOnlyWhileItsCounterIsUnderThree) {
  auto editor = open(photoOfSize(120, 160));
  const int live = firstIndex(false);
  // Seeding the counter at 1 means the next two switches bring it to 3.
  QVSettingManager::setUserDefaultsWithIntValue(FilterEditViewController::kCompareTipsKey, 1);
  editor->switchFilterWithIndex(live);
  ASSERT_NE(editor->compareTips(), nullptr);
  EXPECT_EQ(editor->compareTips()->description(), "点击屏幕查看原图");
  // Each switch to a look while the counter is under three shows the tip and adds one: 1 → 2 → 3.
  editor->switchFilterWithIndex(live);  // replaces the shown tip
  EXPECT_EQ(QVSettingManager::getIntUserDefaults(FilterEditViewController::kCompareTipsKey), 3);
  // After 3 seconds the tip is gone. With the counter at 3, a later switch shows no tip and leaves
  // the counter as it is.
  advance(3);
  EXPECT_EQ(editor->compareTips(), nullptr);
  editor->switchFilterWithIndex(live);
  EXPECT_EQ(editor->compareTips(), nullptr);
  EXPECT_EQ(QVSettingManager::getIntUserDefaults(FilterEditViewController::kCompareTipsKey), 3);
  editor->switchFilterWithIndex(0);  // the no-filter entry never offers it
  EXPECT_EQ(editor->compareTips(), nullptr);
}

TEST_F(FilterEditorTest, HoldingThePictureShowsTheOriginalButTheBarDoesNot) {
  auto editor = open(photoOfSize(300, 400));
  editor->switchFilterWithIndex(firstIndex(false));
  advance(0.05);
  const kit::Rect r = editor->imageViewRect();
  // A press inside the image rect shows the origin view over exactly that rect, and releasing
  // hides it.
  down({r.midX(), r.midY()});
  ASSERT_NE(editor->origin(), nullptr);
  EXPECT_FALSE(editor->origin()->isHidden());
  expectNear(editor->origin()->frame(), r);
  up({r.midX(), r.midY()});
  EXPECT_TRUE(editor->origin()->isHidden());

  down({r.midX(), r.midY()});
  // Going to the background while a finger is still down also hides the original.
  kit::NotificationCenter::defaultCenter().post(kit::kAppDidEnterBackground);
  advance(0.01);
  EXPECT_TRUE(editor->origin()->isHidden());
  up({r.midX(), r.midY()});

  const kit::Rect bar = editor->toolbar()->frame();
  // A press on the toolbar, 100 points from its left edge, does not show the original.
  down({bar.x() + 100, bar.midY()});
  EXPECT_TRUE(editor->origin()->isHidden());
  up({bar.x() + 100, bar.midY()});
}

TEST_F(FilterEditorTest, CancelRecordsThePickWithoutAnImageAndClosingFollowsTheStrip) {
  auto editor = open(photoOfSize(120, 160));
  const int live = firstIndex(false);
  editor->switchFilterWithIndex(live);
  advance(0.05);
  // Closing the strip: the toggle waits for it, then shows it closed.
  press(editor->toolbar()->btnGroup());
  // While the strip closes, the toggle reads not pressed and ignores touches. After 1 second it
  // takes touches again and shows its normal image.
  EXPECT_FALSE(editor->toolbar()->groupPressed());
  EXPECT_FALSE(editor->toolbar()->btnGroup()->isUserInteractionEnabled());
  advance(1.0);
  EXPECT_TRUE(editor->toolbar()->btnGroup()->isUserInteractionEnabled());
  EXPECT_EQ(editor->toolbar()->btnGroup()->normalName(), std::optional<std::string>("group_normal.png"));

  press(editor->toolbar()->btnCancel());
  advance(0.15);
  // The strip is closed: the bar slides down instead of fading.
  EXPECT_EQ(editor->toolbar()->alpha(), 1.0);
  advance(0.3);
  EXPECT_EQ(editor->toolbar()->transform(), kit::AffineTransform::translation(0, 54));
  // Cancel hands back no image but still pops once and writes one record, with field 2 set to "0".
  EXPECT_TRUE(hub->updates.empty());
  EXPECT_EQ(hub->pops, 1);
  const auto lines = linesOf(8);
  ASSERT_EQ(lines.size(), 1u);
  const auto f = fields(lines.front());
  ASSERT_EQ(f.size(), 5u) << lines.front();
  EXPECT_EQ(f[2], "0");
  // The strip's own pick (this test picked without touching the strip).
  EXPECT_EQ(f[4], std::to_string(editor->filterGroup()->getSelectedFilter()));
}

TEST_F(FilterEditorTest, APhotoStoredTurnedRightComesBackUpright) {
  // Stored landscape, shown upright: the left column of the stored bitmap is the top row.
  const kit::Image upright = photoOfSize(150, 200, 4);
  // Builds a 200x150 bitmap whose pixel (x, y) is upright pixel (149 - y, x). Flagged Right, its
  // upright view equals the 150x200 photo, which the zero meanDifference confirms.
  std::vector<uint8_t> turned(size_t(200) * 150 * 4);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const kit::RGBA8 p = upright.pixelAt(149 - y, x);
      uint8_t* q = &turned[(size_t(y) * 200 + x) * 4];
      q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = 255;
    }
  const kit::Image stored = kit::Image::fromRGBA(std::move(turned), 200, 150, 1.0, kit::ImageOrientation::Right);
  ASSERT_EQ(meanDifference(stored, upright), 0);
  auto editor = open(stored);
  // The layout uses the upright 150x200 size, not the stored 200x150.
  expectNear(editor->imageViewRect(), editor_geometry::fitInToolBox({150, 200}, 568));
  editor->switchFilterWithIndex(firstIndex(false));
  advance(0.05);
  press(editor->toolbar()->btnOk());
  advance(0.6);
  ASSERT_EQ(hub->updates.size(), 1u);
  // Compared upright, so a result carrying an orientation flag is judged by what it shows.
  const kit::Image result = hub->updates.front().upright();
  ASSERT_EQ(result.pixelWidth(), 150);
  ASSERT_EQ(result.pixelHeight(), 200);
  // A colour look keeps the picture's layout: it correlates with the upright photo far
  // better than with the photo turned a quarter.
  EXPECT_LT(meanDifference(result, upright), 60);
}

}  // namespace
