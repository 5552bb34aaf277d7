// The viewer's turn with the device: the paging view turned for the orientation code,
// the delete button placed for it, the pages rebuilt, and the shown photo's picture
// carried from where it stood to where it stands now. A zoomed photo is unzoomed first
// and turns when that is over, to the last code asked for by then.
//
// Owned by its QVPhotoBaseController, which outlives it; its delayed turn is filed under
// the viewer, so the viewer's cancelAll drops it. Main thread only.
#pragma once

class QVPhotoBaseController;

class QVPhotoTurner {
 public:
  explicit QVPhotoTurner(QVPhotoBaseController& viewer) : viewer_(viewer) {}
  QVPhotoTurner(const QVPhotoTurner&) = delete;
  QVPhotoTurner& operator=(const QVPhotoTurner&) = delete;

  // Turns to `orientation` (codes 1 portrait, 2 upside down, 3 and 4 landscape): with the
  // picture's flight when `show` and a photo is on screen, else at once.
  void turn(int orientation, bool show);

 private:
  // The flight of the shown photo's picture over the turn, with touches held off.
  void turnShowingPicture(int orientation);
  void turnAtOnce(int orientation);

  QVPhotoBaseController& viewer_;
  int asked_ = 1;  // the last code asked for, for a turn that waits for the unzoom
};
