// A whole screen drawn headless: navigation bar, table with headers and rows, and an
// alert on top. Written as PNG (to $QV_SCREEN_OUT when set) for looking at; the checks
// only make sure each part reached the picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/media/ImageCodec.h"
#include "platform/shell/HeadlessDriver.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace {

using namespace kit;

class Albums : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  void loadView() override {
    table = std::make_shared<TableView>(kit::Rect(0, 0, 320, 524), TableViewStyle::Plain);
    table->setDataSource(this);
    table->setTableDelegate(this);
    setView(table);
  }
  int numberOfSectionsInTableView(TableView&) override { return 2; }
  int numberOfRowsInSection(TableView&, int s) override { return s == 0 ? 3 : 8; }
  std::string titleForHeaderInSection(TableView&, int s) override { return s == 0 ? "相册" : "Recent"; }
  TableViewCellPtr cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("c");
    if (!cell) cell = std::make_shared<TableViewCell>("c");
    cell->textLabel()->setText((p.section == 0 ? "相机胶卷 " : "Photo ") + std::to_string(p.row + 1));
    return cell;
  }
  std::shared_ptr<TableView> table;
};

using ScreenRenderTest = kit_test::UiTest;

TEST_F(ScreenRenderTest, ScreenWithBarTableAndAlertRenders) {
  auto albums = std::make_shared<Albums>();
  albums->setTitle("Albums");
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  window->setRootViewController(nav);
  nav->pushViewController(albums, false);
  albums->table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::None);
  auto alert = AlertView::make("删除照片", "This photo will be deleted from the album.", nullptr,
                               "取消", {"Delete"});
  alert->show();
  advance(1);

  HeadlessDriver driver;
  Image shot = driver.screenshot(1);
  ASSERT_EQ(shot.pixelWidth(), 320);
  const char* out = std::getenv("QV_SCREEN_OUT");
  std::string path = out ? out : dirs().file("screen.png");
  EXPECT_TRUE(driver.saveScreenshot(path, 2));
  // The bar (dimmed by the alert's window) is bluish grey, the alert box dark blue.
  RGBA8 bar = shot.pixelAt(300, 20);
  EXPECT_GT(bar.b, bar.r);
  RGBA8 box = shot.pixelAt(160, 284);
  EXPECT_LT(box.r, 60);
  EXPECT_GT(box.b, box.r);
  alert->dismissWithClickedButtonIndex(0, false);
}

}  // namespace
