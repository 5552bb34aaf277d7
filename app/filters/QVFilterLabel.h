// The name of the picked filter, shown on a dark pill while the filter strip is closed.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QVFilterLabel : public kit::View {
 public:
  // `hasWait` is accepted for the callers' sake; the label has no wait indicator.
  QVFilterLabel(const kit::Rect& frame, bool hasWait);
  // A 105 x 22 label at `origin`.
  static std::shared_ptr<QVFilterLabel> initWithOffsetHasWait(kit::Point origin, bool hasWait);

  void setText(const std::string& text);
  std::string text() const;
  bool empty() const { return text().empty(); }
  // Shows (alpha 1) or hides (alpha 0), at once or over 0.25 s; a running fade stops.
  void switchLabelWithAnimation(bool show, bool animated);
  void setShowWait(bool) {}
  bool showWait() const { return false; }

  kit::Label* label() const { return label_.get(); }

 private:
  std::shared_ptr<kit::ImageView> background_;
  std::shared_ptr<kit::Label> label_;
};
