// How an editor that is about to save a new photo tells the viewer it came from which
// photo to show when the saved-photos album next changes (see the viewer's reload types).
#pragma once

class AlbumModeDelegate {
 public:
  virtual ~AlbumModeDelegate() = default;
  virtual void changeAlbumMode(int albumReloadType) = 0;
};
