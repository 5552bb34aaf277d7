// The curved bottom edge that closes the last box of a group table: the lower part of a
// rounded box outline drawn over the last box, and the page background below it so
// that nothing of the table shows beneath. Highlighted with the last header.
#pragma once

#include <memory>

#include "platform/ui/View.h"

class QVImageView;
class QVView;

class QVFilterGroupTableViewTailer : public kit::View {
 public:
  // The tables use (0, 0, 294, 1) and then set the height to their bottom margin.
  explicit QVFilterGroupTableViewTailer(const kit::Rect& frame);

  void setHighlight(bool highlight);
  bool highlight() const { return highlight_; }
  QVView* border() const { return border_.get(); }
  QVImageView* backgroundView() const { return background_.get(); }

 private:
  std::shared_ptr<QVView> border_;
  std::shared_ptr<QVImageView> background_;
  bool highlight_ = false;
};
