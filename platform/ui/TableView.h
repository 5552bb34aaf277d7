// A vertical list of sections, each with an optional header and footer and a number of
// rows, asked of a data source. Only the rows on screen have cells; a cell scrolled
// away goes to a reuse queue by its identifier. Reloading one section rebuilds only its
// cells and header; the other sections keep theirs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace kit {

struct IndexPath {
  int section = 0, row = 0;
  bool operator==(const IndexPath&) const = default;
  auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSelectionStyle { None, Blue, Gray };

class TableViewCell : public View {
 public:
  explicit TableViewCell(const std::string& reuseIdentifier = {});
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Subviews go here; it fills the cell.
  View* contentView() const { return content_.get(); }
  Label* textLabel();
  ImageView* imageView();
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  // Before the cell is handed out again by dequeueReusableCell.
  virtual void prepareForReuse() {}

  void layoutSubviews() override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  friend class TableView;
  std::string reuseIdentifier_;
  std::shared_ptr<View> content_;
  std::shared_ptr<Label> text_;
  std::shared_ptr<ImageView> image_;
  bool selected_ = false, highlighted_ = false;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  bool separator_ = true;
  Color separatorColor_;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;
class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int numberOfRowsInSection(TableView&, int section) = 0;
  virtual TableViewCellPtr cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
  virtual std::string titleForHeaderInSection(TableView&, int section) { return {}; }
};

// Heights default to the table's rowHeight / sectionHeaderHeight / sectionFooterHeight;
// a header view from the delegate replaces the title header.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual double heightForRowAtIndexPath(TableView&, IndexPath);
  virtual double heightForHeaderInSection(TableView&, int section);
  virtual double heightForFooterInSection(TableView&, int section);
  virtual ViewPtr viewForHeaderInSection(TableView&, int section) { return nullptr; }
  virtual ViewPtr viewForFooterInSection(TableView&, int section) { return nullptr; }
  // Answer another index path to select that one instead, or nullopt to select none.
  virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath p) { return p; }
  virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
  virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
};

class TableView : public ScrollView {
 public:
  explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }
  TableViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(TableViewDataSource* source) { dataSource_ = source; }  // not owned
  TableViewDelegate* tableDelegate() const { return tableDelegate_; }
  // Also the scroll delegate.
  void setTableDelegate(TableViewDelegate* delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double h) { headerHeight_ = h; }
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double h) { footerHeight_ = h; }
  bool hasSeparators() const { return separators_; }
  void setSeparators(bool on) { separators_ = on; setNeedsDisplay(); }
  void setSeparatorColor(const Color& c) { separatorColor_ = c; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }

  // Above the first section / below the last; their heights are their own.
  View* tableHeaderView() const { return tableHeader_.get(); }
  void setTableHeaderView(ViewPtr view);
  View* tableFooterView() const { return tableFooter_.get(); }
  void setTableFooterView(ViewPtr view);

  // Asks the data source again for everything (cells are queued for reuse) and lays out
  // the visible rows at once.
  void reloadData();
  // Asks again only for these sections' rows, heights and header views.
  void reloadSections(const std::vector<int>& sections);
  TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);

  int numberOfSections() const { return int(sections_.size()); }
  int numberOfRowsInSection(int section) const;
  Rect rectForSection(int section) const;
  Rect rectForHeaderInSection(int section) const;
  Rect rectForFooterInSection(int section) const;
  Rect rectForRowAtIndexPath(IndexPath p) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
  // The cell of a visible row (null otherwise).
  TableViewCellPtr cellForRowAtIndexPath(IndexPath p) const;
  std::vector<TableViewCellPtr> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  // The header view shown for a section (the delegate's, or the title header).
  ViewPtr headerViewForSection(int section) const;

  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPath(std::optional<IndexPath> p, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath p, bool animated);
  void scrollToRowAtIndexPath(IndexPath p, TableViewScrollPosition position, bool animated);

  void layoutSubviews() override;
  void touchesBegan(const TouchList& touches, const Event& event) override;
  void touchesEnded(const TouchList& touches, const Event& event) override;
  void touchesCancelled(const TouchList& touches, const Event& event) override;

 private:
  struct Section {
    double top = 0, headerHeight = 0, footerHeight = 0;
    std::vector<double> rowTops, rowHeights;
    ViewPtr header, footer;
    double height() const;
  };
  void measureSection(int index, Section& s);
  void relayoutSections();  // tops and the content size
  void tile();
  void enqueue(const TableViewCellPtr& cell);
  ViewPtr makeTitleHeader(int section, double height);

  TableViewStyle style_;
  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* tableDelegate_ = nullptr;
  double rowHeight_ = 44, headerHeight_, footerHeight_;
  bool separators_ = true, allowsSelection_ = true;
  Color separatorColor_ = Color::fromBytes(224, 224, 224);
  ViewPtr tableHeader_, tableFooter_;
  std::vector<Section> sections_;
  std::map<IndexPath, TableViewCellPtr> visible_;
  std::map<std::string, std::vector<TableViewCellPtr>> reuse_;
  std::optional<IndexPath> selected_;
  std::optional<IndexPath> touched_;
  bool loaded_ = false;
};

// A search field with an optional cancel button; its text field does the editing.
class SearchBar;
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual void searchBarTextDidChange(SearchBar&, const std::string& text) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
};

class SearchBar : public View, private TextFieldDelegate {
 public:
  static constexpr double kHeight = 44;
  explicit SearchBar(const Rect& frame = {});
  std::string text() const;
  void setText(const std::string& text);
  void setPlaceholder(const std::string& placeholder);
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool on);
  SearchBarDelegate* delegate() const { return delegate_; }
  void setDelegate(SearchBarDelegate* d) { delegate_ = d; }  // not owned
  TextField* textField() const { return field_.get(); }
  Button* cancelButton() const { return cancel_.get(); }
  void layoutSubviews() override;

 private:
  void textFieldDidBeginEditing(TextField&) override;
  void textFieldDidEndEditing(TextField&) override;
  bool textFieldShouldReturn(TextField&) override;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  bool showsCancel_ = false;
  SearchBarDelegate* delegate_ = nullptr;
};

}  // namespace kit
