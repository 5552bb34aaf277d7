// Table views: section geometry, reuse, partial reloads, selection and scrolling to
// rows; the search bar's delegate calls.
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/scroll/ScrollSupport.h"

namespace {

using namespace kit;

// Sections of given row counts; header heights and views by section; counts the cells
// it made and the rows it was asked for.
class Source : public TableViewDataSource, public TableViewDelegate {
 public:
  // Per-section row counts; three sections by default. Sections missing from `headerHeights` use
  // the base delegate's height, and those missing from `headers` get no view. `made` counts only
  // cells built new rather than dequeued. `asked` logs every cell request and `selected` logs
  // every didSelect.
  std::vector<int> rows{3, 2, 4};
  std::map<int, double> headerHeights;
  std::map<int, ViewPtr> headers;
  double rowHeight = 44;
  int made = 0;
  std::vector<IndexPath> asked;
  std::vector<IndexPath> selected;

  int numberOfSectionsInTableView(TableView&) override { return int(rows.size()); }
  int numberOfRowsInSection(TableView&, int s) override { return rows[s]; }
  TableViewCellPtr cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    asked.push_back(p);
    auto cell = t.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
      cell = std::make_shared<TableViewCell>("cell");
      ++made;
    }
    cell->textLabel()->setText(std::to_string(p.section) + "." + std::to_string(p.row));
    return cell;
  }
  double heightForRowAtIndexPath(TableView&, IndexPath) override { return rowHeight; }
  double heightForHeaderInSection(TableView& t, int s) override {
    auto it = headerHeights.find(s);
    // The fallback is the base delegate's header height. The tests' sums take it as 22.
    return it == headerHeights.end() ? TableViewDelegate::heightForHeaderInSection(t, s) : it->second;
  }
  ViewPtr viewForHeaderInSection(TableView&, int s) override {
    auto it = headers.find(s);
    return it == headers.end() ? nullptr : it->second;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
};

class TableViewTest : public kit_test::ScrollTest {
 protected:
  void SetUp() override {
    ScrollTest::SetUp();
    table = std::make_shared<TableView>(kit::Rect(0, 0, 320, 400));
    table->setDataSource(&source);
    table->setTableDelegate(&source);
    window->addSubview(table);
  }
  std::shared_ptr<TableView> table;
  Source source;
};

TEST_F(TableViewTest, HeaderRectanglesFollowTheHeights) {
  source.headerHeights = {{0, 30}, {1, 0}, {2, 55}};
  auto h0 = std::make_shared<View>(), h2 = std::make_shared<View>();
  source.headers = {{0, h0}, {2, h2}};
  table->reloadData();
  EXPECT_EQ(table->rectForHeaderInSection(0), kit::Rect(0, 0, 320, 30));
  // Section 0's header is 30 high, so row 2 starts at 30 + 2 × 44 = 118. Section 0 ends at 30 +
  // 132 = 162, which is where the zero-height header of section 1 sits.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), kit::Rect(0, 30 + 88, 320, 44));
  EXPECT_EQ(table->rectForHeaderInSection(1), kit::Rect(0, 162, 320, 0));
  // Section 1's two rows end at 162 + 88 = 250. Header 2 is 55 high and its four rows add 176, so
  // the content is 481 high.
  EXPECT_EQ(table->rectForHeaderInSection(2), kit::Rect(0, 162 + 88, 320, 55));
  EXPECT_EQ(table->rectForSection(2), kit::Rect(0, 250, 320, 55 + 176));
  EXPECT_EQ(table->contentSize(), (Size{320, 250 + 55 + 176}));
  // The delegate's views are the headers, placed on their rectangles.
  EXPECT_EQ(table->headerViewForSection(2), h2);
  EXPECT_EQ(h0->frame(), table->rectForHeaderInSection(0));
  EXPECT_EQ(h2->frame(), table->rectForHeaderInSection(2));
  // y 260 falls in header 2 (250–305), which holds no row. y 310 falls in row 2.0 (305–349).
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 260}), std::nullopt);  // on a header
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 310}), (IndexPath{2, 0}));
}

TEST_F(TableViewTest, ReloadingOneSectionKeepsTheOthers) {
  table->reloadData();
  auto s0 = table->cellForRowAtIndexPath({0, 1}), s2 = table->cellForRowAtIndexPath({2, 0});
  ASSERT_TRUE(s0 && s2);
  source.asked.clear();
  source.rows[1] = 4;
  source.headerHeights[1] = 40;
  // Only section 1 is rebuilt. Cells in sections 0 and 2 stay the same objects, and the data
  // source is asked only for section 1's four rows.
  table->reloadSections({1});
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), s0);
  EXPECT_EQ(table->cellForRowAtIndexPath({2, 0}), s2);
  for (auto& p : source.asked) EXPECT_EQ(p.section, 1);
  EXPECT_EQ(source.asked.size(), 4u);
  // Later sections moved down by the new rows and header.
  EXPECT_EQ(table->numberOfRowsInSection(1), 4);
  // That is header 0 (22) + three rows (132) + the new header (40) + four rows (176). The cell in
  // section 2 is moved to its new rectangle as well.
  EXPECT_EQ(table->rectForHeaderInSection(2).y(), 22 + 132 + 40 + 176);
  EXPECT_EQ(s2->frame(), table->rectForRowAtIndexPath({2, 0}));
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "1.0");
}

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndScrolledOffCellsAreReused) {
  source.rows = {200};
  table->reloadData();
  size_t firstScreen = table->visibleCells().size();
  // Eight rows reach only 22 + 352 = 374, so a ninth is needed to cover the 400-point height.
  EXPECT_EQ(firstScreen, 9u);  // 22 + 9 x 44 covers 400 points
  EXPECT_EQ(table->contentSize().height, 22 + 200 * 44);
  drag({160, 380}, {160, 20}, 6, 0.01);
  advance(3);
  // Lays out again after the deceleration, so the visible cells match the final offset.
  table->layoutIfNeeded();
  EXPECT_GT(table->contentOffset().y, 1000);
  // At most two cells beyond the first screen are ever built; the rest of the scroll runs on
  // reused cells.
  EXPECT_LE(source.made, int(firstScreen) + 2);
  for (auto& p : table->indexPathsForVisibleRows())
    EXPECT_TRUE(table->rectForRowAtIndexPath(p).intersects(table->bounds()));
}

TEST_F(TableViewTest, ATapSelectsARowAndADragDoesNot) {
  table->reloadData();
  // y 76 is in row 0.1 (66–110) and y 32 is in row 0.0 (22–66). Selecting the second row clears
  // the first, so one row is selected at a time.
  tap({100, 22 + 44 + 10});
  ASSERT_EQ(source.selected, std::vector<IndexPath>{(IndexPath{0, 1})});
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  tap({100, 22 + 10});
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  // A drag across rows adds no selection.
  drag({100, 150}, {100, 100}, 4, 0.01);
  EXPECT_EQ(source.selected.size(), 2u);
  table->deselectRowAtIndexPath({0, 0}, false);
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, ScrollToRowPositionsIt) {
  source.rows = {50};
  table->reloadData();
  struct Case {
    TableViewScrollPosition position;
    double offset;
  };
  kit::Rect row = table->rectForRowAtIndexPath({0, 20});
  // Top puts the row's top at the offset. Middle centres it in the 400-point height, and Bottom
  // puts its bottom edge at the table's bottom. Row 20 starts at 22 + 20 × 44 = 902.
  for (Case c : {Case{TableViewScrollPosition::Top, row.y()},
                 Case{TableViewScrollPosition::Middle, row.midY() - 200},
                 Case{TableViewScrollPosition::Bottom, row.maxY() - 400}}) {
    table->scrollToRowAtIndexPath({0, 20}, c.position, false);
    EXPECT_EQ(table->contentOffset().y, c.offset);
    table->layoutIfNeeded();
    EXPECT_NE(table->cellForRowAtIndexPath({0, 20}), nullptr);
  }
  // The last row cannot reach the top, so the offset is held at the maximum. With no inset, that
  // is 22 + 50 × 44 − 400 = 1822.
  table->scrollToRowAtIndexPath({0, 49}, TableViewScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y);
}

struct SearchLog : SearchBarDelegate {
  std::vector<std::string> calls;
  void searchBarTextDidChange(SearchBar&, const std::string& t) override { calls.push_back("change:" + t); }
  void searchBarSearchButtonClicked(SearchBar&) override { calls.push_back("search"); }
  void searchBarCancelButtonClicked(SearchBar&) override { calls.push_back("cancel"); }
  void searchBarTextDidBeginEditing(SearchBar&) override { calls.push_back("begin"); }
};

TEST_F(TableViewTest, SearchBarReportsTypingSearchAndCancel) {
  Keyboard::shared().reset();
  auto bar = std::make_shared<SearchBar>(kit::Rect(0, 450, 320, SearchBar::kHeight));
  SearchLog sl;
  bar->setDelegate(&sl);
  bar->setShowsCancelButton(true);
  window->addSubview(bar);
  // The tap begins editing in the bar's field, and return counts as the search button. x 290 hits
  // the cancel button at the right end. Cancel leaves the text as "ab".
  tap({100, 472});
  Keyboard::typeText("ab");
  Keyboard::pressReturn();
  tap({290, 472});
  EXPECT_EQ(sl.calls, (std::vector<std::string>{"begin", "change:ab", "search", "cancel"}));
  EXPECT_EQ(bar->text(), "ab");
  bar->textField()->resignFirstResponder();
  // Editing is ended and the keyboard reset here because the fixture's TearDown does not do it.
  Keyboard::shared().reset();
}

}  // namespace
