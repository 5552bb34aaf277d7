/*
 * Tests the friend picker screens of the three services. open() hosts a picker in a fresh
 * navigation controller on the key window and returns once the main loop is idle. shown() maps
 * matchFriendNameIndex to names, and tapRow and filter call the table and search bar handlers
 * directly. Receiver records the mention text a picker sends on confirm. The tests cover grouping,
 * filtering, ticks that survive filter changes, blank padding rows, each service's mention format,
 * cancel, and screenshots.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frame/QVLabelButton.h"
#include "app/share/friends/ShareFriendPickerBase.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "tests/app/share/friends/FriendsFixture.h"

using kit_test::FriendsTest;

namespace {

using Names = std::vector<std::string>;

class Receiver : public ShareFriendPickerDelegate {
 public:
  std::vector<std::string> texts;
  void shareFriendNameDidPicker(const std::string& mentions, ShareFriendPickerBase*) override {
    texts.push_back(mentions);
  }
};

}  // namespace

class FriendPickerTest : public FriendsTest {
 public:
  template <class Picker>
  std::shared_ptr<Picker> open() {
    auto picker = std::make_shared<Picker>();
    picker->setDelegate(&receiver);
    // The plain root controller stays below the picker, so a popped picker leaves the root on top.
    nav = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
    nav->setNavigationBarHidden(true);  // the program shows its own bars
    window->setRootViewController(nav);
    nav->pushViewController(picker, false);
    // Loads the picker's view before the loop drains, so the table and search bar exist when the
    // helpers use them.
    picker->view();
    kit::RunLoop::main().runUntilIdle();
    return picker;
  }
  static Names shown(ShareFriendPickerBase& picker) {
    Names out;
    // matchFriendNameIndex holds indices into allFriendName, in display order.
    for (int i : picker.matchFriendNameIndex()) out.push_back(picker.allFriendName()[size_t(i)]->userName);
    return out;
  }
  static void tapRow(ShareFriendPickerBase& picker, int row) {
    // The picker has a single section, 0.
    picker.didSelectRowAtIndexPath(*picker.dataTable(), {0, row});
  }
  static void filter(ShareFriendPickerBase& picker, const std::string& text) {
    picker.searchBar()->setText(text);
    // Calls the change handler as typing would, since only that handler re-filters the list.
    picker.searchBarTextDidChange(*picker.searchBar(), text);
  }

  Receiver receiver;
  std::shared_ptr<kit::NavigationController> nav;
};

TEST_F(FriendPickerTest, NamesAreGroupedByFirstLetterKeepingTheCachedOrderInABucket) {
  storeList(FriendListGet::kSinaListKey,
            {{"Zoe", "1"}, {"安", "2"}, {"bob", "3"}, {"9lives", "4"}, {"Ann", "5"}, {"zed", "6"}});
  auto picker = open<ShareFriendPickerSina>();
  // 安 shares a bucket with Ann and keeps its earlier cached place, Zoe stays ahead of zed, and
  // 9lives, which starts with a digit, comes last.
  EXPECT_EQ(shown(*picker), (Names{"安", "Ann", "bob", "Zoe", "zed", "9lives"}));
  EXPECT_EQ(picker->dataTable()->numberOfRowsInSection(0), 10);  // never fewer than ten rows
}

TEST_F(FriendPickerTest, FilterIsACaseSensitiveSubstringAndNamelessFriendsAlwaysMatch) {
  storeList(FriendListGet::kRenRenListKey, {{"An", "1"}, {"Dan", "2"}, {"", "3"}, {"Bob", "4"}});
  auto picker = open<ShareFriendPickerRenRen>();
  filter(*picker, "an");
  // "an" matches Dan but not An, and the nameless friend matches every filter.
  EXPECT_EQ(shown(*picker), (Names{"Dan", ""}));
  filter(*picker, "B");
  EXPECT_EQ(shown(*picker), (Names{"Bob", ""}));

  // A tick made under the filter survives clearing it.
  tapRow(*picker, 0);
  EXPECT_TRUE(picker->confirmButton()->isEnabled());
  filter(*picker, "");
  EXPECT_EQ(shown(*picker), (Names{"An", "Bob", "Dan", ""}));
  // selectedArray follows the grouped order An, Bob, Dan, nameless, so Bob's tick sits at index 1.
  EXPECT_EQ(picker->selectedArray(), (std::vector<bool>{false, true, false, false}));
  // Row 8 lies past the four friends.
  tapRow(*picker, 8);  // a blank row does nothing
  tapRow(*picker, 1);
  // Tapping Bob again clears the only tick, which disables confirm.
  EXPECT_FALSE(picker->confirmButton()->isEnabled());
}

TEST_F(FriendPickerTest, AnEmptyCacheShowsTenBlankRowsAndNoConfirm) {
  auto picker = open<ShareFriendPickerYomiWeiBo>();
  EXPECT_TRUE(picker->allFriendName().empty());
  EXPECT_EQ(picker->dataTable()->numberOfRowsInSection(0), 10);
  auto cell = picker->cellForRowAtIndexPath(*picker->dataTable(), {0, 0});
  EXPECT_EQ(cell->textLabel()->text(), "");
  for (auto& sub : cell->contentView()->subviews())
    EXPECT_EQ(dynamic_cast<kit::ImageView*>(sub.get()), nullptr);  // no tick box
  EXPECT_FALSE(picker->confirmButton()->isEnabled());
  tapRow(*picker, 0);
  EXPECT_FALSE(picker->confirmButton()->isEnabled());
}

// The microblog sends "@id ", Renren sends "@name(id) " and Sina sends "@id ", where Sina's id
// equals the name. Mentions follow list order, not tap order: tapping Bobby and then Alice yields
// "@alice @bob ".
TEST_F(FriendPickerTest, EachServiceWritesItsMentions) {
  storeList(FriendListGet::kYomiListKey, {{"Bobby", "bob"}, {"Alice", "alice"}, {"Carl", "carl"}});
  storeList(FriendListGet::kRenRenListKey, {{"Li", "123"}});
  storeList(FriendListGet::kSinaListKey, {{"微博友", "微博友"}});
  struct Case {
    std::function<std::shared_ptr<ShareFriendPickerBase>(FriendPickerTest&)> open;
    std::vector<int> rows;
    std::string mentions;
    std::string title;
  } cases[] = {
      {[](FriendPickerTest& t) { return t.open<ShareFriendPickerYomiWeiBo>(); }, {1, 0}, "@alice @bob ",
       "Harlune微博好友"},
      {[](FriendPickerTest& t) { return t.open<ShareFriendPickerRenRen>(); }, {0}, "@Li(123) ", "人人好友"},
      {[](FriendPickerTest& t) { return t.open<ShareFriendPickerSina>(); }, {0}, "@微博友 ", "新浪微博好友"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mentions);
    receiver.texts.clear();
    auto picker = c.open(*this);
    EXPECT_EQ(picker->defineShareTypeName(), c.title);
    for (int row : c.rows) tapRow(*picker, row);
    picker->confirmButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(receiver.texts, std::vector<std::string>{c.mentions});
    advance(1);
    // After a second the confirmed picker has been popped.
    EXPECT_NE(nav->topViewController(), picker.get());  // popped
  }
  // Cancel sends nothing.
  receiver.texts.clear();
  auto picker = open<ShareFriendPickerSina>();
  tapRow(*picker, 0);
  picker->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(1);
  EXPECT_TRUE(receiver.texts.empty());
  EXPECT_NE(nav->topViewController(), picker.get());
}

TEST_F(FriendPickerTest, ScreenshotWithSectionsAFilterAndTicksInBothSkins) {
  storeList(FriendListGet::kSinaListKey, {{"Zoe", "1"}, {"安琪", "2"}, {"bob", "3"}, {"9lives", "4"},
                                          {"Anna", "5"}, {"陈晨", "6"}, {"Carl", "7"}, {"白云", "8"}});
  auto picker = open<ShareFriendPickerSina>();
  tapRow(*picker, 2);  // bob
  filter(*picker, "n");
  tapRow(*picker, 0);  // Anna, under the filter
  for (int mode : {0, 1}) {
    // Switches skin only when it differs from the current mode.
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    kit::RunLoop::main().runUntilIdle();
    kit::Image shot = kit::screenshot(2);
    // At scale 2 the shot is expected to be 640 pixels wide.
    ASSERT_EQ(shot.pixelWidth(), 640);
    for (const char* suffix : {"filtered", "all"}) {
      // The filtered shot is taken first; then the filter is cleared and a second shot is taken
      // for "all".
      if (std::string(suffix) == "all") {
        filter(*picker, "");
        shot = kit::screenshot(2);
      }
      std::string file = "friend_picker_" + std::string(suffix) + "_" + std::to_string(mode) + ".png";
      EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
      // Also copies each file to QV_SCREENSHOT_DIR with mode 0644 when that variable is set.
      if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
        kit::writeFileAtomic(kit::joinPath(dir, file), kit::encodePNG(shot), 0644);
    }
    // Restores the filter, so the next skin's first shot is filtered again.
    filter(*picker, "n");
  }
}
