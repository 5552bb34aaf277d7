// A button with a red notice dot that follows the program's notice set: the dot shows
// while the button's notice id has pending notices, and pressing the button clears that
// notice (the filter library's id 7 is cleared by the library itself).
#pragma once

#include <memory>

#include "app/frame/QVButton.h"
#include "platform/foundation/NotificationCenter.h"

class QVLabel;

class QVNotifyPotView : public kit::View {
 public:
  QVNotifyPotView(const kit::Rect& frame, int index);
  // Shows the number, or the bare dot for 0.
  void setIndex(int index);
  QVLabel* indexShow() const { return indexShow_.get(); }

 private:
  std::shared_ptr<QVLabel> indexShow_;
};

class QVNotifyButton : public QVButton {
 public:
  // Notice ids: 0 the camera tool bar (every notice), 1..7 the settings rows.
  QVNotifyButton(const kit::Rect& frame, int style);

  // Re-reads the id's count from the notice set and shows or hides the dot.
  void checkNotifyView();
  // Moves the dot to `offset` (9 x 9).
  void setNotifyOfffset(kit::Point offset);
  void btnCheckPress();

  int pushStyle() const { return push_style_; }
  QVNotifyPotView* notifyView() const { return notifyView_.get(); }

 private:
  std::shared_ptr<QVNotifyPotView> notifyView_;
  int push_style_;
  kit::Observation pushObservation_;
};
