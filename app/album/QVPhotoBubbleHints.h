// The bubble hints over the viewer's tool bar (edit, collage, share): shown while the
// bars are, each until the user has used its button once.
//
// Owned by its QVPhotoBaseController. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/frame/QVBubbleTips.h"

namespace kit {
class View;
}

class QVPhotoBubbleHints : public QVBubbleTipsDelegate {
 public:
  QVPhotoBubbleHints() = default;
  QVPhotoBubbleHints(const QVPhotoBubbleHints&) = delete;
  QVPhotoBubbleHints& operator=(const QVPhotoBubbleHints&) = delete;

  // Shows the hints not yet switched off, pointing down at the bar whose top is at `barTop`.
  void show(kit::View& parent, double barTop);
  void clear();
  // The viewer goes: the hints no longer call back.
  void detach();
  std::vector<std::shared_ptr<QVBubbleTips>> shown() const;

  // QVBubbleTipsDelegate
  void bubbleTipsWillRemove(QVBubbleTips& bubble) override;

 private:
  std::shared_ptr<QVBubbleTips> editTips_, puzzleTips_, shareTips_;
};
