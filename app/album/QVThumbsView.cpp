/*
 * Lays out a thumbnail grid that asks its data source only for cells near the visible rows.
 * geometryFor derives columns, gap and row height from the width. layoutSubviews sizes the content
 * and finds the visible rows, then drops cells outside a band one row wider on each side. It then
 * asks for cells only for indices outside the range placed last time, places the count label under
 * the last laid-out row, and reports the scroll position to the controller. reloadData and a
 * change of column count drop every cell and reset that range.
 */
#include "app/album/QVThumbsView.h"

#include <algorithm>
#include <cmath>

#include "app/album/QVThumbView.h"
#include "app/album/QVThumbsViewController.h"
#include "app/frame/QVLabel.h"
#include "platform/foundation/Bundle.h"

namespace {

// Columns that fit before the edge correction.
int rawColumns(double width) { return int(std::floor(width / QVThumbsView::kThumbSide)); }

int correctedColumns(int n, double width) {
  // With under one point left over, one fewer column so the gaps are not zero; at least one. Width
  // 320: 3 columns, leftover 44, gap lround(44/4) = 11, row 103; 10 photos take 4 rows and 11 +
  // 412 - 1 + 30 = 452 points. Width 368: 4 raw columns leave 0, so 3 columns with gap 23.
  if (width - n * QVThumbsView::kThumbSide < 1) n -= 1;
  return std::max(n, 1);
}

}  // namespace

QVThumbsView::Geometry QVThumbsView::geometryFor(double width, int count, double topHeight,
                                                 double bottomHeight) {
  double W = std::trunc(width);
  Geometry g;
  g.columns = correctedColumns(rawColumns(W), W);
  g.gap = int(std::lround((W - kThumbSide * g.columns) / (g.columns + 1)));
  // Rounds up, and a negative count counts as zero.
  g.rows = (std::max(count, 0) + g.columns - 1) / g.columns;
  g.rowHeight = int(kThumbSide + g.gap);
  g.contentHeight = g.gap + double(g.rowHeight) * g.rows + topHeight + bottomHeight;
  return g;
}

QVThumbsView::QVThumbsView(const kit::Rect& frame) : kit::ScrollView(frame) {}

QVThumbsView::Geometry QVThumbsView::geometry() const {
  int count = dataSource_ ? dataSource_->thumbsViewNumberOfThumbs(const_cast<QVThumbsView&>(*this)) : 0;
  return geometryFor(bounds().width(), count, qvTopHeight_, qvBottomHeight_);
}

void QVThumbsView::reloadData() {
  for (auto& view : std::vector<kit::ViewPtr>(subviews()))
    if (dynamic_cast<QVThumbView*>(view.get())) view->removeFromSuperview();
  // The empty range makes every index count as new at the next layout; needsRelayout_ then asks
  // for one more pass after it.
  firstVisible_ = INT_MAX;
  lastVisible_ = INT_MIN;
  needsRelayout_ = true;
  setNeedsLayout();
}

void QVThumbsView::scrollToBottom() {
  double y = contentSize().height - frame().height();
  if (y >= 0) setContentOffset({0, y});
}

void QVThumbsView::scrollTPhotoIndex(int index) {
  if (index == -1) {
    scrollToBottom();
    return;
  }
  double W = std::trunc(bounds().width());
  // Uses the column count of the last layout when there was one, with the same edge correction.
  int n = correctedColumns(lastItemsPerRow_ == INT_MIN ? rawColumns(W) : lastItemsPerRow_, W);
  Geometry g = geometry();
  int row = index / n;
  int y = int(g.gap + double(g.rowHeight) * row + qvTopHeight_);
  int contentHeight = int(g.contentHeight);
  // The row goes to the top only when a full screen of content lies below it; otherwise the grid
  // shows its bottom.
  if (contentHeight - y >= bounds().height()) setContentOffset({0, double(y)});
  else scrollToBottom();
}

void QVThumbsView::layoutSubviews() {
  kit::ScrollView::layoutSubviews();
  if (layingOut_) return;  // the running pass covers these bounds
  layingOut_ = true;
  double W = std::trunc(bounds().width());
  int n = rawColumns(W);
  // Compares raw column counts; a change drops every cell so none stays at its old place.
  if (n != lastItemsPerRow_) {
    for (auto& view : std::vector<kit::ViewPtr>(subviews()))
      if (dynamic_cast<QVThumbView*>(view.get())) view->removeFromSuperview();
    firstVisible_ = INT_MAX;
    lastVisible_ = INT_MIN;
  }
  lastItemsPerRow_ = n;
  Geometry g = geometry();
  n = g.columns;
  int count = dataSource_ ? dataSource_->thumbsViewNumberOfThumbs(*this) : 0;
  double contentHeight = g.contentHeight;
  setContentSize({W, contentHeight});

  double frameHeight = frame().height();
  double y = bounds().y();
  if (y == kBottomMarker) {
    // The grid shows its last rows: the offset itself moves there too.
    y = contentHeight - frameHeight;
    setContentOffset({bounds().x(), std::max(y, 0.0)});
  }
  double rh = g.rowHeight;
  // Rows are measured from below the top height; the bottom row is the one at the lower edge of
  // the bounds.
  int topRow = std::max(0, int(std::floor((y - qvTopHeight_) / rh)));
  int bottomRow = std::max(0, int(std::floor((y + bounds().height() - qvTopHeight_) / rh)));

  kit::Rect extended(bounds().x(), std::max(0.0, y - rh), bounds().width(), bounds().height() + 2 * rh);
  for (auto& view : std::vector<kit::ViewPtr>(subviews()))
    if (dynamic_cast<QVThumbView*>(view.get()) && !view->frame().intersects(extended))
      view->removeFromSuperview();

  int start = std::max(0, n * topRow);
  int stop = std::min(count, n * (bottomRow + 1));
  double x = g.gap;
  double rowY = g.gap + topRow * rh + qvTopHeight_;
  for (int index = start; index < stop; ++index) {
    // Indices inside the previous range keep the cells they already have.
    if (index < firstVisible_ || index >= lastVisible_) {
      if (auto cell = dataSource_->thumbsViewThumbForIndex(*this, index)) {
        cell->setFrame({x, rowY, kThumbSide, kThumbSide});
        cell->setTag(index);
        addSubview(cell);
      }
    }
    // The last column ends the row; trunc keeps cell positions on whole points.
    if ((index + 1) % n == 0) {
      rowY = std::trunc(rowY + kThumbSide + g.gap);
      x = g.gap;
    } else {
      x = std::trunc(x + kThumbSide + g.gap);
    }
  }
  // A partly filled last row still holds rowY, so the label moves one row down; a full row has
  // already advanced rowY.
  double labelY = stop % n != 0 ? rowY + kThumbSide + g.gap : rowY;
  creatNumLabel({0, labelY, 300, 20});
  firstVisible_ = start;
  lastVisible_ = stop;

  if (controller_) {
    double p;
    // p is the scroll fraction from 0 to 1: content 452, frame 300 and offset 76 give 0.5.
    if (y + frameHeight > contentHeight) p = 1.0;
    else if (contentHeight < frameHeight) p = 0;
    else p = y / (contentHeight - frameHeight);
    controller_->noticePosition(p);
    controller_->noticeScrolls(contentHeight > frameHeight);
  }
  layingOut_ = false;
  // A pass asked for by reloadData runs now that the guard is cleared.
  if (needsRelayout_) {
    needsRelayout_ = false;
    setNeedsLayout();
  }
}

void QVThumbsView::creatNumLabel(const kit::Rect& frame) {
  if (!countLabel_) {
    countLabel_ = std::make_shared<QVLabel>(frame);
    countLabel_->setLabelStyle(10);
    countLabel_->setLabelAlignment(1);
    addSubview(countLabel_);
  } else {
    countLabel_->setFrame(frame);
  }
  int count = dataSource_ ? dataSource_->thumbsViewNumberOfThumbs(*this) : 0;
  std::string format = kit::Bundle::localizedString("%d 张照片");
  size_t at = format.find("%d");
  // The localized format's %d is replaced with the count; a format without it is shown as it
  // stands.
  if (at != std::string::npos) format.replace(at, 2, std::to_string(count));
  countLabel_->setText(format);
}
