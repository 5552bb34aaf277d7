/*
 * Builds a scrolling list of sections and rows from a data source and an optional delegate.
 * reloadData or reloadSections measures each section into a Section record. relayoutSections
 * stacks those records into y positions and the content size. tile then recycles cells that left
 * the bounds into per-identifier reuse queues and asks the data source for cells that entered.
 * Touches drive the highlight and selection through the delegate. The cell class builds its label
 * and image view only on first use, and the search bar forwards its field and cancel button events
 * to its own delegate.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

namespace kit {

namespace {
// Plain tables get a 22-high section header and no footer; grouped tables use 10 for both.
constexpr double kPlainHeaderHeight = 22, kGroupedHeaderHeight = 10;
}

// --- Cell

TableViewCell::TableViewCell(const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), reuseIdentifier_(reuseIdentifier) {
  setBackgroundColor(Color::white());
  // Subviews go into this content view, which resizes with the cell; layoutSubviews measures from
  // its bounds.
  content_ = std::make_shared<View>(bounds());
  content_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  addSubview(content_);
}

// Created on first call, which also schedules a layout so the label gets a frame.
Label* TableViewCell::textLabel() {
  if (!text_) {
    text_ = std::make_shared<Label>();
    text_->setFont(Font::boldSystemFont(18));
    content_->addSubview(text_);
    setNeedsLayout();
  }
  return text_.get();
}

ImageView* TableViewCell::imageView() {
  if (!image_) {
    image_ = std::make_shared<ImageView>();
    image_->setContentMode(ContentMode::Center);
    content_->addSubview(image_);
    setNeedsLayout();
  }
  return image_.get();
}

void TableViewCell::setSelected(bool selected, bool) {
  if (selected_ == selected) return;
  selected_ = selected;
  setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

// An image view with a non-empty image is placed first at x 10. The label takes the rest less a 10
// margin: width 320 and a 30-wide image give image x 10 and label x 50, width 260.
void TableViewCell::layoutSubviews() {
  Rect b = content_->bounds();
  double x = 10;
  if (image_ && !image_->image().isEmpty()) {
    double w = image_->image().size().width;
    image_->setFrame(Rect(x, 0, w, b.height()));
    x += w + 10;
  }
  if (text_) text_->setFrame(Rect(x, 0, std::max(0.0, b.width() - x - 10), b.height()));
}

// The selection fill shows while selected or highlighted unless the style is None; the separator
// is a 1-high strip along the bottom edge.
void TableViewCell::drawRect(GraphicsContext& g, const Rect&) {
  Rect b = bounds();
  if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None) {
    g.setFillColor(selectionStyle_ == TableViewCellSelectionStyle::Blue ? Color::fromBytes(5, 140, 245)
                                                                      : Color::fromBytes(200, 200, 200));
    g.fillRect(b);
  }
  if (separator_) {
    g.setFillColor(separatorColor_);
    g.fillRect(Rect(0, b.height() - 1, b.width(), 1));
  }
}

// --- Delegate defaults

double TableViewDelegate::heightForRowAtIndexPath(TableView& t, IndexPath) { return t.rowHeight(); }
// The defaults read the table's own properties, so a delegate that does not override them follows
// the table-wide heights.
double TableViewDelegate::heightForHeaderInSection(TableView& t, int section) {
  return t.sectionHeaderHeight();
}
double TableViewDelegate::heightForFooterInSection(TableView& t, int) { return t.sectionFooterHeight(); }

// --- Table

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      headerHeight_(style == TableViewStyle::Plain ? kPlainHeaderHeight : kGroupedHeaderHeight),
      footerHeight_(style == TableViewStyle::Plain ? 0 : kGroupedHeaderHeight) {
  setAlwaysBounceVertical(true);
  setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color::fromBytes(214, 218, 225));
}

TableView::~TableView() = default;

// The same object also becomes the scroll view delegate.
void TableView::setTableDelegate(TableViewDelegate* delegate) {
  tableDelegate_ = delegate;
  setDelegate(delegate);
}

// The old header leaves the view tree before replacement, and sections are restacked because the
// header height shifts them all.
void TableView::setTableHeaderView(ViewPtr view) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(view);
  if (tableHeader_) addSubview(tableHeader_);
  relayoutSections();
}

void TableView::setTableFooterView(ViewPtr view) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(view);
  if (tableFooter_) addSubview(tableFooter_);
  relayoutSections();
}

// Section height is header, footer and every row height added together.
double TableView::Section::height() const {
  double h = headerHeight + footerHeight;
  for (double r : rowHeights) h += r;
  return h;
}

// A header label is made only for a non-empty title and a positive height. The two leading spaces
// indent the text.
ViewPtr TableView::makeTitleHeader(int section, double height) {
  std::string title = dataSource_ ? dataSource_->titleForHeaderInSection(*this, section) : "";
  if (title.empty() || height <= 0) return nullptr;
  auto label = std::make_shared<Label>(Rect(0, 0, bounds().width(), height));
  label->setText("  " + title);
  label->setFont(Font::boldSystemFont(style_ == TableViewStyle::Plain ? 18 : 17));
  if (style_ == TableViewStyle::Plain) {
    label->setBackgroundColor(Color::fromBytes(160, 170, 182, 230));
    label->setTextColor(Color::white());
  } else {
    label->setTextColor(Color::fromBytes(76, 86, 108));
  }
  return label;
}

// Old header and footer views are detached before the reset, because Section{} drops the only
// pointers to them. Negative row counts become 0. Without a delegate the table's default heights
// are used. rowTops is only sized here; relayoutSections fills it.
void TableView::measureSection(int index, Section& s) {
  if (s.header) s.header->removeFromSuperview();
  if (s.footer) s.footer->removeFromSuperview();
  s = Section{};
  int rows = dataSource_ ? std::max(0, dataSource_->numberOfRowsInSection(*this, index)) : 0;
  s.headerHeight = tableDelegate_ ? tableDelegate_->heightForHeaderInSection(*this, index) : headerHeight_;
  s.footerHeight = tableDelegate_ ? tableDelegate_->heightForFooterInSection(*this, index) : footerHeight_;
  s.header = tableDelegate_ ? tableDelegate_->viewForHeaderInSection(*this, index) : nullptr;
  // A delegate's view wins over the title header.
  if (!s.header) s.header = makeTitleHeader(index, s.headerHeight);
  s.footer = tableDelegate_ ? tableDelegate_->viewForFooterInSection(*this, index) : nullptr;
  for (int r = 0; r < rows; ++r)
    s.rowHeights.push_back(tableDelegate_ ? tableDelegate_->heightForRowAtIndexPath(*this, {index, r})
                                          : rowHeight_);
  s.rowTops.assign(rows, 0);
}

// Positions stack downward: a 44-high table header, a 22 section header and rows of 44 and 44 with
// no footer give section top 44, rows at 66 and 110, and the next section at 154. The table header
// keeps its own height but is stretched to full width.
void TableView::relayoutSections() {
  double y = tableHeader_ ? tableHeader_->bounds().height() : 0;
  if (tableHeader_) tableHeader_->setFrame(Rect(0, 0, bounds().width(), y));
  for (auto& s : sections_) {
    s.top = y;
    double rowY = y + s.headerHeight;
    for (size_t r = 0; r < s.rowHeights.size(); ++r) {
      s.rowTops[r] = rowY;
      rowY += s.rowHeights[r];
    }
    y += s.height();
  }
  if (tableFooter_) {
    double h = tableFooter_->bounds().height();
    tableFooter_->setFrame(Rect(0, y, bounds().width(), h));
    y += h;
  }
  setContentSize({bounds().width(), y});
  setNeedsLayout();
}

// A cell with an empty identifier is only removed and not queued. Clearing the highlight keeps a
// recycled cell from showing a stale press.
void TableView::enqueue(const TableViewCellPtr& cell) {
  cell->removeFromSuperview();
  cell->setHighlighted(false);
  if (!cell->reuseIdentifier().empty()) reuse_[cell->reuseIdentifier()].push_back(cell);
}

// Queues are last-in first-out; null means the data source must build a new cell.
TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = reuse_.find(identifier);
  if (it == reuse_.end() || it->second.empty()) return nullptr;
  TableViewCellPtr cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

// Visible cells are queued first so the data source can dequeue them during the reload.
void TableView::reloadData() {
  for (auto& [p, cell] : visible_) enqueue(cell);
  visible_.clear();
  for (auto& s : sections_) {
    if (s.header) s.header->removeFromSuperview();
    if (s.footer) s.footer->removeFromSuperview();
  }
  int n = dataSource_ ? std::max(0, dataSource_->numberOfSectionsInTableView(*this)) : 0;
  sections_.assign(n, Section{});
  for (int i = 0; i < n; ++i) measureSection(i, sections_[i]);
  // A selection outside the new section or row counts is dropped.
  if (selected_ && (selected_->section >= n || selected_->row >= numberOfRowsInSection(selected_->section)))
    selected_.reset();
  // loaded_ is set before tiling so layoutSubviews will not reload again.
  loaded_ = true;
  relayoutSections();
  tile();
}

// Before the first load this falls back to a full reload. Out-of-range section numbers are
// skipped, and only cells of the listed sections are recycled.
void TableView::reloadSections(const std::vector<int>& list) {
  if (!loaded_) {
    reloadData();
    return;
  }
  for (int section : list) {
    if (section < 0 || section >= numberOfSections()) continue;
    for (auto it = visible_.begin(); it != visible_.end();) {
      if (it->first.section == section) {
        enqueue(it->second);
        it = visible_.erase(it);
      } else {
        ++it;
      }
    }
    measureSection(section, sections_[section]);
    if (selected_ && selected_->section == section &&
        selected_->row >= numberOfRowsInSection(section))
      selected_.reset();
  }
  relayoutSections();
  tile();
}

int TableView::numberOfRowsInSection(int section) const {
  // Out-of-range sections report no rows; the rect queries below return an empty rect in the same
  // case.
  if (section < 0 || section >= numberOfSections()) return 0;
  return int(sections_[section].rowHeights.size());
}

Rect TableView::rectForSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const Section& s = sections_[section];
  return {0, s.top, bounds().width(), s.height()};
}

Rect TableView::rectForHeaderInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const Section& s = sections_[section];
  return {0, s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const Section& s = sections_[section];
  // The footer sits at the bottom of the section rect.
  return {0, s.top + s.height() - s.footerHeight, bounds().width(), s.footerHeight};
}

Rect TableView::rectForRowAtIndexPath(IndexPath p) const {
  // An out-of-range row yields an empty rect, which callers treat as "no row" through its zero
  // height.
  if (p.row < 0 || p.row >= numberOfRowsInSection(p.section)) return {};
  const Section& s = sections_[p.section];
  return {0, s.rowTops[p.row], bounds().width(), s.rowHeights[p.row]};
}

// Scans all rows in order with half-open ranges, so a point on a shared edge belongs to the lower
// row. Points outside the width match nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  for (int i = 0; i < numberOfSections(); ++i) {
    const Section& s = sections_[i];
    for (size_t r = 0; r < s.rowTops.size(); ++r)
      if (p.y >= s.rowTops[r] && p.y < s.rowTops[r] + s.rowHeights[r] && p.x >= 0 &&
          p.x < bounds().width())
        return IndexPath{i, int(r)};
  }
  return std::nullopt;
}

TableViewCellPtr TableView::cellForRowAtIndexPath(IndexPath p) const {
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableViewCellPtr> TableView::visibleCells() const {
  std::vector<TableViewCellPtr> cells;
  for (auto& [p, c] : visible_) cells.push_back(c);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  for (auto& [p, c] : visible_) paths.push_back(p);
  return paths;
}

ViewPtr TableView::headerViewForSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return nullptr;
  return sections_[section].header;
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (!loaded_ && dataSource_) {
    reloadData();
    return;
  }
  tile();
}

// Runs in two passes: first recycle cells whose rows left the bounds or vanished, then place
// headers, footers and cells that intersect the bounds.
void TableView::tile() {
  Rect visible = bounds();
  double w = visible.width();
  // Rows that left the screen go to the reuse queue.
  for (auto it = visible_.begin(); it != visible_.end();) {
    Rect r = rectForRowAtIndexPath(it->first);
    if (r.height() <= 0 || !r.intersects(visible)) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = 0; i < numberOfSections(); ++i) {
    Section& s = sections_[i];
    Rect sectionRect(0, s.top, w, s.height());
    Rect headerRect(0, s.top, w, s.headerHeight);
    Rect footerRect(0, s.top + s.height() - s.footerHeight, w, s.footerHeight);
    // Headers and footers are added when on screen and removed when not, but only if they are
    // still this table's subviews.
    for (auto [view, rect] : {std::pair{s.header, headerRect}, std::pair{s.footer, footerRect}}) {
      if (!view) continue;
      if (rect.height() > 0 && rect.intersects(visible)) {
        view->setFrame(rect);
        if (view->superview() != this) addSubview(view);
      } else if (view->superview() == this) {
        view->removeFromSuperview();
      }
    }
    // Rows are skipped for sections off screen or when there is no data source.
    if (!sectionRect.intersects(visible) || !dataSource_) continue;
    for (size_t r = 0; r < s.rowTops.size(); ++r) {
      Rect rowRect(0, s.rowTops[r], w, s.rowHeights[r]);
      if (rowRect.height() <= 0 || !rowRect.intersects(visible)) continue;
      IndexPath p{i, int(r)};
      TableViewCellPtr cell = cellForRowAtIndexPath(p);
      if (!cell) {
        cell = dataSource_->cellForRowAtIndexPath(*this, p);
        // A null cell leaves the row empty, and the next tile asks again.
        if (!cell) continue;
        visible_[p] = cell;
        // A new cell takes its selected state from the table's selection.
        cell->setSelected(selected_ == p);
      }
      // Separator settings are copied on every pass so changes reach cells already on screen.
      cell->separator_ = separators_;
      cell->separatorColor_ = separatorColor_;
      cell->setFrame(rowRect);
      // Cells lie under the headers.
      if (cell->superview() != this) insertSubview(cell, 0);
    }
  }
}

// --- Selection

void TableView::selectRowAtIndexPath(std::optional<IndexPath> p, bool animated,
                                     TableViewScrollPosition position) {
  // Row counts exist only after loading, so the range check below needs it.
  if (!loaded_ && dataSource_) reloadData();  // rows are known only once loaded
  if (selected_ && selected_ != p)
    if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false, animated);
  // An out-of-range path clears the selection instead of storing it.
  selected_ = p && p->row < numberOfRowsInSection(p->section) && p->row >= 0 ? p : std::nullopt;
  if (!selected_) return;
  if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*selected_, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath p, bool animated) {
  if (selected_ != p) return;
  selected_.reset();
  if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(false, animated);
}

// Top aligns the row's top with the view, Middle centres it and Bottom aligns its bottom, all
// clamped to the scroll limits. Height 400 and a row at 500 high 44 with Middle give 522 - 200 =
// 322.
void TableView::scrollToRowAtIndexPath(IndexPath p, TableViewScrollPosition position, bool animated) {
  Rect r = rectForRowAtIndexPath(p);
  if (r.height() <= 0) return;
  if (position == TableViewScrollPosition::None) {
    scrollRectToVisible(r, animated);
    return;
  }
  double h = bounds().height();
  double y = r.y();
  if (position == TableViewScrollPosition::Middle) y = r.midY() - h / 2;
  else if (position == TableViewScrollPosition::Bottom) y = r.maxY() - h;
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  setContentOffset({contentOffset().x, std::clamp(y, mn.y, mx.y)}, animated);
}

void TableView::touchesBegan(const TouchList& touches, const Event& event) {
  // Only the first touch counts; with selection off, nothing is tracked.
  touched_ = allowsSelection_ ? indexPathForRowAtPoint(touches.front()->locationInView(this))
                              : std::nullopt;
  if (touched_)
    if (auto cell = cellForRowAtIndexPath(*touched_)) cell->setHighlighted(true);
}

void TableView::touchesEnded(const TouchList& touches, const Event& event) {
  auto p = touched_;
  touched_.reset();
  if (!p) return;
  if (auto cell = cellForRowAtIndexPath(*p)) cell->setHighlighted(false);
  // Selection happens only if the finger lifts over the same row it pressed.
  if (indexPathForRowAtPoint(touches.front()->locationInView(this)) != p) return;
  // The delegate may redirect the selection to another row or veto it by returning no path.
  std::optional<IndexPath> chosen = tableDelegate_ ? tableDelegate_->willSelectRowAtIndexPath(*this, *p) : p;
  if (!chosen) return;
  std::optional<IndexPath> previous = selected_;
  selectRowAtIndexPath(chosen, false, TableViewScrollPosition::None);
  // The previous row's deselect callback comes before the new select callback, and only when the
  // row changed.
  if (tableDelegate_ && previous && previous != chosen)
    tableDelegate_->didDeselectRowAtIndexPath(*this, *previous);
  if (tableDelegate_) tableDelegate_->didSelectRowAtIndexPath(*this, *chosen);
}

// Clears the highlight without selecting anything.
void TableView::touchesCancelled(const TouchList&, const Event&) {
  if (touched_)
    if (auto cell = cellForRowAtIndexPath(*touched_)) cell->setHighlighted(false);
  touched_.reset();
}

// --- Search bar

SearchBar::SearchBar(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::fromBytes(176, 188, 205));
  field_ = std::make_shared<TextField>();
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setDelegate(this);
  // Every edit forwards the field's current text to the delegate.
  field_->addTarget(this, [this](Control&, const Event*) {
    if (delegate_) delegate_->searchBarTextDidChange(*this, field_->text());
  }, ControlEventEditingChanged);
  addSubview(field_);
  cancel_ = std::make_shared<Button>();
  cancel_->setTitle("Cancel", ControlStateNormal);
  cancel_->setTitleColor(Color::white(), ControlStateNormal);
  cancel_->setBackgroundColor(Color::fromBytes(110, 126, 150));
  cancel_->setCornerRadius(5);
  cancel_->setHidden(true);
  cancel_->addTarget(this, [this](Control&, const Event*) {
    if (delegate_) delegate_->searchBarCancelButtonClicked(*this);
  }, ControlEventTouchUpInside);
  addSubview(cancel_);
}

std::string SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const std::string& text) { field_->setText(text); }
void SearchBar::setPlaceholder(const std::string& p) { field_->setPlaceholder(p); }

void SearchBar::setShowsCancelButton(bool on) {
  showsCancel_ = on;
  cancel_->setHidden(!on);
  setNeedsLayout();
}

void SearchBar::layoutSubviews() {
  Rect b = bounds();
  // Showing the cancel button narrows the field by 70. Both controls are 30 high and vertically
  // centred, and the 60-wide button sits 7 from the right edge.
  double right = showsCancel_ ? 70 : 0;
  field_->setFrame(Rect(7, (b.height() - 30) / 2, b.width() - 14 - right, 30));
  cancel_->setFrame(Rect(b.width() - 67, (b.height() - 30) / 2, 60, 30));
}

void SearchBar::textFieldDidBeginEditing(TextField&) {
  if (delegate_) delegate_->searchBarTextDidBeginEditing(*this);
}
void SearchBar::textFieldDidEndEditing(TextField&) {
  if (delegate_) delegate_->searchBarTextDidEndEditing(*this);
}
// The return key counts as the search button, and returning true lets the field handle it as
// usual.
bool SearchBar::textFieldShouldReturn(TextField&) {
  if (delegate_) delegate_->searchBarSearchButtonClicked(*this);
  return true;
}

}  // namespace kit
