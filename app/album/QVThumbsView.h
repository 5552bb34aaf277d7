// A vertically scrolling grid of thumbnail cells that lays out only the rows near the
// visible area, with the photo count under the last row. The offset kBottomMarker shows
// the last rows, whatever the content's height.
#pragma once

#include <climits>
#include <memory>

#include "platform/ui/ScrollView.h"

class QVLabel;
class QVThumbView;
class QVThumbsView;
class QVThumbsViewController;

class QVThumbsViewDataSource {
 public:
  virtual ~QVThumbsViewDataSource() = default;
  virtual int thumbsViewNumberOfThumbs(QVThumbsView& grid) = 0;
  // A new cell ready to show the photo of `index`.
  virtual std::shared_ptr<QVThumbView> thumbsViewThumbForIndex(QVThumbsView& grid, int index) = 0;
};

class QVThumbsView : public kit::ScrollView {
 public:
  static constexpr double kBottomMarker = 2147483648.0;
  static constexpr double kThumbSide = 92;

  // The grid's measures for a width and a photo count.
  struct Geometry {
    int columns, gap, rows, rowHeight;
    double contentHeight;
  };
  static Geometry geometryFor(double width, int count, double topHeight, double bottomHeight);

  explicit QVThumbsView(const kit::Rect& frame);

  // Drops every cell; the next layout asks for them again.
  void reloadData();
  void scrollToBottom();
  // Puts the row of `index` at the top (the bottom when that row is in the last
  // screenful); -1 scrolls to the bottom.
  void scrollTPhotoIndex(int index);
  void creatNumLabel(const kit::Rect& frame);

  QVThumbsViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(QVThumbsViewDataSource* source) { dataSource_ = source; }  // not owned
  QVThumbsViewController* controller() const { return controller_; }
  void setController(QVThumbsViewController* controller) { controller_ = controller; }  // not owned
  QVLabel* countLabel() const { return countLabel_.get(); }
  int firstVisibleIndex() const { return firstVisible_; }
  int lastVisibleIndex() const { return lastVisible_; }

  void layoutSubviews() override;
  bool touchesShouldCancelInContentView(kit::View*) override { return true; }

 private:
  Geometry geometry() const;

  QVThumbsViewDataSource* dataSource_ = nullptr;
  QVThumbsViewController* controller_ = nullptr;
  double qvTopHeight_ = -1.0;
  double qvBottomHeight_ = 30.0;
  int firstVisible_ = INT_MAX;
  int lastVisible_ = INT_MIN;
  int lastItemsPerRow_ = INT_MIN;
  bool needsRelayout_ = false;
  // Set while a layout runs: a cell made during it may start an animation that lays the
  // window out again, and a nested pass would add a second cell for the same photo.
  bool layingOut_ = false;
  std::shared_ptr<QVLabel> countLabel_;
};
