/*
 * Returns the paper record to kind -1 with every field cleared, under the record lock.
 */
#include "app/collage/ShuffleStylePaper.h"

void ShuffleStylePaper::resetData() {
  std::lock_guard lock(mutex_);
  resultsize_ = {};
  paper_image_ = {};
  paper_filterId_ = 0;
  paper_tyle_ = kNone;
  start_color_.reset();
  paper_color_.reset();
  paper_corner_ = 0;
  end_color_.reset();
}
